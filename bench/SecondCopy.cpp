#include "SecondCopy.h"

#include "Documents.h"
#include "ScriptedDialogs.h"
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"
#include "core/document/Sqlite.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace SecondCopy {

namespace {

const char kDocumentVariable[] = "PLENMOOR_BENCH_SECOND_COPY";
const char kFileVariable[] = "PLENMOOR_BENCH_SECOND_COPY_FILE";

// Sleeping is exact to some tens of microseconds on a quiet machine and to a millisecond or more on a busy
// one; the last stretch is spun.
constexpr qint64 kSpinNanoseconds = 2'000'000;
// A watch that sees no lock for this long has missed the save.
constexpr qint64 kWatchNanoseconds = 10'000'000'000;

// SQLite's lock bytes, fixed by its file format: an exclusive lock is a write lock on the shared range,
// which a read lock of another process conflicts with and no reader's lock does.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;

bool ExclusivelyLocked(int fd) {
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kSharedFirst;
    probe.l_len = kSharedSize;
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Waits for the lock and opens the file; the span starts when the lock was seen.
Span OpenOnceLocked(const QString& file, FILE* answers) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    std::fprintf(answers, "%s\n", fd < 0 ? "failed" : "watching");
    std::fflush(answers);
    if (fd < 0)
        return {};
    const qint64 deadline = Now() + kWatchNanoseconds;
    bool locked = false;
    while (!(locked = ExclusivelyLocked(fd)) && Now() < deadline) {
    }
    const qint64 seen = Now();
    // Closed before SQLite opens the file: closing any handle of a file lets go of the process's locks on it.
    ::close(fd);
    if (!locked)
        return {seen, seen, false};
    const bool opened = Module_Database::OpenMainDatabase(file);
    return {seen, Now(), opened};
}

// Holds the lock until the next command, or for that long; the span is how long it held it.
Span HoldLock(const QString& file, qint64 nanoseconds, FILE* answers) {
    std::shared_ptr<SQLiteDatabase> db;
    try {
        db = SQLiteDatabase::OpenFile(file, false);
        db->ExecuteSQL(QStringLiteral("BEGIN EXCLUSIVE"));
    } catch (const DatabaseException&) {
        db.reset();
    }
    std::fprintf(answers, "%s\n", db ? "holding" : "failed");
    std::fflush(answers);
    const qint64 start = Now();
    char line[32];
    if (nanoseconds > 0)
        WaitUntil(start + nanoseconds);
    else if (!std::fgets(line, sizeof line, stdin))
        db.reset();
    const bool held = db != nullptr;
    const qint64 end = Now();
    // Closing the connection lets go of the lock; the transaction wrote nothing.
    db.reset();
    return {start, end, held};
}

Span Timed(qint64 moment, bool (*action)(const QString&), const QString& file, const RenameMoments& renames) {
    WaitUntil(moment);
    const qint64 start = Now();
    const bool ok = action(file);
    return {start, Now(), ok, renames.Last()};
}

// Saves until a line comes in, and answers each save.
void SaveInALoop(const QString& file, FILE* answers, const RenameMoments& renames) {
    std::vector<Span> saves;
    pollfd command{STDIN_FILENO, POLLIN, 0};
    while (::poll(&command, 1, 0) == 0) {
        const Span save = Timed(0, Module_Database::ExportDatabase, file, renames);
        saves.push_back(save);
        if (!save.ok)
            break;
    }
    // The line that stopped the loop.
    char line[32];
    if (!std::fgets(line, sizeof line, stdin))
        saves.clear();
    std::fprintf(answers, "%zu\n", saves.size());
    for (const Span& save : saves)
        std::fprintf(answers, "%lld %lld %d %lld\n", static_cast<long long>(save.start),
                     static_cast<long long>(save.end), save.ok ? 1 : 0, static_cast<long long>(save.rename));
}

} // namespace

qint64 Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

RenameMoments::RenameMoments() {
    Module_Database::SetWriteFaultForTesting([this] { mLast = Now(); });
}

RenameMoments::~RenameMoments() {
    Module_Database::SetWriteFaultForTesting({});
}

void WaitUntil(qint64 moment) {
    const qint64 wake = moment - kSpinNanoseconds;
    const timespec until{time_t(wake / 1'000'000'000), long(wake % 1'000'000'000)};
    while (Now() < wake && ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    while (Now() < moment) {
    }
}

bool Requested() {
    return qEnvironmentVariableIsSet(kDocumentVariable);
}

int Serve() {
    // Whatever a library prints goes to the error stream; the answers have the output to themselves.
    FILE* answers = ::fdopen(::dup(STDOUT_FILENO), "w");
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    if (!answers)
        return 1;
    // A refused save or open is answered as failed instead of waiting on a message box.
    ScriptedDialogsGuard dialogs;
    const auto build = BenchDocuments::ByName(qgetenv(kDocumentVariable));
    const QString file = qEnvironmentVariable(kFileVariable);
    if (!build || file.isEmpty()) {
        std::fprintf(answers, "failed\n");
        return 1;
    }
    build();
    const RenameMoments renames;
    std::fprintf(answers, "ready\n");
    std::fflush(answers);
    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        char command[32] = {};
        long long moment = 0;
        if (std::sscanf(line, "%31s %lld", command, &moment) < 1)
            break;
        Span span;
        if (std::strcmp(command, "save") == 0)
            span = Timed(moment, Module_Database::ExportDatabase, file, renames);
        else if (std::strcmp(command, "open") == 0)
            span = Timed(moment, Module_Database::OpenMainDatabase, file, renames);
        else if (std::strcmp(command, "watch") == 0)
            span = OpenOnceLocked(file, answers);
        else if (std::strcmp(command, "hold") == 0)
            span = HoldLock(file, moment, answers);
        else if (std::strcmp(command, "loop") == 0) {
            SaveInALoop(file, answers, renames);
            std::fflush(answers);
            continue;
        }
        for (const auto& shown : dialogs->shown())
            std::fprintf(stderr, "second copy: %s\n", qPrintable(shown.message));
        dialogs->Clear();
        std::fprintf(answers, "%lld %lld %d %lld\n", static_cast<long long>(span.start),
                     static_cast<long long>(span.end), span.ok ? 1 : 0, static_cast<long long>(span.rename));
        std::fflush(answers);
    }
    std::fclose(answers);
    return 0;
}

