// What the preloaded system-call faults (tests/shim/SystemCallFaults.cpp) count, and the hook they run, for
// a test that runs with them.
#pragma once

#include <dlfcn.h>

namespace PreloadedFaults {

inline bool Preloaded() {
    return ::dlsym(RTLD_DEFAULT, "plenmoor_system_call_faults") != nullptr;
}

// The fsyncs of folders so far; -1 when the faults are not preloaded.
inline int FolderSyncs() {
    const auto count = reinterpret_cast<int (*)()>(::dlsym(RTLD_DEFAULT, "plenmoor_folder_syncs"));
    return count ? count() : -1;
}

// Runs the hook once, right after the next rename that succeeds; null takes a hook not yet run back. False
// when the faults are not preloaded.
inline bool AfterNextRename(void (*hook)()) {
    const auto set =
        reinterpret_cast<void (*)(void (*)())>(::dlsym(RTLD_DEFAULT, "plenmoor_after_next_rename"));
    if (set)
        set(hook);
    return set != nullptr;
}

} // namespace PreloadedFaults
