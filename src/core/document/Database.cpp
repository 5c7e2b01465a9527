#include "core/document/Database.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Module_Database {

namespace {

// What tells one state of a file from another: a save by anyone moves the modification time or, through a
// rename, brings a new inode; a copy put in its place has an inode of its own even with the same size and
// time.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// A link is followed: the document is the file it names.
FileStamp StampOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

std::shared_ptr<SQLiteDatabase> gMainDatabase;
QString gMainDatabaseFile;
// The document's file as this program last read or wrote it.
FileStamp gMainFileStamp;
QString gLastDocumentFile;
bool gChanged = false;
std::function<void()> gWriteFault;

std::vector<std::function<void()>>& Hooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// A link to a document is followed, so that a save updates the file it points at instead of replacing the
// link with a file of its own.
QString WriteTarget(const QString& file) {
    const QFileInfo info(file);
    if (!info.isSymLink())
        return file;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// What the system gives a file that a program creates (0666 less the umask); the temporary file itself
// is created private.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void BindFile(const QString& file, const FileStamp& stamp) {
    gMainDatabaseFile = file;
    gMainFileStamp = stamp;
    emit Notifier().MainDatabaseFileChanged(file);
}

bool IsMainDatabaseFile(const QString& file) {
    return !gMainDatabaseFile.isEmpty() &&
           QFileInfo(file).absoluteFilePath() == QFileInfo(gMainDatabaseFile).absoluteFilePath();
}

void Adopt(std::shared_ptr<SQLiteDatabase> db) {
    for (const auto& hook : Hooks())
        hook();
    gMainDatabase = std::move(db);
    emit Notifier().DocumentReplaced();
}

} // namespace

DocumentNotifier& Notifier() {
    static DocumentNotifier notifier;
    return notifier;
}

std::shared_ptr<SQLiteDatabase> MainDatabase() {
    return gMainDatabase;
}

SQLiteDatabase& DB() {
    if (!gMainDatabase)
        throw NilObjectException(QStringLiteral("No document is open"));
    return *gMainDatabase;
}

QString MainDatabaseFile() {
    return gMainDatabaseFile;
}

void SetMainDatabaseFile(const QString& file) {
    BindFile(file, StampOf(file));
}

QString LastDocumentFile() {
    return gLastDocumentFile;
}

bool MainDatabaseFileChangedOnDisk() {
    if (gMainDatabaseFile.isEmpty())
        return false;
    const FileStamp now = StampOf(gMainDatabaseFile);
    return now.exists && !(now == gMainFileStamp);
}

bool Changed() {
    return gChanged;
}

void SetChanged(bool changed) {
    gChanged = changed;
    emit Notifier().ChangedFlagChanged(changed);
}

void AddDocumentReplacedHook(std::function<void()> hook) {
    Hooks().push_back(std::move(hook));
}

bool HasDocument() {
    return gMainDatabase != nullptr;
}

void SetWriteFaultForTesting(std::function<void()> fault) {
    gWriteFault = std::move(fault);
}

void ResetForTesting() {
    for (const auto& hook : Hooks())
        hook();
    gMainDatabase.reset();
    gMainDatabaseFile.clear();
    gMainFileStamp = {};
    gLastDocumentFile.clear();
    gChanged = false;
}

