/*
 * Runs a second SQLite connection in a forked child and drives it over two close-on-exec pipes.
 * Commands go down one pipe as a letter, a length-prefixed path and length-prefixed SQL. Single
 * answer bytes come back on the other. The constructor reads the child's startup byte. Run,
 * RunOnceLookedAt and Close each send one frame, and Answer reads one byte under the hang limit.
 * The destructor closes the command pipe so the child's loop ends.
 */
#include "ForkedProgram.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Far longer than any save waits: only a program that was never looked at takes that long.
constexpr int kHangMilliseconds = 20000;

// Loops over short writes. An error or a zero-byte write returns false.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// A zero read means the other end closed its pipe, so the child's command loop ends when the
// parent closes its end.
bool ReadAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// A native-endian 32-bit length, then that many bytes. Both ends come from one fork, so the byte
// order matches. For example, "/tmp/a" goes as 6 and then six bytes, and a size of 0 reads nothing
// more.
bool ReadText(int fd, std::string& text) {
    quint32 size = 0;
    if (!ReadAll(fd, &size, sizeof size))
        return false;
    text.assign(size, '\0');
    return size == 0 || ReadAll(fd, text.data(), size);
}

// In the child: a command is a letter, a path to watch (or none) and statements; each is answered by a byte,
// '1' when it was done. 'r' runs, 'c' closes the file; a watched path is answered once when it is watched.
[[noreturn]] void Serve(const QByteArray& file, uid_t user, int commands, int answers) {
    sqlite3* db = nullptr;
    // With uid_t(-1) the child keeps this process's ids. Otherwise it drops the extra groups and
    // takes the group with the user's number before setuid, because after setuid a non-root
    // process can no longer change its groups.
    const bool started =
        (user == uid_t(-1) || (::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0)) &&
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // The first answer is the startup byte that the constructor's Answer reads.
    WriteAll(answers, started ? "1" : "0", 1);
    char command = 0;
    std::string path;
    std::string sql;
    // The loop ends when startup failed or when the parent closes the command pipe.
    while (started && ReadAll(commands, &command, 1) && ReadText(commands, path) && ReadText(commands, sql)) {
        if (!path.empty()) {
            const int watch = ::inotify_init1(IN_CLOEXEC);
            // The watch byte is sent before blocking, so the parent knows the watch is in place.
            // The read then waits for a close without writing and retries on EINTR. If the watch
            // could not be set, the command runs at once.
            const bool watching =
                watch >= 0 && ::inotify_add_watch(watch, path.c_str(), IN_CLOSE_NOWRITE) >= 0;
            WriteAll(answers, watching ? "1" : "0", 1);
            char event[sizeof(inotify_event) + 4096];
            while (watching && ::read(watch, event, sizeof event) < 0 && errno == EINTR) {
            }
            ::close(watch);
        }
        bool done = true;
        // After 'c' the handle is null, and the final sqlite3_close(nullptr) does nothing.
        if (command == 'c') {
            done = sqlite3_close(db) == SQLITE_OK;
            db = nullptr;
        } else {
            done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        // The second answer byte reports whether the command succeeded.
        WriteAll(answers, done ? "1" : "0", 1);
    }
    // _exit skips the exit handlers and destructors the child inherited from the parent through
    // fork.
    sqlite3_close(db);
    ::_exit(0);
}

} // namespace

ForkedProgram::ForkedProgram(const QString& file, uid_t user) {
    int commands[2];
    int answers[2];
    // On a pipe failure mChild stays -1 and mStarted stays false, so every later call returns
    // false.
    if (::pipe2(commands, O_CLOEXEC) != 0)
        return;
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return;
    }
    const QByteArray native = QFile::encodeName(file);
    mChild = ::fork();
    // The child closes the ends it does not use, so it sees end of file when the parent closes its
    // command end.
    if (mChild == 0) {
        ::close(commands[1]);
        ::close(answers[0]);
        Serve(native, user, commands[0], answers[1]);
    }
    ::close(commands[0]);
    ::close(answers[1]);
    mCommands = commands[1];
    mAnswers = answers[0];
    // A failed fork returns -1 and leaves mStarted false. Otherwise the startup byte decides it.
    mStarted = mChild > 0 && Answer();
}

ForkedProgram::~ForkedProgram() {
    if (mCommands >= 0)
        ::close(mCommands);
    // Closing mCommands above makes the child close the file and exit, which hangs up the answer
    // pipe and wakes the poll. A child still blocked on its watch instead times out and is killed.
    if (mChild > 0) {
        // A child that waits for a look that never comes is killed.
        pollfd ended{mAnswers, POLLIN, 0};
        if (::poll(&ended, 1, kHangMilliseconds) <= 0)
            ::kill(mChild, SIGKILL);
        ::waitpid(mChild, nullptr, 0);
    }
    if (mAnswers >= 0)
        ::close(mAnswers);
}

bool ForkedProgram::Send(char command, const QString& path, const QByteArray& sql) {
    const QByteArray watched = QFile::encodeName(path);
    const quint32 pathSize = quint32(watched.size());
    const quint32 sqlSize = quint32(sql.size());
    // Nothing is sent unless the child started.
    return mStarted && WriteAll(mCommands, &command, 1) && WriteAll(mCommands, &pathSize, sizeof pathSize) &&
           WriteAll(mCommands, watched.constData(), pathSize) &&
           WriteAll(mCommands, &sqlSize, sizeof sqlSize) && WriteAll(mCommands, sql.constData(), sqlSize);
}

bool ForkedProgram::Run(const QByteArray& sql) {
    return Send('r', {}, sql) && Answer();
}

bool ForkedProgram::RunOnceLookedAt(const QString& path, const QByteArray& sql) {
    // An empty statement means close. This Answer reads only the watch byte, and the result byte
    // is left for the caller's later Answer.
    return Send(sql.isEmpty() ? 'c' : 'r', path, sql) && Answer();
}

bool ForkedProgram::Answer() {
    pollfd ready{mAnswers, POLLIN, 0};
    char answer = '0';
    // A timeout, end of file or a '0' all give false.
    return ::poll(&ready, 1, kHangMilliseconds) == 1 && ::read(mAnswers, &answer, 1) == 1 && answer == '1';
}

void ForkedProgram::Close() {
    if (Send('c', {}, {}))
        Answer();
}

// SIGKILL gives SQLite no chance to close. mChild -1 stops the destructor from waiting again, and
// mStarted false makes Send refuse.
void ForkedProgram::Killed() {
    if (mChild <= 0)
        return;
    ::kill(mChild, SIGKILL);
    ::waitpid(mChild, nullptr, 0);
    mChild = -1;
    mStarted = false;
}
