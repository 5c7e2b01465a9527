// A second copy of the benchmark program in a process of its own (SQLite's locks are per process): it holds
// the same document and saves or opens the file, or holds its lock, when told, at a moment agreed on the
// monotonic clock, which all processes of the machine share.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <sched.h>
#include <sys/types.h>
#include <vector>

namespace SecondCopy {

// Nanoseconds on the monotonic clock.
qint64 Now();

// The moment this process's last save renamed its file into place, told while this lives.
class RenameMoments {
public:
    RenameMoments();
    ~RenameMoments();
    RenameMoments(const RenameMoments&) = delete;
    RenameMoments& operator=(const RenameMoments&) = delete;
    qint64 Last() const { return mLast; }

private:
    qint64 mLast = 0;
};
// Sleeps until shortly before the moment and spins the rest, so that two processes leave within
// microseconds of each other.
void WaitUntil(qint64 moment);

// True in the process that a Copy started: main serves its commands instead of running the benchmarks.
bool Requested();
int Serve();

// When the copy began and ended what it was told to do; for a save, when it renamed its file into place.
struct Span {
    qint64 start = 0;
    qint64 end = 0;
    bool ok = false;
    qint64 rename = 0;
};

// The benchmark's side: starts the copy with the document of that name (BenchDocuments::ByName) bound to
// nothing, and ends it when destroyed. Meanwhile this process runs on the processor it was on, and the copy
// on the others.
class Copy {
public:
    Copy(const QByteArray& document, const QString& file);
    ~Copy();
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    // False when the copy could not be started or could not build its document.
    bool Ready() const { return mReady; }

    // The copy saves the document over the file at the moment; Finished tells when.
    void Save(qint64 moment);
    // The copy opens the file at the moment.
    void Open(qint64 moment);
    // The copy watches the file and opens it as soon as another process holds SQLite's exclusive lock on
    // it; answers once it watches. Finished's start is when it saw the lock.
    bool OpenOnceLocked();
    // The copy holds SQLite's exclusive lock on the file, as another program's write does, until it is told
    // to let go, or for that long when it is given; answers once it holds it. Finished's end is when it
    // let go.
    bool HoldLock(qint64 nanoseconds = 0);
    bool LetGo();
    // The copy saves the document over the file again and again, at once after each save, until it is
    // told to stop; then answers its saves.
    void SaveInALoop();
    std::vector<Span> StopLoop();
    Span Finished();

private:
    void Send(const char* command, qint64 moment);

    pid_t mPid = -1;
    FILE* mCommands = nullptr;
    FILE* mAnswers = nullptr;
    bool mReady = false;
    // The processors this process may run on before the copy started, given back when it ends.
    cpu_set_t mAffinity{};
    bool mAffinityKnown = false;
};

} // namespace SecondCopy
