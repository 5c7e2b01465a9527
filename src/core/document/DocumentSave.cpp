#include "core/document/DocumentSave.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/SafeWrite.h"
#include "core/base/WaitCursor.h"
#include "core/document/Database.h"
#include "core/document/DocumentFile.h"

#include <QFile>
#include <QFileInfo>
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

using SQLiteFiles::kCompanionSuffixes;
using SQLiteFiles::kWriteAheadLogSuffix;

namespace {

QString TemporaryPrefix(const QFileInfo& target) {
    return QStringLiteral(".") + target.fileName() + QStringLiteral(".plenmoor-save-");
}

using Module_Global::Quoted;

QString FolderOf(const QFileInfo& target) {
    return QuotedFolderOf(target.filePath());
}

const QLatin1String kSaveACopy(kSaveACopyInWords);
const QLatin1String kSaveElsewhere(kSaveElsewhereInWords);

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

std::function<void()> gWriteFault;
std::function<void(const QString&)> gTemporaryMadeHook;
std::function<void()> gLetGoHook;

// What the system gives a file that a program creates (0666 less the umask); the temporary file itself
// is created private.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A save's temporary file, locked (flock) from its creation until it is renamed or removed: another save
// of the same document tells by the lock that it is being written and leaves it alone. On a file system
// without locks it is not locked, and another save tells by its age alone.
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

// A save that was killed half-way leaves its temporary file beside the document; a plain file that bears a
// temporary's name is removed once this save has made its own (whose handle is own). A temporary whose lock
// another save holds is still being written. Where the file system gives no locks, a temporary is told by
// its age, by the file system's own clock (a share's may differ from this machine's): against the time of
// this save's temporary. The document's own file is never opened, not even through a hard link under a
// temporary's name, which is no one's temporary and is left in place: closing any handle of the file would
// let go of the lock that the connection locked holds on it for this save.
void RemoveStaleTemporaries(const QFileInfo& target, SQLiteDatabase* locked, int own) {
    // A save writes its temporary in one write straight after making it, then syncs and renames it: no disk
    // or share draws that out to an hour. Should a save be held that long all the same (a machine put to
    // sleep, or a share that stops answering, in the middle of it), its temporary is gone and the save
    // fails at its rename, saying so: that is the price of not keeping a whole copy of the document for
    // every save ever killed.
    constexpr time_t kAbandonedSeconds = 60 * 60;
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
    // This save's own is among them, and mostly nothing else: what others are judged against is read only
    // when there are some.
    const FileStamp made = StampOfOpenFile(own);
    if (stale.size() < 2 || !made.exists)
        return;
    const FileStamp document = StampOf(target.filePath());
    // The lock is on a file that no longer bears the name, which could be any of them.
    if (locked && locked->HasMoved())
        return;
    for (const QByteArray& path : stale) {
        // A handle that only names the file takes no part in locks; the file it names is the one judged and
        // opened, whatever the name bears meanwhile.
        const int named = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (named < 0)
            continue;
        struct stat status {};
        const auto isOne = [&status](const FileStamp& file) {
            return file.exists && status.st_dev == file.device && status.st_ino == file.inode;
        };
        if (::fstat(named, &status) != 0 || isOne(document) || isOne(made)) {
            ::close(named);
            continue;
        }
        // A link, or anything but a plain file, is no one's temporary: someone else put it there.
        if (!S_ISREG(status.st_mode)) {
            ::close(named);
            continue;
        }
        char reopen[32];
        std::snprintf(reopen, sizeof reopen, "/proc/self/fd/%d", named);
        const int fd = ::open(reopen, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        ::close(named);
        // A file this user cannot open is not this user's to remove.
        if (fd < 0)
            continue;
        const int refused = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        const bool abandoned =
            NoLockService(refused) && made.modified.tv_sec - status.st_mtim.tv_sec > kAbandonedSeconds;
        if ((refused == 0 || abandoned) && SameFile(fd, path))
            ::unlink(path.constData());
        ::close(fd);
    }
}

// The words for another program's journal that this user may not remove, as it was judged.
[[noreturn]] void RefuseJournalNotOurs(const QFileInfo& target, const JournalAtName& journal, int error) {
    const QString name = Quoted(target.fileName());
    const QString held =
        journal.holdsChanges
            ? QStringLiteral("its next open would put what it holds back over the saved document")
            : QStringLiteral("it holds no changes, but programs that write the saved document "
                             "could fail on it");
    Refuse(QStringLiteral("The folder ") + FolderOf(target) + QStringLiteral(" holds ") +
               Quoted(QFileInfo(journal.path).fileName()) +
               (journal.holdsChanges ? QString() : QStringLiteral(", ") + journal.what) +
               QStringLiteral(", which another program left beside ") + name +
               QStringLiteral(" and which you may not remove, so ") + name +
               QStringLiteral(" cannot be saved there: ") + held +
               QStringLiteral(". Ask the file's owner to remove it and save again, or choose ") +
               kSaveElsewhere,
           error);
}

// A journal in use by a program that holds the file which bore the name before it was moved or removed.
[[noreturn]] void RefuseJournalOfAFileGone(const QFileInfo& target, const JournalAtName& journal) {
    const QString name = Quoted(target.fileName());
    throw DocumentInUseException(
        QStringLiteral("The folder ") + FolderOf(target) + QStringLiteral(" holds ") +
            Quoted(QFileInfo(journal.path).fileName()) +
            QStringLiteral(", which another program still uses for the document that bore the name ") + name +
            QStringLiteral(" until it was moved or removed, so ") + name +
            QStringLiteral(
                " cannot be saved there now: the saved document would take that program's changes "
                "for its own. Close the document in the other program and save again, or choose ") +
            kSaveACopy,
        SQLITE_BUSY);
}

[[noreturn]] void ThrowBusy() {
    throw DatabaseException(QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)), SQLITE_BUSY);
}

