#include "core/document/Database.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/SafeWrite.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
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
// The file that each save in this run replaced, by name, under the exclusive lock that its save took: a
// program that had it open can neither write it nor put a journal beside the file that replaced it, until
// the next save of that name takes the lock on that one.
std::map<QString, std::shared_ptr<SQLiteDatabase>> gReplacedFiles;
constexpr int kLockWaitMilliseconds = 250;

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

// The files SQLite keeps beside a database of that name: first the write-ahead log and the rollback
// journal, changes not yet in the file that the next open of that name replays into whatever file then
// bears it; then the log's index. This program never leaves one behind, so one there was left by another
// program.
const char* const kCompanionSuffixes[] = {"-wal", "-journal", "-shm"};
constexpr int kJournals = 2;

bool HasJournal(const QString& file) {
    return std::any_of(kCompanionSuffixes, kCompanionSuffixes + kJournals, [&file](const char* suffix) {
        return QFileInfo::exists(file + QLatin1String(suffix));
    });
}

// What a file system answers for a lock it cannot give at all (an NFS home without its lock service,
// some FUSE mounts), as opposed to a lock that someone else holds.
bool NoLockService(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL;
}

// SQLite calls a lock that the file system cannot give "database is locked", as it calls one that another
// program holds, or "disk I/O error"; the file system itself tells which.
bool FileSystemRefusesLocks(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool refused = ::fcntl(fd, F_GETLK, &probe) != 0 && NoLockService(errno);
    ::close(fd);
    return refused;
}

bool FileSystemRefusesLocks(const QString& file, const DatabaseException& e) {
    return (e.ErrorNumber() == SQLITE_BUSY || e.ErrorNumber() == SQLITE_IOERR) &&
           FileSystemRefusesLocks(file);
}

