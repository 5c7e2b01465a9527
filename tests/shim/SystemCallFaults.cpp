// Preloaded into a test program to make the file system answer as some do: no locks at all (an NFS home
// without its lock service), no flock (some FUSE mounts), or a failing fsync. Each call reads the
// environment, so that one test run can try one answer after another.
//   PLENMOOR_FAULT_LOCKS   ENOLCK or EOPNOTSUPP: flock fails with it, and so do fcntl's locks unless
//   PLENMOOR_FAULT_FLOCK_ONLY is set.
//   PLENMOOR_FAULT_FLOCK_ONCE   EINTR or EIO: the next flock fails with it, once.
//   PLENMOOR_FAULT_FSYNC   fsync fails with EIO on a file whose path holds this text.
//   PLENMOOR_FAULT_WRITE   write fails with ENOSPC (a full disk) on a file whose path holds this text.
//   PLENMOOR_FAULT_FOLDER_SYNC   EIO, EINVAL or EOPNOTSUPP: fsync of any folder fails with it.
// A test finds these with dlsym: plenmoor_folder_syncs() counts the fsyncs of folders so far, and
// plenmoor_after_next_rename(hook) runs the hook once, right after the next rename that succeeds.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int LockError() {
    const char* value = std::getenv("PLENMOOR_FAULT_LOCKS");
    if (!value || !*value)
        return 0;
    return std::strcmp(value, "EOPNOTSUPP") == 0 ? EOPNOTSUPP : ENOLCK;
}

bool IsLockCommand(int command) {
    return command == F_GETLK || command == F_SETLK || command == F_SETLKW || command == F_OFD_GETLK ||
           command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

int Fcntl(int fd, int command, void* argument) {
    const int error = LockError();
    if (error && IsLockCommand(command) && !std::getenv("PLENMOOR_FAULT_FLOCK_ONLY")) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fcntl, fd, command, argument));
}

bool PathHolds(int fd, const char* text) {
    char link[64];
    char path[PATH_MAX] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    return size > 0 && std::strstr(path, text) != nullptr;
}

// The fault the variable names is set for the file behind fd.
bool Faulted(const char* variable, int fd) {
    const char* text = std::getenv(variable);
    return text && *text && PathHolds(fd, text);
}

bool IsFolder(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

int FolderSyncError() {
    const char* value = std::getenv("PLENMOOR_FAULT_FOLDER_SYNC");
    if (!value || !*value)
        return 0;
    if (std::strcmp(value, "EINVAL") == 0)
        return EINVAL;
    return std::strcmp(value, "EOPNOTSUPP") == 0 ? EOPNOTSUPP : EIO;
}

std::atomic<int> gFolderSyncs{0};
std::atomic<void (*)()> gAfterNextRename{nullptr};

} // namespace

extern "C" {

// Tells a test that it runs with these answers in place.
int plenmoor_system_call_faults() {
    return 1;
}

int flock(int fd, int operation) {
    if (const char* once = std::getenv("PLENMOOR_FAULT_FLOCK_ONCE")) {
        const int error = std::strcmp(once, "EINTR") == 0 ? EINTR : EIO;
        ::unsetenv("PLENMOOR_FAULT_FLOCK_ONCE");
        errno = error;
        return -1;
    }
    if (const int error = LockError()) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return Fcntl(fd, command, argument);
}

// The same call under the name that 64-bit file offsets give it.
int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));

int plenmoor_folder_syncs() {
    return gFolderSyncs;
}

void plenmoor_after_next_rename(void (*hook)()) {
    gAfterNextRename = hook;
}

int fsync(int fd) {
    if (IsFolder(fd)) {
        ++gFolderSyncs;
        if (const int error = FolderSyncError()) {
            errno = error;
            return -1;
        }
    }
    if (Faulted("PLENMOOR_FAULT_FSYNC", fd)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

ssize_t write(int fd, const void* bytes, size_t size) {
    if (Faulted("PLENMOOR_FAULT_WRITE", fd)) {
        errno = ENOSPC;
        return -1;
    }
    return ::syscall(SYS_write, fd, bytes, size);
}

// Taken from the hook before it runs, so that a rename the hook makes itself runs no hook.
int rename(const char* from, const char* to) {
    const int renamed = static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
    if (renamed == 0) {
        if (void (*hook)() = gAfterNextRename.exchange(nullptr))
            hook();
    }
    return renamed;
}
}
