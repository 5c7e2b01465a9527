#include "core/document/DocumentFile.h"

#include "core/base/Global.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace Module_Database {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// SQLite writes these bytes at the start of a rollback journal only once the journal is on the disk, just
// before it writes the database file itself; a journal without them is not played back.
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// A write-ahead log: a header, then frames of a header and a page each. A frame counts only while it
// carries the salts of the log's header, which SQLite renews whenever it begins the log again; it plays
// frames back from the first on, so a log whose first frame is not whole, or is older than its header,
// holds nothing.
constexpr int kLogHeader = 32;
constexpr int kFrameHeader = 24;
constexpr quint32 kLogMagic = 0x377f0682; // the lowest bit tells the byte order of the checksums
constexpr int kLogPageSize = 8;
constexpr int kLogSalts = 16;
constexpr int kFrameSalts = 8;

bool LogHoldsAFrame(const unsigned char* bytes, off_t size) {
    const quint32 pageSize = qFromBigEndian<quint32>(bytes + kLogPageSize);
    const bool header = (qFromBigEndian<quint32>(bytes) | 1) == (kLogMagic | 1) && pageSize >= 512 &&
                        pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    return header && size >= kLogHeader + kFrameHeader + off_t(pageSize) &&
           std::memcmp(bytes + kLogSalts, bytes + kLogHeader + kFrameSalts, 8) == 0;
}

// Whether SQLite would put what the journal holds into the database, from the first bytes that tell it. Read
// through a handle that follows no link and does not wait: what bears the name was a file when it was looked
// at, but need not be one now.
bool HoldsChanges(const QString& path, const char* suffix) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return errno != ENOENT;
    const bool rollback = suffix == kRollbackJournalSuffix;
    unsigned char bytes[kLogHeader + kFrameHeader] = {};
    const ssize_t wanted = rollback ? ssize_t(sizeof kJournalMagic) : ssize_t(sizeof bytes);
    struct stat status {};
    bool holds = true;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const ssize_t read = ::pread(fd, bytes, std::size_t(wanted), 0);
        if (read >= 0)
            holds = read == wanted && (rollback ? std::memcmp(bytes, kJournalMagic, sizeof kJournalMagic) == 0
                                                : LogHoldsAFrame(bytes, status.st_size));
    }
    ::close(fd);
    return holds;
}

// SQLite's locks on a database file: the pending and the reserved byte and the shared range after them, where
// it holds them whatever the size of the file.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kDatabaseLockBytes = 2 + 510;
// On the log's index: a byte for each lock of the log, then the one that every connection to it holds while
// it has the log open.
constexpr off_t kIndexLockBytes = 120;
constexpr off_t kIndexLocks = 8 + 1;

// True when anyone, this process included, holds a lock on those bytes. An open file description's probe
// sees this process's own locks as well; the older probe, where the system has no other, those of others.
bool LockedAt(int fd, off_t start, off_t length) {
    for (const int probe : {F_OFD_GETLK, F_GETLK}) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        if (::fcntl(fd, probe, &lock) == 0)
            return lock.l_type != F_UNLCK;
    }
    return false;
}

bool IndexHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = LockedAt(fd, kIndexLockBytes, kIndexLocks);
    ::close(fd);
    return held;
}

QString KindInWords(mode_t mode) {
    return S_ISFIFO(mode)   ? QStringLiteral("a named pipe")
           : S_ISDIR(mode)  ? QStringLiteral("a folder")
           : S_ISSOCK(mode) ? QStringLiteral("a socket")
           : S_ISREG(mode)  ? QStringLiteral("another file")
                            : QStringLiteral("a device");
}

// A journal that is a file, in words for the user.
QString FileInWords(const JournalAtName& journal) {
    if (journal.suffix == kLogIndexSuffix)
        return QStringLiteral("the index of a write-ahead log");
    const QString kind = journal.suffix == kRollbackJournalSuffix ? QStringLiteral("journal")
                                                                  : QStringLiteral("write-ahead log");
    if (journal.holdsChanges)
        return QStringLiteral("a ") + kind;
    return QFileInfo(journal.path).size() == 0
               ? QStringLiteral("an empty ") + kind
               : QStringLiteral("a ") + kind + QStringLiteral(" that holds no changes");
}

