#include "core/document/Database.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/SafeWrite.h"
#include "core/base/WaitCursor.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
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
// How long an open or a save waits for another program's lock before it gives up: as long as a save of this
// program can take on a slow disk or a network share, so that a second copy waits out the first one's save.
constexpr int kLockWaitMilliseconds = 5000;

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
// program holds, or "disk I/O error", or cannot open a write-ahead log at all; the file system itself tells
// which, and is asked first, so that a file system without locks is never waited on.
SQLiteDatabase::FileLocks LocksOfOpenFile(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_GETLK, &probe) != 0 && NoLockService(errno) ? SQLiteDatabase::FileLocks::None
                                                                     : SQLiteDatabase::FileLocks::Kept;
}

SQLiteDatabase::FileLocks LocksOf(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return SQLiteDatabase::FileLocks::Kept;
    const auto locks = LocksOfOpenFile(fd);
    ::close(fd);
    return locks;
}

// A connection to the file that waits for another program's lock, or, on a file system without locks,
// keeps a write-ahead log's index in its own memory instead of the shared file that would need locks.
std::shared_ptr<SQLiteDatabase> ConnectTo(const QString& file, SQLiteDatabase::FileLocks locks) {
    auto db = SQLiteDatabase::OpenFile(file, false, locks);
    if (locks == SQLiteDatabase::FileLocks::None)
        db->ExecuteSQL(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    else
        db->SetBusyTimeout(kLockWaitMilliseconds);
    return db;
}

// Copies the file's database into memory and answers the file as it stood when it was read. Another copy
// of this program may replace the file while this one waits for its lock: the file read is then no longer
// the document, and the one now in its place is read instead.
FileStamp ReadFileInto(const QString& file, SQLiteDatabase& memory) {
    constexpr int kRereads = 10;
    const auto locks = LocksOf(file);
    for (int attempt = 0;; ++attempt) {
        // Taken before the read, so that a save by someone else during it counts as a change; but a
        // journal that a killed program left is put into the file by the read itself, and the file as it
        // stands after that is the one this program read.
        const FileStamp before = StampOf(file);
        const bool journal = HasJournal(WriteTarget(file));
        auto source = ConnectTo(file, locks);
        source->BackupTo(memory);
        const bool moved = source->HasMoved();
        // The last connection to a write-ahead log puts it into the file as it closes.
        source.reset();
        if (!moved || attempt == kRereads)
            return journal ? StampOf(file) : before;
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
        const WaitCursor wait;
        stamp = ReadFileInto(file, *memory);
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

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString FolderOf(const QFileInfo& target) {
    return Quoted(QDir::toNativeSeparators(target.absolutePath()));
}

// The ways round a refused save. File > Save As leaves the window on its own file: what it writes is a copy.
const QString kSaveACopy =
    QStringLiteral("File > Save As... to save a copy of the document under another name.");
const QString kSaveElsewhere =
    QStringLiteral("another folder with File > Save As... to save a copy of the document.");

// The system's answers for a file or folder that this user may not change.
bool NotPermitted(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

[[noreturn]] void Refuse(const QString& message, int error) {
    throw SaveRefusedException(message, error);
}

// A save that failed, in words that name the file or folder and say what happened where the system's
// answer is one a user meets (a folder made read-only, a disk pulled out or full); the system's own words
// otherwise.
[[noreturn]] void ThrowSaveError(const QFileInfo& target, int error) {
    const QString name = Quoted(target.fileName());
    const QString folder = FolderOf(target);
    if (NotPermitted(error))
        Refuse(QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be written to, so ") + name +
                   QStringLiteral(" cannot be saved there. Choose ") + kSaveElsewhere,
               error);
    if ((error == ENOENT || error == ENOTDIR) && !QFileInfo(target.absolutePath()).isDir())
        Refuse(QStringLiteral("The folder ") + folder + QStringLiteral(" is not there any more, so ") + name +
                   QStringLiteral(" cannot be saved in it. If it is on a disk or a network share that was "
                                  "removed, connect it again and save again, or choose ") +
                   kSaveElsewhere,
               error);
    if (error == ENOSPC || error == EDQUOT)
        Refuse(QStringLiteral("There is not enough space on the disk to save ") + name +
                   QStringLiteral(" in the folder ") + folder +
                   QStringLiteral(". Make room on the disk and save again, or choose ") + kSaveElsewhere,
               error);
    if (error == EIO)
        Refuse(QStringLiteral("The disk that holds the folder ") + folder +
                   QStringLiteral(" reported an error, so ") + name +
                   QStringLiteral(" was not saved. Save again, or choose ") + kSaveElsewhere,
               error);
    throw IOException(QString::fromLocal8Bit(std::strerror(error)), error);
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
    explicit LockedTemporary(const QFileInfo& target) : mTarget(target) {
        const QByteArray pattern =
            QFile::encodeName(target.absolutePath() + QLatin1Char('/') + TemporaryPrefix(target)) + "XXXXXX";
        // Another save may find the file in the moment before it is locked and remove it as litter; the
        // name is only trusted once the lock is held on the file that still bears it. That is the one
        // reason to make another.
        for (int attempt = 0;; ++attempt) {
            QByteArray name = pattern;
            mFd = ::mkostemp(name.data(), O_CLOEXEC);
            if (mFd < 0)
                ThrowSaveError(target, errno);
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
                ThrowSaveError(target, error);
            }
            if (SameFile(mFd, mPath))
                return;
            // The name is another save's now, or no one's: the file this save made is already gone.
            ::close(mFd);
            if (attempt == kAttempts)
                Refuse(Quoted(target.fileName()) +
                           QStringLiteral(" was not saved: another program removed the "
                                          "file it was being written into from the "
                                          "folder ") +
                           FolderOf(target) + QStringLiteral(" again and again. Save again, or choose ") +
                           kSaveElsewhere,
                       EAGAIN);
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
            ThrowSaveError(mTarget, errno);
        mRenamed = true;
    }

private:
    static constexpr int kAttempts = 100;
    QFileInfo mTarget;
    int mFd = -1;
    QByteArray mPath;
    bool mRenamed = false;
};

// A save that was killed half-way leaves its temporary file (and, from older versions, SQLite's journal
// of it) beside the document; they are removed before the next save of that document writes. A temporary
// whose lock another save holds is still being written, and one that cannot be locked at all may be.
void RemoveStaleTemporaries(const QFileInfo& target) {
    // Read with the system's own calls: a name filter would build a pattern matcher at every save.
    const QByteArray folder = QFile::encodeName(target.absolutePath()) + '/';
    const QByteArray prefix = QFile::encodeName(TemporaryPrefix(target));
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return;
    std::vector<QByteArray> stale;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, prefix.constData(), std::size_t(prefix.size())) == 0)
            stale.push_back(folder + entry->d_name);
    }
    ::closedir(listing);
    for (const QByteArray& path : stale) {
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

void RemoveCompanions(const QFileInfo& target) {
    for (const char* suffix : kCompanionSuffixes) {
        const QByteArray companion = QFile::encodeName(target.filePath() + QLatin1String(suffix));
        if (::unlink(companion.constData()) != 0 && errno != ENOENT)
            ThrowSaveError(target, errno);
    }
}

// What SQLite would make of the file at the name: a database is a regular file that starts as every SQLite
// database does, or an empty one, which SQLite opens as an empty database that any program may write.
// Read without blocking, so that a pipe at the name cannot hold the save.
enum class FileKind { Missing, NotADatabase, Database };

// The file's kind, and for a database how its file system locks; read through one handle, as a save pays
// for every call.
struct FileAtName {
    FileKind kind = FileKind::Missing;
    SQLiteDatabase::FileLocks locks = SQLiteDatabase::FileLocks::Kept;
};

FileAtName KindOf(const QFileInfo& target) {
    static const char kHeader[] = "SQLite format 3";
    const QByteArray path = QFile::encodeName(target.filePath());
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        struct stat status {};
        if (error == ENOENT)
            return {FileKind::Missing};
        if (::stat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return {FileKind::NotADatabase};
        // Left unlocked, another program could write it during the save.
        if (NotPermitted(error))
            Refuse(Quoted(target.fileName()) +
                       QStringLiteral(" cannot be read, so it cannot be saved over. "
                                      "Choose ") +
                       kSaveACopy,
                   error);
        ThrowSaveError(target, error);
    }
    struct stat status {};
    char header[sizeof kHeader] = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool database =
        regular && (status.st_size == 0 || (::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header) &&
                                            std::memcmp(header, kHeader, sizeof header) == 0));
    const FileAtName file =
        database ? FileAtName{FileKind::Database, LocksOfOpenFile(fd)} : FileAtName{FileKind::NotADatabase};
    ::close(fd);
    return file;
}

// True when SQLite keeps the file with a write-ahead log: its header says so (the write version, byte 18,
// is 2), or a log lies beside it, which SQLite reads whatever the header says. Asked of the file itself, as
// asking SQLite would read the whole schema; the header is read through the connection's own handle, as
// closing any other handle of the file would let go of the connection's locks.
bool KeptWithWriteAheadLog(SQLiteDatabase& db, const QString& file) {
    return db.ReadFromFile(18, 1) == QByteArray(1, '\x02') ||
           ::access(QFile::encodeName(file + QStringLiteral("-wal")).constData(), F_OK) == 0;
}

bool IsBusy(const DatabaseException& e) {
    return e.ErrorNumber() == SQLITE_BUSY || e.ErrorNumber() == SQLITE_LOCKED;
}

// Takes SQLite's exclusive lock on the file. The lock is waited for holding none, so that two saves (of
// two copies of this program) never each hold a part of it while waiting for the other's: the one waits
// out the other's save. A write-ahead log is put into the file and removed, which needs every other
// connection gone; SQLite does not wait for that, so the connection is given up and made again until the
// wait is over.
std::shared_ptr<SQLiteDatabase> TakeExclusiveLock(const QString& file, SQLiteDatabase::FileLocks locks) {
    const QDeadlineTimer deadline(kLockWaitMilliseconds);
    for (;;) {
        auto db = SQLiteDatabase::OpenFile(file, false, locks);
        try {
            if (locks == SQLiteDatabase::FileLocks::None)
                db->ExecuteSQL(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            db->SetBusyTimeout(int(std::max<qint64>(0, deadline.remainingTime())));
            db->ExecuteSQL(QStringLiteral("BEGIN EXCLUSIVE"));
            if (KeptWithWriteAheadLog(*db, file)) {
                db->ExecuteSQL(QStringLiteral("ROLLBACK"));
                db->ExecuteSQL(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
                db->ExecuteSQL(QStringLiteral("PRAGMA journal_mode = DELETE"));
                db->ExecuteSQL(QStringLiteral("BEGIN EXCLUSIVE"));
            }
            // Another save put its file in place while this one waited: the lock is on a file that no
            // longer bears the name.
            if (!db->HasMoved())
                return db;
        } catch (const DatabaseException& e) {
            if (!IsBusy(e) || deadline.hasExpired())
                throw;
        }
        if (deadline.hasExpired())
            throw DatabaseException(QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)), SQLITE_BUSY);
        db.reset();
        // Two saves that gave up together must not try again together.
        QThread::msleep(QRandomGenerator::global()->bounded(5, 25));
    }
}

// Makes sure that nothing beside the file of that name will be replayed over the file that replaces it.
// A database is held under SQLite's exclusive lock, after SQLite has put into it what a journal beside it
// holds; the connection is returned, to be kept until the file is replaced. The journals of a file that is
// gone or is no database (a damaged one included: nothing of it can be read) belong to nothing that can
// still be read, and are removed. DocumentInUseException when another program holds a lock on the file
// for longer than a save takes; on a file system without locks the file is settled without them.
std::shared_ptr<SQLiteDatabase> SettleJournals(const QFileInfo& target) {
    const FileAtName found = KindOf(target);
    if (found.kind != FileKind::Database) {
        RemoveCompanions(target);
        return nullptr;
    }
    const QString file = target.filePath();
    std::shared_ptr<SQLiteDatabase> db;
    try {
        db = TakeExclusiveLock(file, found.locks);
    } catch (const DatabaseException& e) {
        const QString name = Quoted(target.fileName());
        if (IsBusy(e))
            throw DocumentInUseException(
                QStringLiteral("Another program has ") + name +
                    QStringLiteral(" open, so it cannot be saved over now. Close it in the other program and "
                                   "save again, or choose ") +
                    kSaveACopy,
                e.ErrorNumber());
        if (e.ErrorNumber() != SQLITE_NOTADB && e.ErrorNumber() != SQLITE_CORRUPT)
            throw IOException(e.Message(), e.ErrorNumber());
    }
    // What is left beside the file under the exclusive lock is no one's: SQLite found nothing in it to
    // replay.
    RemoveCompanions(target);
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
void SyncFolder(const QFileInfo& target) {
    const int fd =
        ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        ThrowSaveError(target, errno);
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0 && error != EINVAL && error != ENOTSUP)
        ThrowSaveError(target, error);
}

// Replacing the file needs only the folder's permission; a document made read-only is refused instead.
// A file without any write permission is kept even for a user whom the system would let write it.
void CheckWritable(const QFileInfo& target) {
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        ThrowSaveError(target, errno);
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
        Refuse(Quoted(target.fileName()) +
                   QStringLiteral(" is read-only, so it cannot be saved over. Choose ") + kSaveACopy,
               error);
    if (error != 0)
        ThrowSaveError(target, error);
}

} // namespace

void SetTemporaryMadeHookForTesting(std::function<void(const QString&)> hook) {
    gTemporaryMadeHook = std::move(hook);
}

void WriteDocumentToFile(const QString& document) {
    SQLiteDatabase& source = DB();
    const QString file = WriteTarget(document);
    const QFileInfo target(file);
    CheckWritable(target);
    // Held until the file is replaced: no other program can write it, or a journal beside it, meanwhile.
    const std::shared_ptr<SQLiteDatabase> settled = SettleJournals(target);
    RemoveStaleTemporaries(target);
    // The image of the whole document goes into a temporary file in one write and one sync, and replaces
    // the document only once it is whole on the disk.
    SQLiteDatabase::Image image = source.Serialize();
    MarkRollbackJournal(image);
    LockedTemporary temporary(target);
    int error = 0;
    if (!SafeWrite::WriteAll(temporary.Handle(), reinterpret_cast<const char*>(image.bytes.get()), image.size,
                             error))
        ThrowSaveError(target, error);
    struct stat replaced {};
    ::fchmod(temporary.Handle(), ::stat(QFile::encodeName(file).constData(), &replaced) == 0
                                     ? replaced.st_mode & 0777
                                     : NewFileMode());
    if (::fsync(temporary.Handle()) != 0)
        ThrowSaveError(target, errno);
    if (gWriteFault)
        gWriteFault();
    temporary.RenameTo(file);
    if (IsMainDatabaseFile(document))
        gMainFileStamp = StampOf(file);
    gLastDocumentFile = document;
    SyncFolder(target);
}

bool ExportDatabase(const QString& file) {
    if (file.isEmpty())
        return false;
    try {
        // Gone before a message is shown.
        const WaitCursor wait;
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
