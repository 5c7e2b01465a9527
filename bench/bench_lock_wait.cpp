// A save, and an open, while another program (a process of its own) holds SQLite's exclusive lock on the
// document for longer than either waits for it: what the whole wait costs this program, beside the same
// save or open of the free file. "CPU" is the thread that saves or opens, alone; "looks" are the times it
// fell asleep (voluntary context switches), nearly all of them pauses between two looks at the lock:
//   build/bench/plenmoor_bench --benchmark_filter='WhileLocked'
// And a save, and an open, that set out just after the other program took the lock, which it holds for
// 200 ms or a second: "late_ms" is how long after it let go the save renamed its file into place, or the
// open ended; the _p10/_p50/_p90 counters are the spread over the rounds:
//   build/bench/plenmoor_bench --benchmark_filter='AfterHold'
#include "Documents.h"
#include "ScriptedDialogs.h"
#include "SecondCopy.h"
#include "Spread.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <vector>

namespace {

struct ThreadUsage {
    double cpuMilliseconds = 0;
    double sleeps = 0;
};

ThreadUsage UsageNow() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto milliseconds = [](const timeval& time) {
        return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
    };
    return {milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime), double(usage.ru_nvcsw)};
}

// Each round, with the lock held by the other program or not: the save refused after the whole wait, or
// the open that fails after it; or the save or open of the free file.
void WhileLocked(benchmark::State& state, bool (*action)(const QString&), bool held) {
    ScriptedDialogsGuard dialogs;
    const BenchDocuments::SavedDocument saved(BenchDocuments::BuildSmall);
    SecondCopy::Copy other("small", saved.path);
    if (!other.Ready()) {
        state.SkipWithError("the other program did not start");
        return;
    }
    ThreadUsage spent;
    for (auto _ : state) {
        if (held) {
            state.PauseTiming();
            if (!other.HoldLock()) {
                state.SkipWithError("the other program cannot lock the document");
                return;
            }
            state.ResumeTiming();
        }
        const ThreadUsage before = UsageNow();
        const bool done = action(saved.path);
        const ThreadUsage after = UsageNow();
        spent.cpuMilliseconds += after.cpuMilliseconds - before.cpuMilliseconds;
        spent.sleeps += after.sleeps - before.sleeps;
        if (held) {
            state.PauseTiming();
            other.LetGo();
            state.ResumeTiming();
        }
        if (done == held) {
            state.SkipWithError(held ? "the document was taken from under the lock" : "the free file failed");
            return;
        }
        dialogs->Clear();
    }
    state.counters["cpu_ms"] = benchmark::Counter(spent.cpuMilliseconds, benchmark::Counter::kAvgIterations);
    state.counters["looks"] = benchmark::Counter(spent.sleeps, benchmark::Counter::kAvgIterations);
}

void BM_SaveWhileLocked(benchmark::State& state, bool held) {
    WhileLocked(state, Module_Database::ExportDatabase, held);
}
void BM_OpenWhileLocked(benchmark::State& state, bool held) {
    WhileLocked(state, Module_Database::OpenMainDatabase, held);
}

// A wait lasts five seconds: three of them, and the free file as often as a benchmark runs.
BENCHMARK_CAPTURE(BM_SaveWhileLocked, free, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveWhileLocked, held, true)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenWhileLocked, free, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenWhileLocked, held, true)->Iterations(3)->Unit(benchmark::kMillisecond);

// Each round the other program takes the lock and lets go after the hold, while the save or the open waits
// for it from the moment it held it.
void AfterHold(benchmark::State& state, bool save) {
    ScriptedDialogsGuard dialogs;
    const BenchDocuments::SavedDocument saved(BenchDocuments::BuildSmall);
    SecondCopy::Copy other("small", saved.path);
    if (!other.Ready()) {
        state.SkipWithError("the other program did not start");
        return;
    }
    const qint64 hold = state.range(0) * 1'000'000;
    const SecondCopy::RenameMoments renamed;
    std::vector<double> late;
    for (auto _ : state) {
        if (!other.HoldLock(hold)) {
            state.SkipWithError("the other program cannot lock the document");
            break;
        }
        const bool done = save ? Module_Database::ExportDatabase(saved.path)
                               : Module_Database::OpenMainDatabase(saved.path);
        const qint64 end = SecondCopy::Now();
        const SecondCopy::Span held = other.Finished();
        if (!done || !held.ok) {
            state.SkipWithError("the save or the open failed");
            break;
        }
        late.push_back(double((save ? renamed.Last() : end) - held.end) / 1e6);
        dialogs->Clear();
    }
    Spread::Report(state, "late", late);
}

void BM_SaveAfterHold(benchmark::State& state) {
    AfterHold(state, true);
}
void BM_OpenAfterHold(benchmark::State& state) {
    AfterHold(state, false);
}
BENCHMARK(BM_SaveAfterHold)->Arg(200)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAfterHold)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAfterHold)->Arg(200)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAfterHold)->Arg(1000)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
