// Switches a control's change-event flag off for one silent assignment and back on however it ends.
#pragma once

class SilentFlagGuard {
public:
    explicit SilentFlagGuard(bool& flag) : mFlag(flag) { mFlag = false; }
    ~SilentFlagGuard() { mFlag = true; }
    SilentFlagGuard(const SilentFlagGuard&) = delete;
    SilentFlagGuard& operator=(const SilentFlagGuard&) = delete;

private:
    bool& mFlag;
};