Copy::Copy(const QByteArray& document, const QString& file)
    : mAffinityKnown(::sched_getaffinity(0, sizeof mAffinity, &mAffinity) == 0) {
    int commands[2] = {-1, -1};
    int answers[2] = {-1, -1};
    if (::pipe2(commands, O_CLOEXEC) != 0)
        return;
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return;
    }
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    variables.push_back(std::string(kDocumentVariable) + '=' + document.toStdString());
    variables.push_back(std::string(kFileVariable) + '=' + QFile::encodeName(file).toStdString());
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char name[] = "plenmoor_bench";
    char* argv[] = {name, nullptr};

    // Two processes woken together on one processor take turns on it for about half a millisecond before
    // one of them is moved; copies that users start run side by side, so each keeps processors of its own.
    // The copy inherits the others.
    cpu_set_t others = mAffinity;
    const int processor = ::sched_getcpu();
    const bool apart =
        mAffinityKnown && processor >= 0 && CPU_COUNT(&mAffinity) > 1 && CPU_ISSET(processor, &mAffinity);
    if (apart) {
        CPU_CLR(processor, &others);
        ::sched_setaffinity(0, sizeof others, &others);
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, commands[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
    const int spawned = ::posix_spawn(&mPid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (apart) {
        cpu_set_t own;
        CPU_ZERO(&own);
        CPU_SET(processor, &own);
        ::sched_setaffinity(0, sizeof own, &own);
    }
    ::close(commands[0]);
    ::close(answers[1]);
    if (spawned != 0) {
        mPid = -1;
        ::close(commands[1]);
        ::close(answers[0]);
        return;
    }
    // A copy that dies must fail the benchmark, not end it.
    std::signal(SIGPIPE, SIG_IGN);
    mCommands = ::fdopen(commands[1], "w");
    mAnswers = ::fdopen(answers[0], "r");
    char line[32] = {};
    mReady =
        mCommands && mAnswers && std::fgets(line, sizeof line, mAnswers) && std::strcmp(line, "ready\n") == 0;
}

Copy::~Copy() {
    if (mAffinityKnown)
        ::sched_setaffinity(0, sizeof mAffinity, &mAffinity);
    // The copy ends when its commands end.
    if (mCommands)
        std::fclose(mCommands);
    if (mAnswers)
        std::fclose(mAnswers);
    if (mPid > 0) {
        int status = 0;
        while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void Copy::Send(const char* command, qint64 moment) {
    std::fprintf(mCommands, "%s %lld\n", command, static_cast<long long>(moment));
    std::fflush(mCommands);
}

void Copy::Save(qint64 moment) {
    Send("save", moment);
}

void Copy::Open(qint64 moment) {
    Send("open", moment);
}

bool Copy::OpenOnceLocked() {
    Send("watch", 0);
    char line[32] = {};
    return std::fgets(line, sizeof line, mAnswers) && std::strcmp(line, "watching\n") == 0;
}

bool Copy::HoldLock(qint64 nanoseconds) {
    Send("hold", nanoseconds);
    char line[32] = {};
    return std::fgets(line, sizeof line, mAnswers) && std::strcmp(line, "holding\n") == 0;
}

bool Copy::LetGo() {
    Send("release", 0);
    return Finished().ok;
}

Span Copy::Finished() {
    char line[96] = {};
    long long start = 0;
    long long end = 0;
    int ok = 0;
    long long rename = 0;
    if (!std::fgets(line, sizeof line, mAnswers) ||
        std::sscanf(line, "%lld %lld %d %lld", &start, &end, &ok, &rename) != 4)
        return {};
    return {start, end, ok == 1, rename};
}

void Copy::SaveInALoop() {
    Send("loop", 0);
}

std::vector<Span> Copy::StopLoop() {
    Send("stop", 0);
    char line[32] = {};
    std::size_t count = 0;
    if (!std::fgets(line, sizeof line, mAnswers) || std::sscanf(line, "%zu", &count) != 1)
        return {};
    std::vector<Span> saves;
    for (std::size_t i = 0; i < count; ++i)
        saves.push_back(Finished());
    return saves;
}

} // namespace SecondCopy