const QStringList& SchemaStatements() {
    static const QStringList statements = {
        QStringLiteral(
            "CREATE TABLE Registrars (Reg_ID INTEGER, LastName TEXT, FirstName TEXT, ShortName TEXT, "
            "Level INTEGER DEFAULT 1, Transition TEXT DEFAULT 'start', Notes TEXT, "
            "PRIMARY KEY(Reg_ID))"),
        QStringLiteral(
            "CREATE TABLE Shifts (Shift_ID INTEGER, Name TEXT DEFAULT 'New Shift', ShortName TEXT, "
            "Type INTEGER DEFAULT %1, ShiftTime TEXT, BlockStartDay INTEGER DEFAULT 0, "
            "Duration INTEGER DEFAULT 1, BlockDaysPre INTEGER DEFAULT 0, "
            "BlockDaysPost INTEGER DEFAULT 0, Participants INTEGER DEFAULT 0, "
            "PRIMARY KEY(Shift_ID))")
            .arg(496),
        QStringLiteral(
            "CREATE TABLE ShiftRules (Rule_ID INTEGER, Type TEXT DEFAULT 'MinSumLevel', Rule TEXT, "
            "PRIMARY KEY(Rule_ID))"),
        QStringLiteral(
            "CREATE TABLE Leave (Leave_ID INTEGER, Reg_fID INTEGER, Type STRING, StartSQLDate TEXT, "
            "EndSQLDate TEXT, PRIMARY KEY(Leave_ID))"),
        QStringLiteral("CREATE TABLE LeaveTypes (Type_ID INTEGER,LeaveName TEXT,LeaveShortName TEXT,PRIMARY "
                       "KEY(Type_ID))"),
        QStringLiteral(
            "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Annual Leave', 'Annual L')"),
        QStringLiteral(
            "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Maternity Leave', 'Mat L')"),
        QStringLiteral(
            "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Study Leave', 'Study L')"),
        QStringLiteral("INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Exam Leave', 'Exam L')"),
        QStringLiteral("INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('ADO', 'ADO')"),
        QStringLiteral("INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('RDO', 'RDO')"),
        QStringLiteral(
            "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Secondment', 'Secondment')"),
        QStringLiteral("CREATE TABLE Terms (Term_ID INTEGER, Year INTEGER, TermNo INTEGER, StartDate TEXT, "
                       "EndDate TEXT, Participants TEXT, Shifts TEXT, ShiftRules TEXT, DailyRoster TEXT, "
                       "PRIMARY KEY(Term_ID))"),
        QStringLiteral("CREATE TABLE PublicHolidays (PubHol_ID INTEGER, SQLDate TEXT, Name TEXT, PRIMARY "
                       "KEY(PubHol_ID))"),
    };
    return statements;
}

namespace {

bool RunSchema(SQLiteDatabase& db) {
    QStringList failures;
    for (const QString& statement : SchemaStatements()) {
        try {
            db.ExecuteSQL(statement);
        } catch (const DatabaseException& e) {
            failures << QStringLiteral("Error %1 - %2").arg(e.ErrorNumber()).arg(e.Message());
        }
    }
    if (failures.isEmpty())
        return true;
    Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.CreateMainDatabaseSchema\n") +
                                            failures.join(QLatin1Char('\n')),
                                        true);
    return false;
}

} // namespace

bool CreateMainDatabaseSchema() {
    return RunSchema(DB());
}

namespace {

bool HasDocumentTables(SQLiteDatabase& db) {
    static const char* const kTables[] = {"Registrars", "Shifts", "ShiftRules",    "Leave",
                                          "LeaveTypes", "Terms",  "PublicHolidays"};
    for (const char* table : kTables) {
        const RowSet rows =
            db.SelectSQL(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"),
                         {Variant(QString::fromLatin1(table))});
        if (rows.IsEmpty())
            return false;
    }
    return true;
}

} // namespace

bool OpenMainDatabase(const QString& file) {
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    if (!OpenMainDatabaseInMemory(file))
        return false;
    SetChanged(true);
    return true;
}