// Copies the file's database into memory. On a file system that refuses every lock it is read without
// locks, as nothing else could be done there; a write-ahead log is then read in exclusive locking mode,
// which keeps its index in memory.
void ReadFileInto(const QString& file, SQLiteDatabase& memory) {
    try {
        SQLiteDatabase::OpenFile(file, false)->BackupTo(memory);
    } catch (const DatabaseException& e) {
        if (!FileSystemRefusesLocks(file, e))
            throw;
        auto source = SQLiteDatabase::OpenFile(file, false, SQLiteDatabase::FileLocks::None);
        source->ExecuteSQL(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        source->BackupTo(memory);
    }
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
    gReplacedFiles.clear();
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
        // Taken before the read, so that a save by someone else during it counts as a change; but a
        // journal that a killed program left is put into the file by the read itself, and the file as it
        // stands after that is the one this program read.
        stamp = StampOf(file);
        const bool journal = HasJournal(WriteTarget(file));
        ReadFileInto(file, *memory);
        if (journal)
            stamp = StampOf(file);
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

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The way round a refused save. File > Save As leaves the window on its own file: what it writes is a copy.
const QString kSaveACopy =
    QStringLiteral("File > Save As... to save a copy of the document under another name.");

// The system's answers for a file or folder that this user may not change.
bool NotPermitted(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

[[noreturn]] void ThrowFolderCannotBeWritten(const QFileInfo& target, int error) {
    throw SaveRefusedException(QStringLiteral("The folder ") +
                                   Quoted(QDir::toNativeSeparators(target.absolutePath())) +
                                   QStringLiteral(" cannot be written to, so ") + Quoted(target.fileName()) +
                                   QStringLiteral(" cannot be saved there. Choose another folder with File > "
                                                  "Save As... to save a copy of the document."),
                               error);
}

bool SameFile(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::function<void(const QString&)> gTemporaryMadeHook;

// A save's temporary file, locked (flock) from its creation until it is renamed or removed: another save
// of the same document tells by the lock that it is being written and leaves it alone. On a file system
// without locks it is not locked, and no save removes it as litter.
class LockedTemporary {
public:
    explicit LockedTemporary(const QFileInfo& target) {
        const QByteArray pattern =
            QFile::encodeName(target.absolutePath() + QLatin1Char('/') + TemporaryPrefix(target)) + "XXXXXX";
        // Another save may find the file in the moment before it is locked and remove it as litter; the
        // name is only trusted once the lock is held on the file that still bears it. That is the one
        // reason to make another.
        for (int attempt = 0;; ++attempt) {
            QByteArray name = pattern;
            mFd = ::mkostemp(name.data(), O_CLOEXEC);
            if (mFd < 0) {
                const int error = errno;
                if (NotPermitted(error))
                    ThrowFolderCannotBeWritten(target, error);
                ThrowSystemError(error);
            }
            mPath = name;
            if (gTemporaryMadeHook)
                gTemporaryMadeHook(QFile::decodeName(mPath));
            int locked = 0;
            do
                locked = ::flock(mFd, LOCK_EX);
            while (locked != 0 && errno == EINTR);
            const int error = locked == 0 ? 0 : errno;
            if (error != 0 && NoLockService(error))
                return;
            if (error != 0) {
                ::unlink(mPath.constData());
                ::close(mFd);
                ThrowSystemError(error);
            }
            if (SameFile(mFd, mPath))
                return;
            // The name is another save's now, or no one's: the file this save made is already gone.
            ::close(mFd);
            if (attempt == kAttempts)
                ThrowSystemError(EAGAIN);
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
    static constexpr int kAttempts = 100;
    int mFd = -1;
    QByteArray mPath;
    bool mRenamed = false;
};

// A save that was killed half-way leaves its temporary file (and, from older versions, SQLite's journal
// of it) beside the document; they are removed before the next save of that document writes. A temporary
// whose lock another save holds is still being written, and one that cannot be locked at all may be.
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

void RemoveCompanions(const QString& file) {
    for (const char* suffix : kCompanionSuffixes) {
        const QByteArray companion = QFile::encodeName(file + QLatin1String(suffix));
        if (::unlink(companion.constData()) != 0 && errno != ENOENT)
            ThrowSystemError(errno);
    }
}

// True for a regular file that starts as every SQLite database does. Read without blocking, so that a
// pipe at the name cannot hold the save.
bool IsSQLiteFile(const QString& file) {
    static const char kHeader[] = "SQLite format 3";
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status {};
    char header[sizeof kHeader] = {};
    const bool database = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                          ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header) &&
                          std::memcmp(header, kHeader, sizeof header) == 0;
    ::close(fd);
    return database;
}

std::shared_ptr<SQLiteDatabase> TakeExclusiveLock(const QString& file, SQLiteDatabase::FileLocks locks) {
    auto db = SQLiteDatabase::OpenFile(file, false, locks);
    // Another program's own transaction is short: it is waited out, for a moment the user hardly notices,
    // rather than refused.
    db->SetBusyTimeout(kLockWaitMilliseconds);
    // In exclusive locking mode a lock once taken is never let go: from the first read, which puts a
    // journal's content into the file, to the end of the connection no other program can commit.
    db->ExecuteSQL(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    db->SelectSQL(QStringLiteral("PRAGMA schema_version"));
    // Leaving write-ahead logging puts the log into the file and removes it.
    db->ExecuteSQL(QStringLiteral("PRAGMA journal_mode = DELETE"));
    db->ExecuteSQL(QStringLiteral("BEGIN EXCLUSIVE"));
    return db;
}

// Makes sure that nothing beside the file of that name will be replayed over the file that replaces it.
// An existing database is held under SQLite's exclusive lock, after SQLite has put into it what a journal
// beside it holds; the connection is returned, to be kept. The journals of a file that is gone or is no
// database belong to nothing that can still be read, and are removed. DocumentInUseException when another
// program holds a lock on the file; on a file system without locks the file is settled without them.
std::shared_ptr<SQLiteDatabase> SettleJournals(const QString& file) {
    if (!IsSQLiteFile(file)) {
        RemoveCompanions(file);
        return nullptr;
    }
    // Asked first, so that a file system without locks is not waited on.
    const auto locks =
        FileSystemRefusesLocks(file) ? SQLiteDatabase::FileLocks::None : SQLiteDatabase::FileLocks::Kept;
    std::shared_ptr<SQLiteDatabase> db;
    try {
        db = TakeExclusiveLock(file, locks);
    } catch (const DatabaseException& e) {
        const QString name = Quoted(QFileInfo(file).fileName());
        if (e.ErrorNumber() == SQLITE_BUSY || e.ErrorNumber() == SQLITE_LOCKED)
            throw DocumentInUseException(
                QStringLiteral("Another program has ") + name +
                    QStringLiteral(" open, so it cannot be saved over now. Close it in the other program and "
                                   "save again, or choose ") +
                    kSaveACopy,
                e.ErrorNumber());
        if (e.ErrorNumber() == SQLITE_NOTADB || e.ErrorNumber() == SQLITE_CORRUPT)
            throw SaveRefusedException(
                name +
                    QStringLiteral(
                        " is not a roster document that can be read, so it was not saved over. Choose ") +
                    kSaveACopy,
                e.ErrorNumber());
        throw IOException(e.Message(), e.ErrorNumber());
    }
    // What is left beside the file under the exclusive lock is no one's: SQLite found nothing in it to
    // replay.
    RemoveCompanions(file);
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

// Replacing the file needs only the folder's permission; a document made read-only is refused instead.
// A file without any write permission is kept even for a user whom the system would let write it.
void CheckWritable(const QFileInfo& target) {
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    if (::access(folder.constData(), W_OK) != 0) {
        const int error = errno;
        if (NotPermitted(error))
            ThrowFolderCannotBeWritten(target, error);
        ThrowSystemError(error);
    }
    if (!target.exists())
        return;
    const QByteArray path = QFile::encodeName(target.filePath());
    struct stat status {};
    int error = 0;
    if (::access(path.constData(), W_OK) != 0)
        error = errno;
    else if (::stat(path.constData(), &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        error = EACCES;
    if (NotPermitted(error))
        throw SaveRefusedException(Quoted(target.fileName()) +
                                       QStringLiteral(" is read-only, so it cannot be saved over. Choose ") +
                                       kSaveACopy,
                                   error);
    if (error != 0)
        ThrowSystemError(error);
}

} // namespace

void SetTemporaryMadeHookForTesting(std::function<void(const QString&)> hook) {
    gTemporaryMadeHook = std::move(hook);
}

void WriteDocumentToFile(const QString& document) {
    SQLiteDatabase& source = DB();
    const QString file = WriteTarget(document);
    QFileInfo target(file);
    CheckWritable(target);
    // Held until the next save of this name.
    std::shared_ptr<SQLiteDatabase> settled = SettleJournals(file);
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
    if (settled)
        gReplacedFiles[file] = std::move(settled);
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
    } catch (const SaveRefusedException& e) {
        MsgBox(e.Message());
        return false;
    } catch (const IOException& e) {
        MsgBox(QStringLiteral("An error occurred. Error: ") + e.Message());
        return false;
    }
    return true;
}

} // namespace Module_Database