// What bears the name, looked at without being opened.
JournalAtName LookAt(const QString& file, const char* suffix) {
    JournalAtName journal;
    journal.suffix = suffix;
    journal.path = file + QLatin1String(suffix);
    const QByteArray native = QFile::encodeName(journal.path);
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0)
        return journal;
    journal.owner = named.st_uid;
    if (S_ISREG(named.st_mode)) {
        journal.kind = JournalAtName::Kind::File;
        return journal;
    }
    journal.kind = JournalAtName::Kind::NotAFile;
    journal.holdsChanges = suffix != kLogIndexSuffix;
    if (!S_ISLNK(named.st_mode)) {
        journal.what = KindInWords(named.st_mode);
        // SQLite opens a rollback journal there to tell whether it is to be played back, and that open waits
        // for a pipe's writer; it opens a log in a way that does not wait, and opens no link.
        journal.waitsForEver = S_ISFIFO(named.st_mode) && suffix == kRollbackJournalSuffix;
        return journal;
    }
    struct stat status {};
    if (::stat(native.constData(), &status) == 0)
        journal.what = QStringLiteral("a link to ") + KindInWords(status.st_mode);
    else if (errno == ENOENT)
        journal.what = QStringLiteral("a link that names nothing");
    else if (errno == ELOOP)
        journal.what = QStringLiteral("a link loop");
    else
        journal.what = QStringLiteral("a link that cannot be followed");
    return journal;
}

FileStamp StampFrom(const struct stat& status) {
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

} // namespace

bool FileStamp::operator==(const FileStamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified) && SameTime(statusChanged, other.statusChanged);
}

FileStamp StampOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? StampFrom(status) : FileStamp{};
}

FileStamp StampOfOpenFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? StampFrom(status) : FileStamp{};
}