bool OpenMainDatabaseInMemory(const QString& file) {
    std::shared_ptr<SQLiteDatabase> memory;
    FileStamp stamp;
    try {
        memory = SQLiteDatabase::OpenInMemory();
        if (file.isEmpty()) {
            memory->ExecuteSQL(QStringLiteral("PRAGMA page_size = 8192;"));
            if (!RunSchema(*memory))
                return false;
            Adopt(std::move(memory));
            SetChanged(true);
            return true;
        }
        // Taken before the read, so that a save by someone else during it counts as a change.
        stamp = StampOf(file);
        auto source = SQLiteDatabase::OpenFile(file, false);
        source->BackupTo(*memory);
        // A file that is not a database only shows itself on the first read.
        memory->SelectSQL(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DatabaseException& e) {
        // The caller says that the document could not be opened; the reason goes to the log only, so that
        // one failed open shows one message.
        qWarning().noquote() << "Failed to create backup database. Error:" << e.Message();
        Module_ErrorHandling::LogReport(e, QStringLiteral("Module_Database.OpenMainDatabaseInMemory"));
        return false;
    }
    if (!HasDocumentTables(*memory)) {
        qWarning().noquote() << "Not a roster document:" << file;
        return false;
    }
    Adopt(std::move(memory));
    BindFile(file, stamp);
    gLastDocumentFile = file;
    return true;
}

QString TemporaryPrefix(const QFileInfo& target) {
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".plenmoor-save-");
}

// A save that was killed half-way leaves its temporary file (and SQLite's journal of it) beside the
// document; they are removed before the next save of that document writes.
void RemoveStaleTemporaries(const QFileInfo& target) {
    QDir folder = target.absoluteDir();
    const QStringList stale = folder.entryList({TemporaryPrefix(target) + QStringLiteral("*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        folder.remove(name);
}

[[noreturn]] void ThrowSystemError(int error) {
    throw IOException(QString::fromLocal8Bit(std::strerror(error)), error);
}

// Writes every byte; a short write that makes no progress is a full disk.
void WriteAll(int fd, const unsigned char* bytes, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            ThrowSystemError(written < 0 ? errno : ENOSPC);
        bytes += written;
        size -= written;
    }
}

// The rename lasts only once the folder holding it is on the disk; a file system that cannot sync a
// folder is left to keep it as it does.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        ThrowSystemError(errno);
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0 && error != EINVAL && error != ENOTSUP)
        ThrowSystemError(error);
}

void WriteDocumentToFile(const QString& document) {
    SQLiteDatabase& source = DB();
    const QString file = WriteTarget(document);
    QFileInfo target(file);
    // Replacing the file needs only the folder's permission; a document made read-only is refused instead.
    // A file without any write permission is kept even for a user whom the system would let write it.
    if (target.exists()) {
        const QByteArray path = QFile::encodeName(file);
        struct stat status {};
        int error = 0;
        if (::access(path.constData(), W_OK) != 0)
            error = errno;
        else if (::stat(path.constData(), &status) == 0 &&
                 (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            error = EACCES;
        if (error != 0)
            ThrowSystemError(error);
    }
    RemoveStaleTemporaries(target);
    // The image of the whole document goes into a temporary file in one write and one sync, and replaces
    // the document only once it is whole on the disk.
    const SQLiteDatabase::Image image = source.Serialize();
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/") + TemporaryPrefix(target) +
                             QStringLiteral("XXXXXX"));
    if (!temporary.open())
        throw IOException(temporary.errorString(), temporary.error());
    const QString temporaryPath = temporary.fileName();
    WriteAll(temporary.handle(), image.bytes.get(), image.size);
    if (target.exists())
        QFile::setPermissions(temporaryPath, QFile::permissions(file));
    else
        ::fchmod(temporary.handle(), NewFileMode());
    if (::fsync(temporary.handle()) != 0)
        ThrowSystemError(errno);
    temporary.close();
    if (gWriteFault)
        gWriteFault();
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(file).constData()) != 0)
        ThrowSystemError(errno);
    temporary.setAutoRemove(false);
    if (IsMainDatabaseFile(document))
        gMainFileStamp = StampOf(file);
    gLastDocumentFile = document;
    SyncFolder(target.absolutePath());
}

bool ExportDatabase(const QString& file) {
    if (file.isEmpty())
        return false;
    try {
        WriteDocumentToFile(file);
    } catch (const IOException& e) {
        MsgBox(QStringLiteral("An error occurred. Error: ") + e.Message());
        return false;
    }
    return true;
}

} // namespace Module_Database
