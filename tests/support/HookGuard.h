// Global hooks that tests replace (clock, dialogs, report opener, checker factory) are put back by a guard,
// so that a failing test never leaves its hook behind for the next one.
#pragma once

#include "core/base/Clock.h"
#include "core/report/UnhandledError.h"
#include "core/update/UpdateCheckerHook.h"

#include <QDateTime>
#include <functional>
#include <utility>

// Runs the restoring call when it goes out of scope.
class HookGuard {
public:
    explicit HookGuard(std::function<void()> restore) : mRestore(std::move(restore)) {}
    ~HookGuard() {
        if (mRestore)
            mRestore();
    }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

private:
    std::function<void()> mRestore;
};

// Fixes "now" for the guard's lifetime; the real clock comes back after.
class ClockGuard : public HookGuard {
public:
    explicit ClockGuard(const QDateTime& now) : HookGuard([] { Clock::SetNow(QDateTime()); }) {
        Clock::SetNow(now);
    }
};

// Installs a report window opener for the guard's lifetime.
class ReportOpenerGuard : public HookGuard {
public:
    explicit ReportOpenerGuard(UnhandledError::ReportWindowOpener opener)
        : HookGuard([] { UnhandledError::SetReportWindowOpener(nullptr); }) {
        UnhandledError::SetReportWindowOpener(std::move(opener));
    }
};

// Installs an update checker factory for the guard's lifetime.
class CheckerFactoryGuard : public HookGuard {
public:
    explicit CheckerFactoryGuard(Vesk::CheckerFactory factory)
        : HookGuard([] { Vesk::SetCheckerFactory(nullptr); }) {
        Vesk::SetCheckerFactory(std::move(factory));
    }
};
