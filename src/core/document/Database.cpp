#include "core/document/Database.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/SafeWrite.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Module_Database {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What tells one state of a file from another: a save by anyone moves the modification time or, through a
// rename, brings a new inode; a copy put in its place has an inode of its own even with the same size and
// time. The status-change time moves with every write and cannot be set back, so it tells even a rewrite
// whose modification time was restored.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec statusChanged{};

    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && SameTime(modified, other.modified) &&
               SameTime(statusChanged, other.statusChanged);
    }
};

// A link is followed: the document is the file it names.
FileStamp StampOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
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

// SQLite keeps changes it has not yet put into a database file in a write-ahead log or a rollback journal
// beside it, and the next open of that name replays them. This program never leaves one behind, so one
// there was left by another program.
const char* const kJournalSuffixes[] = {"-wal", "-journal"};

bool HasJournal(const QString& file) {
    for (const char* suffix : kJournalSuffixes) {
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            return true;
    }
    return false;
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
    return now.exists && (!(now == gMainFileStamp) || HasJournal(WriteTarget(gMainDatabaseFile)));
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

namespace {

QString TemporaryPrefix(const QFileInfo& target) {
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".plenmoor-save-");
}

[[noreturn]] void ThrowSystemError(int error) {
    throw IOException(QString::fromLocal8Bit(std::strerror(error)), error);
}

bool SameFile(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A save's temporary file, locked (flock) from its creation until it is renamed or removed: another save
// of the same document tells by the lock that it is being written and leaves it alone.
class LockedTemporary {
public:
    explicit LockedTemporary(const QFileInfo& target) {
        const QByteArray pattern =
            QFile::encodeName(target.absolutePath() + QLatin1Char('/') + TemporaryPrefix(target)) + "XXXXXX";
        // Another save may find the file in the moment before it is locked and remove it as litter; the
        // name is only trusted once the lock is held on the file that still bears it.
        for (;;) {
            QByteArray name = pattern;
            mFd = ::mkostemp(name.data(), O_CLOEXEC);
            if (mFd < 0)
                ThrowSystemError(errno);
            mPath = name;
            if (::flock(mFd, LOCK_EX) == 0 && SameFile(mFd, mPath))
                return;
            ::close(mFd);
        }
    }
    ~LockedTemporary() {
        if (!mRenamed)
            ::unlink(mPath.constData());
        ::close(mFd);
    }
    LockedTemporary(const LockedTemporary&) = delete;
    LockedTemporary& operator=(const LockedTemporary&) = delete;

    int Handle() const { return mFd; }
    QString Path() const { return QFile::decodeName(mPath); }

    void RenameTo(const QString& file) {
        if (std::rename(mPath.constData(), QFile::encodeName(file).constData()) != 0)
            ThrowSystemError(errno);
        mRenamed = true;
    }

private:
    int mFd = -1;
    QByteArray mPath;
    bool mRenamed = false;
};

// A save that was killed half-way leaves its temporary file (and, from older versions, SQLite's journal
// of it) beside the document; they are removed before the next save of that document writes. A temporary
// whose lock another save holds is still being written.
void RemoveStaleTemporaries(const QFileInfo& target) {
    QDir folder = target.absoluteDir();
    const QStringList stale = folder.entryList({TemporaryPrefix(target) + QStringLiteral("*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale) {
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            // A link is no one's temporary; a file this user cannot open is not this user's to remove.
            if (errno == ELOOP)
                ::unlink(path.constData());
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path))
            ::unlink(path.constData());
        ::close(fd);
    }
}

// Holds an existing file that has a journal of another program beside it under SQLite's exclusive lock,
// after SQLite has put what the journal holds into the file and removed it, so that nothing is replayed
// over the file that replaces it. Null when there is no journal. DocumentInUseException when another
// program still has the file open.
std::shared_ptr<SQLiteDatabase> SettleJournals(const QString& file) {
    if (!HasJournal(file))
        return nullptr;
    std::shared_ptr<SQLiteDatabase> db;
    try {
        db = SQLiteDatabase::OpenFile(file, false);
        // Leaving write-ahead logging needs every other connection gone; the exclusive lock then keeps
        // others out until the file is replaced.
        db->ExecuteSQL(QStringLiteral("PRAGMA journal_mode = DELETE"));
        db->ExecuteSQL(QStringLiteral("BEGIN EXCLUSIVE"));
    } catch (const DatabaseException& e) {
        if (e.ErrorNumber() == SQLITE_BUSY || e.ErrorNumber() == SQLITE_LOCKED)
            throw DocumentInUseException(e.Message(), e.ErrorNumber());
        throw IOException(e.Message(), e.ErrorNumber());
    }
    // What is left under the exclusive lock is no one's: SQLite found nothing in it to replay.
    for (const char* suffix : kJournalSuffixes) {
        const QByteArray journal = QFile::encodeName(file + QLatin1String(suffix));
        if (::unlink(journal.constData()) != 0 && errno != ENOENT)
            ThrowSystemError(errno);
    }
    return db;
}

// The header of a database file that SQLite opens with a rollback journal (bytes 18 and 19, the write and
// read versions: 1 for a rollback journal, 2 for write-ahead logging). A document opened from a file that
// another program kept in write-ahead mode still says 2 in memory.
void MarkRollbackJournal(SQLiteDatabase::Image& image) {
    if (image.size >= 20)
        image.bytes.get()[18] = image.bytes.get()[19] = 1;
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

} // namespace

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
    // Held until the rename is done.
    const std::shared_ptr<SQLiteDatabase> settled = target.exists() ? SettleJournals(file) : nullptr;
    RemoveStaleTemporaries(target);
    // The image of the whole document goes into a temporary file in one write and one sync, and replaces
    // the document only once it is whole on the disk.
    SQLiteDatabase::Image image = source.Serialize();
    MarkRollbackJournal(image);
    LockedTemporary temporary(target);
    int error = 0;
    if (!SafeWrite::WriteAll(temporary.Handle(), reinterpret_cast<const char*>(image.bytes.get()), image.size,
                             error))
        ThrowSystemError(error);
    if (target.exists())
        QFile::setPermissions(temporary.Path(), QFile::permissions(file));
    else
        ::fchmod(temporary.Handle(), NewFileMode());
    if (::fsync(temporary.Handle()) != 0)
        ThrowSystemError(errno);
    if (gWriteFault)
        gWriteFault();
    temporary.RenameTo(file);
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
    } catch (const DocumentInUseException&) {
        MsgBox(QStringLiteral("Another program has \"") + QFileInfo(file).fileName() +
               QStringLiteral("\" open, so it cannot be saved over now. Close it in the other program and "
                              "save again, or choose File > Save As... to save under another name."));
        return false;
    } catch (const IOException& e) {
        MsgBox(QStringLiteral("An error occurred. Error: ") + e.Message());
        return false;
    }
    return true;
}

} // namespace Module_Database