// In a folder where each may remove only their own (sticky, as /tmp), another user's file cannot be removed
// unless the folder is this user's. Root may remove any.
bool EachMayRemoveOnlyTheirOwn(const QFileInfo& target) {
    const uid_t user = ::geteuid();
    struct stat folder {};
    return user != 0 && ::stat(QFile::encodeName(target.absolutePath()).constData(), &folder) == 0 &&
           (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != user;
}

void RemoveCompanions(const QFileInfo& target) {
    for (const char* suffix : kCompanionSuffixes) {
        const QString companion = target.filePath() + QLatin1String(suffix);
        if (::unlink(QFile::encodeName(companion).constData()) == 0 || errno == ENOENT)
            continue;
        const int error = errno;
        if (NotPermitted(error))
            for (const JournalAtName& journal : JournalsAt(target.filePath()))
                if (journal.suffix == suffix)
                    RefuseJournalNotOurs(target, journal, error);
        ThrowSaveError(target, error);
    }
}

// Looks at the journals beside the file until none that counts is in use, pausing between looks. counts
// answers whether a journal counts, and refuses one that counts and is left; over refuses one still in use
// once the wait is over.
template <typename Counts, typename Over>
void WaitWhileJournalsInUse(const QFileInfo& target, const FileFound& found, const LockDeadline& deadline,
                            Counts counts, Over over) {
    for (;;) {
        const auto journals = JournalsAt(target.filePath(), found);
        const auto inUse = std::find_if(journals.begin(), journals.end(),
                                        [&counts](const JournalAtName& j) { return counts(j) && j.inUse; });
        if (inUse == journals.end())
            return;
        if (!deadline.Pause())
            over(*inUse);
    }
}

// Before SQLite opens the file: it would play a journal beside it back into the file and then fail to remove
// it, or fail to open it at all, and say so in its own words. A journal that another program has in use is
// that program's, which is waited for as any other holder of the file is; one that is left, by a program that
// is gone, this user cannot remove, and the save is refused.
void RefuseJournalsThisUserMayNotRemove(const QFileInfo& target, const FileFound& found,
                                        const LockDeadline& deadline) {
    if (!EachMayRemoveOnlyTheirOwn(target))
        return;
    WaitWhileJournalsInUse(
        target, found, deadline,
        [&target](const JournalAtName& journal) {
            if (journal.kind != JournalAtName::Kind::File || journal.owner == ::geteuid())
                return false;
            if (!journal.inUse)
                RefuseJournalNotOurs(target, journal, EPERM);
            return true;
        },
        [](const JournalAtName&) { ThrowBusy(); });
}

// The journals beside a name whose file is gone, or is no database, are removed: they belong to nothing that
// can still be read. But a program that still holds the file moved away from the name still writes its
// journal under that name; it is waited for, and the save refused once the wait is over, as a journal that
// was its would be taken for the saved document's.
void WaitForJournalsOfAFileGone(const QFileInfo& target, const FileFound& found,
                                const LockDeadline& deadline) {
    WaitWhileJournalsInUse(
        target, found, deadline, [](const JournalAtName&) { return true; },
        [&target](const JournalAtName& journal) { RefuseJournalOfAFileGone(target, journal); });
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
    bool empty = false;
    // Kept with a write-ahead log, as KeptWithWriteAheadLog tells.
    bool writeAhead = false;
};

bool LogBeside(const QString& file) {
    return ::access(QFile::encodeName(file + QLatin1String(kWriteAheadLogSuffix)).constData(), F_OK) == 0;
}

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
    // Up to the write version, byte 18.
    char header[20] = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const ssize_t read = regular && status.st_size > 0 ? ::pread(fd, header, sizeof header, 0) : 0;
    const bool database =
        regular && (status.st_size == 0 ||
                    (read >= ssize_t(sizeof kHeader) && std::memcmp(header, kHeader, sizeof kHeader) == 0));
    const FileAtName file = database
                                ? FileAtName{FileKind::Database, LocksOfOpenFile(fd), status.st_size == 0,
                                             (read > 18 && header[18] == 2) || LogBeside(target.filePath())}
                                : FileAtName{FileKind::NotADatabase};
    ::close(fd);
    return file;
}

