#include "core/document/LockWait.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace Module_Database {

using SQLiteFiles::kCompanionSuffixes;
using SQLiteFiles::kDatabaseLockBytes;
using SQLiteFiles::kPendingByte;
using SQLiteFiles::kSharedBytes;
using SQLiteFiles::kSharedFirstByte;

namespace {

std::function<void()> gLockWaitHook;
std::function<void(std::chrono::nanoseconds, std::chrono::nanoseconds)> gLockSleepHook;
// Run in the thread that makes the lock request, while a test may set it from another.
std::mutex gLockGrantedHookMutex;
std::function<void()> gLockGrantedHook;

void LockWaitBegins() {
    if (gLockWaitHook)
        gLockWaitHook();
}

void LockWaitSleeps(std::chrono::nanoseconds longest, std::chrono::nanoseconds left) {
    if (gLockSleepHook)
        gLockSleepHook(longest, left);
}

void LockGranted() {
    std::function<void()> hook;
    {
        const std::lock_guard lock(gLockGrantedHookMutex);
        hook = gLockGrantedHook;
    }
    if (hook)
        hook();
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

// The bytes of a lock held that a reader's own lock takes, in wanted: the shared range, or else the pending
// byte. A read lock there is granted once readers may come in again, and held for a moment, keeps out no
// more than a reader does: above all not the next write of the program waited for, whose reserved byte only
// writers ever take. False for a lock on the reserved byte alone (a writer not yet come to its commit): no
// lock request can wait for it without taking that byte.
bool ReadersPartOf(const struct flock& held, struct flock& wanted) {
    // A lock to the end of the file, however long it grows, has no length.
    const qint64 first = held.l_start;
    const qint64 end = held.l_len == 0 ? std::numeric_limits<qint64>::max() : first + held.l_len;
    const qint64 sharedFirst = std::max(first, kSharedFirstByte);
    const qint64 sharedEnd = std::min(end, kSharedFirstByte + kSharedBytes);
    wanted = {};
    wanted.l_whence = SEEK_SET;
    if (sharedFirst < sharedEnd) {
        wanted.l_start = sharedFirst;
        wanted.l_len = sharedEnd - sharedFirst;
        return true;
    }
    if (first <= kPendingByte && kPendingByte < end) {
        wanted.l_start = kPendingByte;
        wanted.l_len = 1;
        return true;
    }
    return false;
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
// that waits on it as soon as it is. It asks for a read lock on the bytes of that lock alone that a reader
// takes, and gives it back at once: so it waits for that writer only, never for readers, and never for this
// program's own locks beside them. A lock request through a handle of its own (an open file description's
// lock) takes no part in SQLite's locks, which are the process's: closing it lets go of none of them.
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
    // Waits for a read lock on those bytes to be granted, unless a lock asked for before is still waited
    // for. False where no lock request can wait.
    bool Ask(const struct flock& wanted) {
        std::unique_lock lock(mMutex);
        if (!mThread.joinable() && !mBroken) {
            mBroken = mLetGo < 0 || WakeSignal() == 0;
            if (!mBroken)
                mThread = std::thread(&ReleaseWaiter::Run, this);
        }
        if (mBroken)
            return false;
        if (!mRequesting) {
            mWanted = wanted;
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
                LockGranted();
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
        struct flock wanted {};
        const bool request = waiting || ((writer == Writer::Other || writer == Writer::Own) &&
                                         ReadersPartOf(held, wanted) && mWaiter->Ask(wanted));
        // Another program's lock wakes the wait when it goes, and the names when they change: the names are
        // looked at meanwhile only for changes that the system does not tell (on a network share). A lock
        // that no request waits for is looked at again after a pause.
        const auto waited = now - mSince;
        const auto untilTheDeadline = mDeadline.Left();
        const auto longest = std::min(
            request && writer == Writer::Other ? LookAfter(waited) : PauseAfter(waited), untilTheDeadline);
        LockWaitSleeps(longest, untilTheDeadline);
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
    const nanoseconds longest = std::min(PauseAfter(milliseconds(kLockWaitMilliseconds) - left), left);
    LockWaitSleeps(longest, left);
    std::this_thread::sleep_for(longest);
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
    // millisecond: another copy's save is soon over, and the file it leaves is taken as soon as it is in
    // place.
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

void SetLockSleepHookForTesting(
    std::function<void(std::chrono::nanoseconds longest, std::chrono::nanoseconds left)> hook) {
    gLockSleepHook = std::move(hook);
}

void SetLockGrantedHookForTesting(std::function<void()> hook) {
    const std::lock_guard lock(gLockGrantedHookMutex);
    gLockGrantedHook = std::move(hook);
}

} // namespace Module_Database
