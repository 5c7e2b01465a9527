// The wait of an open or a save for another program's lock on a document file: how long it lasts, and how it
// waits in the system for the lock to be let go.
#pragma once

#include "core/document/Sqlite.h"

#include <QDeadlineTimer>
#include <chrono>
#include <functional>

namespace Module_Database {

// How long an open or a save waits for another program's lock before it gives up: as long as a save of this
// program can take on a slow disk or a network share, so that a second copy waits out the first one's save.
constexpr int kLockWaitMilliseconds = 5000;

// The wait of an open or a save for another program's lock: one deadline for the whole of it, however many
// connections it makes meanwhile. A connection that finds a lock taken waits in the system for it to be
// let go (a lock request of its own on SQLite's lock bytes, in a thread of its own, given back at once), so
// that it takes the lock as soon as it is free however long it waited, and costs next to nothing
// meanwhile. It hears from the system too when the file's name or a journal's name changes: a file put in
// the place of the one waited on, or a journal's name that came to bear something other than a file, ends
// the wait at once. Where no lock request can wait (the lock is this program's own, or that of another
// program's write not yet come to its commit, SQLite found a lock that the system does not show, or a file
// system gives no such requests), the wait pauses instead: every tenth of a millisecond at first, then the
// less often the longer that lasts.
class LockDeadline : private QDeadlineTimer {
public:
    // Runs before each try for the lock once the wait has begun, and throws the caller's refusal when a
    // journal's name bears something that SQLite would wait on, or fail on.
    using Look = std::function<void()>;
    explicit LockDeadline(Look lookBeforeEachTry = {})
        : QDeadlineTimer(kLockWaitMilliseconds), mLookBeforeEachTry(std::move(lookBeforeEachTry)) {}
    using QDeadlineTimer::hasExpired;

    // Sleeps until the next try, never past the deadline; false, at once, when the wait is over. The pause
    // varies a little, so that two saves that gave up together do not try again together.
    bool Pause() const;
    // The connection's statements wait likewise for a lock that SQLite finds taken. They stop waiting as
    // soon as the connection's file was replaced under its name: the lock they wait for is then on a file
    // that no longer bears the name.
    void WaitOn(SQLiteDatabase& db) const;

private:
    class Watch;
    // The pause after a wait that has lasted that long; and how long a lock request waits before the names
    // are looked at again. Each varies a little.
    static std::chrono::nanoseconds PauseAfter(std::chrono::nanoseconds waited);
    static std::chrono::nanoseconds LookAfter(std::chrono::nanoseconds waited);
    static std::chrono::nanoseconds Varied(std::chrono::nanoseconds length);
    std::chrono::nanoseconds Left() const { return std::chrono::nanoseconds(remainingTimeNSecs()); }
    void LookBeforeTry() const;

    Look mLookBeforeEachTry;
};

// Tests only: runs each time an open or a save begins to wait for another program's lock, in the thread
// that waits.
void SetLockWaitHookForTesting(std::function<void()> hook);
// Tests only: runs each time that wait sleeps, or waits in the system, in the thread that waits: with the
// longest it is to last, and what the deadline leaves of the whole wait.
void SetLockSleepHookForTesting(
    std::function<void(std::chrono::nanoseconds longest, std::chrono::nanoseconds left)> hook);
// Tests only: runs each time a lock request that waits for another program's lock is granted, in the
// thread that made it, while it holds the lock: before it gives it back.
void SetLockGrantedHookForTesting(std::function<void()> hook);

} // namespace Module_Database