// True when SQLite keeps the file with a write-ahead log: its header says so (the write version, byte 18,
// is 2), or a log lies beside it, which SQLite reads whatever the header says. Asked of the file itself, as
// asking SQLite would read the whole schema; the header is read through the connection's own handle, as
// closing any other handle of the file would let go of the connection's locks.
bool KeptWithWriteAheadLog(SQLiteDatabase& db, const QString& file) {
    return db.ReadFromFile(18, 1) == QByteArray(1, '\x02') || LogBeside(file);
}

// SQLite's exclusive locking mode keeps the lock past a write, until the connection closes. Its journal is
// then kept between writes; in the default mode SQLite deletes it by name as the connection closes, which
// comes after the file is replaced, when the name may be another program's journal of the saved file. So
// it is truncated instead, through the connection's own handle. Leaving write-ahead mode for it puts the log
// into the file and removes it.
void KeepLockPastWrites(SQLiteDatabase& db) {
    db.ExecuteSQL(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    db.ExecuteSQL(QStringLiteral("PRAGMA journal_mode = TRUNCATE"));
}

bool Missing(const QString& file) {
    struct stat status {};
    return ::lstat(QFile::encodeName(file).constData(), &status) != 0 && errno == ENOENT;
}

// Takes SQLite's exclusive lock on the file. While another program is writing, the lock is waited for
// holding none; while others only read, SQLite holds its pending lock, which lets their reads end but
// lets no new one begin. So two saves (of two copies of this program) never each hold a part of it while
// waiting for the other's: the one waits out the other's save. A lock waited for on a file that another
// save has since replaced is given up at once for the file now at the name. Once the lock is held on the
// file at the name, and before this save writes anything into it, the file is judged as it stands then;
// the judgement throws to let go of it. A write-ahead log is then put into the file and removed, which
// needs every other connection gone; SQLite does not wait for that, so the connection is given up and made
// again until the wait is over. A file kept with a log is held in SQLite's exclusive locking mode from its
// first look on, so that no other program writes into the log between the judgement and that.
//
// SQLite refuses a write through a connection whose file was replaced under its name, except into a file
// of no pages; so a program that waits for the lock of an empty file would write it once the save has let
// go, and put its journal beside the saved file. An empty file is therefore given a page of an empty
// database under the lock, which SQLite then keeps until the connection closes.
std::shared_ptr<SQLiteDatabase> TakeExclusiveLock(const QString& file, const FileAtName& found,
                                                  const LockDeadline& deadline,
                                                  const std::function<void()>& judge) {
    bool keepLockPastWrites = found.locks == SQLiteDatabase::FileLocks::None || found.empty;
    for (;;) {
        std::shared_ptr<SQLiteDatabase> db;
        try {
            db = SQLiteDatabase::OpenFile(file, false, found.locks);
        } catch (const DatabaseException&) {
            // Removed while this save waited: the name is free, as for a new file.
            if (Missing(file))
                return nullptr;
            throw;
        }
        // Another save put its file in place while this one waited: the lock is on a file that no longer
        // bears the name.
        const auto lockedAnotherFile = [&db, &deadline] {
            if (!db->HasMoved())
                return false;
            if (deadline.hasExpired())
                ThrowBusy();
            return true;
        };
        try {
            deadline.WaitOn(*db);
            // Leaving write-ahead mode is itself a write: only once the file is judged.
            if (found.writeAhead)
                db->ExecuteSQL(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            else if (keepLockPastWrites)
                KeepLockPastWrites(*db);
            db->ExecuteSQL(QStringLiteral("BEGIN EXCLUSIVE"));
            if (lockedAnotherFile())
                continue;
            judge();
            if (KeptWithWriteAheadLog(*db, file)) {
                db->ExecuteSQL(QStringLiteral("ROLLBACK"));
                KeepLockPastWrites(*db);
                db->ExecuteSQL(QStringLiteral("BEGIN EXCLUSIVE"));
                if (lockedAnotherFile())
                    continue;
            }
            if (db->FileSize() != 0)
                return db;
            if (keepLockPastWrites) {
                db->ExecuteSQL(QStringLiteral("PRAGMA user_version = 0"));
                db->ExecuteSQL(QStringLiteral("COMMIT"));
                return db;
            }
            // Emptied since it was looked at: locked again, in the mode that keeps the lock past a write.
            keepLockPastWrites = true;
            continue;
        } catch (const DatabaseException& e) {
            if (!IsBusy(e) || deadline.hasExpired())
                throw;
            if (db->HasMoved())
                continue;
        }
        db.reset();
        if (!deadline.Pause())
            ThrowBusy();
    }
}

// Makes sure that nothing beside the file of that name will be replayed over the file that replaces it.
// A database is held under SQLite's exclusive lock, after SQLite has put into it what a journal beside it
// holds; the connection is returned, to be kept until the file is replaced. The journals of a file that is
// gone (before the save, or while it waited for a lock) or is no database (a damaged one included: nothing
// of it can be read) belong to nothing that can still be read, and are removed, once no program has them in
// use. Anything but a file at a journal's name, and a journal this user may not remove, are refused before
// SQLite opens the file: those are no change of the file. The file is judged, where it is there, before
// anything is removed or written: once locked, or as it stands when it cannot be. DocumentInUseException
// when another program holds a lock on the file, or on a journal beside it, for longer than a save takes; on
// a file system without locks the file is settled without them.
std::shared_ptr<SQLiteDatabase> SettleJournals(const QFileInfo& target, const std::function<void()>& judge) {
    const QString file = target.filePath();
    // Looked at before SQLite opens the file, whatever stands at its name.
    RefuseJournalsThatAreNoFiles(DocumentUse::Save, file, file);
    const FileFound found(file);
    const LockDeadline deadline([&file] { RefuseJournalsThatAreNoFiles(DocumentUse::Save, file, file); });
    std::shared_ptr<SQLiteDatabase> db;
    bool fileGone = false;
    try {
        RefuseJournalsThisUserMayNotRemove(target, found, deadline);
        const FileAtName atName = KindOf(target);
        if (atName.kind == FileKind::Database)
            db = TakeExclusiveLock(file, atName, deadline, judge);
        else if (atName.kind == FileKind::NotADatabase)
            judge();
        fileGone = !db;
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
        // Damaged past SQLite's reading: as it stands.
        if (!Missing(file))
            judge();
    }
    if (fileGone)
        WaitForJournalsOfAFileGone(target, found, deadline);
    // What is left beside the file under the exclusive lock is no one's: SQLite found nothing in it to
    // replay. Nor is what is left beside a file removed while this save waited.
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
// folder is left to keep it as it does. The file holds the document by then, so an error here does not undo
// the save: answers what the user is to be told, or nothing.
QString SyncFolder(const QFileInfo& target) {
    const int fd =
        ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    // A folder that this user may write into but not read cannot be opened to be synced; the rename is the
    // file system's to keep, as is every other program's rename there.
    if (error == EACCES || error == EPERM)
        return {};
    if (fd >= 0) {
        error = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
    }
    if (error == 0 || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP)
        return {};
    return Quoted(target.fileName()) + QStringLiteral(" was saved, but the disk that holds the folder ") +
           FolderOf(target) +
           QStringLiteral(" reported an error while making sure that it is kept, so it may be lost if the "
                          "computer stops now. Save again, or choose ") +
           kSaveElsewhere;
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

void SetWriteFaultForTesting(std::function<void()> fault) {
    gWriteFault = std::move(fault);
}

void SetLetGoHookForTesting(std::function<void()> hook) {
    gLetGoHook = std::move(hook);
}

void SetTemporaryMadeHookForTesting(std::function<void(const QString&)> hook) {
    gTemporaryMadeHook = std::move(hook);
}

QString WriteDocumentToFile(const QString& document, const FileState* known) {
    SQLiteDatabase& source = DB();
    const QString file = WriteTarget(document);
    const QFileInfo target(file);
    CheckWritable(target);
    // Thrown past the connection that holds the file, so that it is let go before anyone is asked. It carries
    // the file as judged under the lock: looked up by name once let go, it could be another copy's save that
    // landed since, which Save Over It would then replace without a question.
    const auto judge = [&file, known] {
        if (!known)
            return;
        const FileState now = StateOf(file);
        if (!(now == *known))
            throw FileChangedOutsideException(now);
    };
    std::shared_ptr<SQLiteDatabase> settled;
    try {
        // Held until the file is replaced: no other program can write it, or a journal beside it, meanwhile.
        settled = SettleJournals(target, judge);
    } catch (const FileChangedOutsideException& e) {
        if (gLetGoHook)
            gLetGoHook();
        // A log with frames beside the file is put into it as the save's connection closes: the file then
        // stands as it does once let go.
        if (e.State().log.exists)
            throw FileChangedOutsideException(StateOf(file));
        throw;
    }
    // The image of the whole document goes into a temporary file in one write and one sync, and replaces
    // the document only once it is whole on the disk.
    SQLiteDatabase::Image image = source.Serialize();
    MarkRollbackJournal(image);
    LockedTemporary temporary(target);
    RemoveStaleTemporaries(target, settled.get(), temporary.Handle());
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
    // Read through the temporary's own handle: by the name, another copy's save that replaced this one's
    // meanwhile would be taken for it. After the rename, which moves the file's status-change time.
    DocumentWritten(document, WrittenState(StampOfOpenFile(temporary.Handle())));
    return SyncFolder(target);
}

namespace {

// The save, with a refusal told in its own words and another file error as "An error occurred. Error:
// ...": false. A save that stands is true, once what it has to tell is shown.
bool Export(const QString& file, const FileState* known) {
    if (file.isEmpty())
        return false;
    QString notice;
    try {
        // Gone before a message is shown.
        const WaitCursor wait;
        notice = WriteDocumentToFile(file, known);
    } catch (const FileChangedOutsideException&) {
        throw;
    } catch (const SaveRefusedException& e) {
        MsgBox(e.Message());
        return false;
    } catch (const IOException& e) {
        MsgBox(QStringLiteral("An error occurred. Error: ") + e.Message());
        return false;
    }
    if (!notice.isEmpty())
        MsgBox(notice);
    return true;
}

} // namespace

bool ExportDatabase(const QString& file) {
    return Export(file, nullptr);
}

bool ExportDatabaseOver(const QString& file, const FileState& known) {
    return Export(file, &known);
}

} // namespace Module_Database