QString WriteTarget(const QString& file) {
    const QFileInfo info(file);
    if (!info.isSymLink())
        return file;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

QString QuotedFolderOf(const QString& file) {
    return Module_Global::Quoted(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

FileFound::FileFound(const QString& path)
    : mFd(::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC)) {}

FileFound::~FileFound() {
    if (mFd >= 0)
        ::close(mFd);
}

bool FileFound::Held() const {
    if (mFd < 0)
        return false;
    char reopen[32];
    std::snprintf(reopen, sizeof reopen, "/proc/self/fd/%d", mFd);
    const int fd = ::open(reopen, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool held = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                      LockedAt(fd, kPendingByte, kDatabaseLockBytes);
    ::close(fd);
    return held;
}

std::array<JournalAtName, 3> JournalsAt(const QString& file) {
    std::array<JournalAtName, 3> journals;
    for (std::size_t i = 0; i < journals.size(); ++i) {
        journals[i] = LookAt(file, kCompanionSuffixes[i]);
        JournalAtName& journal = journals[i];
        if (journal.kind != JournalAtName::Kind::File)
            continue;
        if (journal.suffix != kLogIndexSuffix)
            journal.holdsChanges = HoldsChanges(journal.path, journal.suffix);
        journal.what = FileInWords(journal);
    }
    return journals;
}

std::array<JournalAtName, 3> JournalsAt(const QString& file, const FileFound& database) {
    std::array<JournalAtName, 3> journals = JournalsAt(file);
    if (std::none_of(journals.begin(), journals.end(),
                     [](const JournalAtName& j) { return j.kind == JournalAtName::Kind::File; }))
        return journals;
    // Both are looked at, whatever the first answers.
    const bool index = IndexHeld(file + QLatin1String(kLogIndexSuffix));
    const bool held = database.Held();
    for (JournalAtName& journal : journals)
        journal.inUse = journal.kind == JournalAtName::Kind::File && (index || held);
    return journals;
}

std::optional<JournalNotAFile> JournalThatIsNoFile(const QString& file) {
    for (const char* suffix : kCompanionSuffixes) {
        JournalAtName journal = LookAt(file, suffix);
        if (journal.kind == JournalAtName::Kind::NotAFile)
            return journal;
    }
    return std::nullopt;
}

void RefuseJournalsThatAreNoFiles(DocumentUse use, const QString& shown, const QString& file) {
    const auto found = JournalThatIsNoFile(file);
    if (!found)
        return;
    using Module_Global::Quoted;
    const QString journal = Quoted(QFileInfo(found->path).fileName());
    const QString keptFor = found->suffix == kLogIndexSuffix
                                ? QStringLiteral("the index of the document's journal")
                                : QStringLiteral("the document's journal");
    if (use == DocumentUse::Open)
        throw OpenRefusedException(
            Quoted(QFileInfo(shown).fileName()) + QStringLiteral(" cannot be opened: the folder ") +
                QuotedFolderOf(file) + QStringLiteral(" holds ") + journal + QStringLiteral(", which is ") +
                found->what + QStringLiteral(" and not a file. That name is kept for ") + keptFor +
                QStringLiteral(", ") +
                (found->waitsForEver ? QStringLiteral("so opening the document would wait on it for ever")
                                     : QStringLiteral("and nothing else may bear it")) +
                QStringLiteral(". Remove ") + journal + QStringLiteral(" and open the document again."),
            EEXIST);
    throw SaveRefusedException(
        QStringLiteral("The folder ") + QuotedFolderOf(file) + QStringLiteral(" holds ") + journal +
            QStringLiteral(", which is ") + found->what + QStringLiteral(" and not a file, so ") +
            Quoted(QFileInfo(shown).fileName()) +
            QStringLiteral(" cannot be saved there: that name is kept for ") + keptFor +
            QStringLiteral(", and ") +
            (found->waitsForEver ? QStringLiteral("the save would wait on it for ever")
                                 : QStringLiteral("nothing else may bear it")) +
            QStringLiteral(". Remove it and save again, or choose ") + QLatin1String(kSaveElsewhereInWords),
        EEXIST);
}

bool FileState::operator==(const FileState& other) const {
    return file == other.file && log == other.log && journal == other.journal;
}

FileState StateOf(const QString& file) {
    FileState state{StampOf(file), {}, false};
    for (const JournalAtName& journal : JournalsAt(file)) {
        if (!journal.holdsChanges)
            continue;
        if (journal.suffix == kWriteAheadLogSuffix)
            state.log = StampOf(journal.path);
        else if (journal.suffix == kRollbackJournalSuffix)
            state.journal = true;
    }
    return state;
}

FileState WrittenState(const FileStamp& written) {
    return {written, {}, false};
}

bool NoLockService(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL;
}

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

namespace {

std::function<void()> gLockWaitHook;

void LockWaitBegins() {
    if (gLockWaitHook)
        gLockWaitHook();
}

// Who holds a write lock on SQLite's lock bytes, as a lock request of this program's own handle sees it.
enum class Writer {
    Unknown, // the file system cannot tell
    None,    // no one: SQLite found a lock that the lock bytes do not show, or one let go since
    Other,   // another program
    Own,     // this program, through SQLite's own locks (which any connection of it shares)
};

// Answers the first write lock found, in held; own is this process.
Writer WriterOfLockBytes(int fd, pid_t own, struct flock& held) {
    held = {};
    held.l_type = F_RDLCK;
    held.l_whence = SEEK_SET;
    held.l_start = kPendingByte;
    held.l_len = kDatabaseLockBytes;
    if (::fcntl(fd, F_OFD_GETLK, &held) != 0)
        return Writer::Unknown;
    if (held.l_type == F_UNLCK)
        return Writer::None;
    return held.l_pid == own ? Writer::Own : Writer::Other;
}

// The signal that ends a lock request that waits, sent to the thread that makes it; its handler does
// nothing, so that the request returns. 0 when the program has another use for it.
int WakeSignal() {
    static const int number = [] {
        const int candidate = SIGRTMIN + 3;
        struct sigaction current {};
        if (::sigaction(candidate, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            return 0;
        struct sigaction wake {};
        wake.sa_handler = [](int) {};
        sigemptyset(&wake.sa_mask);
        // Without SA_RESTART: the request is to end, not to begin again.
        wake.sa_flags = 0;
        return ::sigaction(candidate, &wake, nullptr) == 0 ? candidate : 0;
    }();
    return number;
}

timespec TimespecOf(std::chrono::nanoseconds length) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
    return {time_t(seconds.count()), long((length - seconds).count())};
}

// A thread that waits in the system for a lock on SQLite's lock bytes to be let go, and tells the thread
// that waits on it as soon as it is. It asks for a read lock on the bytes of that lock alone, and gives it
// back at once: so it waits for that writer only, never for readers, and never for this program's own
// locks beside them. A lock request through a handle of its own (an open file description's lock) takes
// no part in SQLite's locks, which are the process's: closing it lets go of none of them.
class ReleaseWaiter {
public:
    explicit ReleaseWaiter(int fd) : mFd(fd), mLetGo(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~ReleaseWaiter() {
        using namespace std::chrono_literals;
        if (mThread.joinable()) {
            std::unique_lock lock(mMutex);
            mStop = true;
            mChanged.notify_all();
            // The request is ended by the wake signal; a signal that came just before it began is sent
            // again.
            while (!mEnded) {
                if (mRequesting)
                    ::pthread_kill(mThread.native_handle(), WakeSignal());
                mChanged.wait_for(lock, 1ms);
            }
            lock.unlock();
            mThread.join();
        }
        if (mLetGo >= 0)
            ::close(mLetGo);
    }
    ReleaseWaiter(const ReleaseWaiter&) = delete;
    ReleaseWaiter& operator=(const ReleaseWaiter&) = delete;

    // True while a lock asked for is waited for: no one let go of it, or another took it over.
    bool Waiting() {
        const std::lock_guard lock(mMutex);
        return mRequesting;
    }
    // Waits for the lock that held describes, unless a lock asked for before is still waited for. False
    // where no lock request can wait.
    bool Ask(const struct flock& held) {
        std::unique_lock lock(mMutex);
        if (!mThread.joinable() && !mBroken) {
            mBroken = mLetGo < 0 || WakeSignal() == 0;
            if (!mBroken)
                mThread = std::thread(&ReleaseWaiter::Run, this);
        }
        if (mBroken)
            return false;
        if (!mRequesting) {
            mWanted = held;
            mAsked = true;
            mChanged.notify_all();
        }
        return true;
    }
    // Readable once a lock asked for was let go, until Taken.
    int LetGo() const { return mLetGo; }
    void Taken() const {
        eventfd_t count = 0;
        ::eventfd_read(mLetGo, &count);
    }

private:
    void Run() {
        sigset_t others;
        sigfillset(&others);
        sigdelset(&others, WakeSignal());
        ::pthread_sigmask(SIG_SETMASK, &others, nullptr);
        std::unique_lock lock(mMutex);
        while (true) {
            mChanged.wait(lock, [this] { return mStop || mAsked; });
            if (mStop)
                break;
            struct flock request = mWanted;
            request.l_type = F_RDLCK;
            request.l_pid = 0;
            mAsked = false;
            mRequesting = true;
            lock.unlock();
            const int answer = ::fcntl(mFd, F_OFD_SETLKW, &request);
            const int error = answer == 0 ? 0 : errno;
            if (answer == 0) {
                request.l_type = F_UNLCK;
                ::fcntl(mFd, F_OFD_SETLK, &request);
                ::eventfd_write(mLetGo, 1);
            }
            lock.lock();
            mRequesting = false;
            // A file system that cannot wait for a lock: pauses from now on.
            mBroken = error != 0 && error != EINTR;
            if (mBroken)
                break;
        }
        mEnded = true;
        mChanged.notify_all();
    }

    const int mFd;
    const int mLetGo;
    std::mutex mMutex;
    std::condition_variable mChanged;
    struct flock mWanted {};
    bool mAsked = false;
    bool mRequesting = false;
    bool mBroken = false;
    bool mStop = false;
    bool mEnded = false;
    std::thread mThread;
};

// The system's watch of names (inotify) that the waits of one thread share, kept while the thread or a
// wait uses it: closing one waits until the system has let go of all its watches, which takes
// milliseconds. -1 where the system gives none.
std::shared_ptr<const int> NameWatchOfThisThread() {
    thread_local const std::shared_ptr<const int> watch(new int(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
                                                        [](const int* fd) {
                                                            if (*fd >= 0)
                                                                ::close(*fd);
                                                            delete fd;
                                                        });
    return watch;
}

// The names in the folder of a file that bear on a wait for its lock: its own, which another file may come
// to bear, and its journals', where something that is no file may appear. Watched through the system, so
// that the wait hears of them at once; where it cannot, they are looked at between pauses.
class WatchedNames {
public:
    explicit WatchedNames(const QString& file)
        : mWatch(NameWatchOfThisThread()), mName(QFile::encodeName(QFileInfo(file).fileName())) {
        constexpr uint32_t kChanges =
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
        if (*mWatch < 0)
            return;
        Changed();
        mFolder = ::inotify_add_watch(*mWatch, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                                      kChanges);
    }
    ~WatchedNames() {
        if (mFolder >= 0)
            ::inotify_rm_watch(*mWatch, mFolder);
    }
    WatchedNames(const WatchedNames&) = delete;
    WatchedNames& operator=(const WatchedNames&) = delete;

    // -1 where the names cannot be watched.
    int Handle() const { return mFolder >= 0 ? *mWatch : -1; }
    // True when one of the names changed since the last call; changes of other names are passed over.
    bool Changed() const {
        alignas(inotify_event) char buffer[4096];
        bool changed = false;
        ssize_t length = 0;
        while ((length = ::read(*mWatch, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events were lost: any of them may have been one of the names.
                changed = changed || (event->mask & IN_Q_OVERFLOW) != 0 ||
                          (mFolder >= 0 && event->wd == mFolder && (event->len == 0 || Ours(event->name)));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return changed;
    }

private:
    bool Ours(const char* name) const {
        if (std::strncmp(name, mName.constData(), std::size_t(mName.size())) != 0)
            return false;
        const char* rest = name + mName.size();
        return *rest == '\0' ||
               std::any_of(std::begin(kCompanionSuffixes), std::end(kCompanionSuffixes),
                           [rest](const char* suffix) { return std::strcmp(rest, suffix) == 0; });
    }

    const std::shared_ptr<const int> mWatch;
    const QByteArray mName;
    int mFolder = -1;
};

} // namespace

// The wait of one connection, which its busy handler keeps. Its handle of the file takes part in no lock
// for longer than a lock request, and is closed only after the connection: closing any handle of a file
// lets go of the locks that the process holds on it, SQLite's among them.
class LockDeadline::Watch {
public:
    Watch(const LockDeadline& deadline, SQLiteDatabase& db) : mDeadline(deadline), mDb(db) {}
    ~Watch() {
        mWaiter.reset();
        if (mFd >= 0)
            ::close(mFd);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // True when SQLite is to try again.
    bool LookAgain() {
        LockWaitBegins();
        // A file replaced before the first wait is no longer the document; the wait watches for that from
        // then on.
        if (!mDeadline.hasExpired() && (mFd >= 0 || !mDb.HasMoved()))
            Wait();
        mDeadline.LookBeforeTry();
        return !mDeadline.hasExpired() && !mDb.HasMoved();
    }

private:
    void Wait() {
        using namespace std::chrono;
        struct flock held {};
        // A lock still waited for is still held: the system is asked again only once it was let go.
        const bool waiting = mWaiter && mWaiter->Waiting();
        const Writer writer = waiting  ? mWriter
                              : Open() ? WriterOfLockBytes(mFd, mPid, held)
                                       : Writer::Unknown;
        const auto now = steady_clock::now();
        if (writer != mWriter || mSince == steady_clock::time_point()) {
            mWriter = writer;
            mSince = now;
            // A lock let go since SQLite found it is tried again at once.
            if (writer == Writer::None)
                return;
        }
        // Another program's lock wakes the wait when it goes, and the names when they change: the names are
        // looked at meanwhile only for changes that the system does not tell (on a network share).
        const auto waited = now - mSince;
        const auto longest =
            std::min(writer == Writer::Other ? LookAfter(waited) : PauseAfter(waited), mDeadline.Left());
        const bool request =
            waiting || ((writer == Writer::Other || writer == Writer::Own) && mWaiter->Ask(held));
        const pollfd each[] = {{request ? mWaiter->LetGo() : -1, POLLIN, 0},
                               {mNames ? mNames->Handle() : -1, POLLIN, 0}};
        pollfd ready[2] = {each[0], each[1]};
        const auto until = now + longest;
        for (auto left = longest; left > nanoseconds::zero(); left = until - steady_clock::now()) {
            const timespec timeout = TimespecOf(left);
            if (::ppoll(ready, 2, &timeout, nullptr) <= 0)
                continue;
            if (ready[0].revents != 0) {
                mWaiter->Taken();
                return;
            }
            if (ready[1].revents != 0 && mNames->Changed())
                return;
            std::copy(std::begin(each), std::end(each), ready);
        }
    }

    // The handle of the connection's file, made at the first wait, and what watches its names.
    bool Open() {
        if (mFd >= 0)
            return true;
        const char* name = sqlite3_db_filename(mDb.Handle(), "main");
        if (!name || !*name)
            return false;
        mFd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (mFd < 0)
            return false;
        mWaiter = std::make_unique<ReleaseWaiter>(mFd);
        mNames = std::make_unique<WatchedNames>(QFile::decodeName(name));
        return true;
    }

    const LockDeadline mDeadline;
    SQLiteDatabase& mDb;
    const pid_t mPid = ::getpid();
    int mFd = -1;
    std::unique_ptr<ReleaseWaiter> mWaiter;
    std::unique_ptr<WatchedNames> mNames;
    Writer mWriter = Writer::Unknown;
    std::chrono::steady_clock::time_point mSince;
};

bool LockDeadline::Pause() const {
    using namespace std::chrono;
    LockWaitBegins();
    const nanoseconds left = Left();
    if (left <= nanoseconds::zero())
        return false;
    std::this_thread::sleep_for(std::min(PauseAfter(milliseconds(kLockWaitMilliseconds) - left), left));
    LookBeforeTry();
    return true;
}

void LockDeadline::WaitOn(SQLiteDatabase& db) const {
    db.SetBusyHandler([watch = std::make_shared<Watch>(*this, db)] { return watch->LookAgain(); });
}

void LockDeadline::LookBeforeTry() const {
    if (mLookBeforeEachTry)
        mLookBeforeEachTry();
}

std::chrono::nanoseconds LockDeadline::PauseAfter(std::chrono::nanoseconds waited) {
    using namespace std::chrono;
    using namespace std::chrono_literals;
    // A save of this program takes some milliseconds, a few tens on a slow disk.
    constexpr auto kQuickPause = 100us;
    constexpr auto kQuickWait = 15ms;
    // Past that, about an eighth of the time waited beyond it, and at most about a tenth of a second.
    constexpr auto kLongestPause = 100ms;
    return Varied(std::clamp<nanoseconds>((waited - kQuickWait) / 8, kQuickPause, kLongestPause));
}

std::chrono::nanoseconds LockDeadline::LookAfter(std::chrono::nanoseconds waited) {
    using namespace std::chrono_literals;
    // Where the system does not tell (a network share), a file put in the place of the one waited on is
    // taken within about a quarter of the time waited, and within about a quarter of a second in a long
    // wait; each look costs some system calls and a wake-up. At first they come every tenth of a
    // millisecond: another copy's save is soon over, and a thread that slept longer was measured to take
    // the file it leaves later.
    constexpr auto kQuickestLook = 100us;
    constexpr auto kLongestLook = 250ms;
    return Varied(std::clamp<std::chrono::nanoseconds>(waited / 4, kQuickestLook, kLongestLook));
}

std::chrono::nanoseconds LockDeadline::Varied(std::chrono::nanoseconds length) {
    const qint64 middle = length.count();
    return std::chrono::nanoseconds(QRandomGenerator::global()->bounded(middle * 3 / 4, middle * 5 / 4 + 1));
}

void SetLockWaitHookForTesting(std::function<void()> hook) {
    gLockWaitHook = std::move(hook);
}

bool IsBusy(const DatabaseException& e) {
    return e.ErrorNumber() == SQLITE_BUSY || e.ErrorNumber() == SQLITE_LOCKED;
}

} // namespace Module_Database
