// Two copies of the program and one document, each in a process of its own. Both save it at the same
// instant: the copy that waits for the other's lock should end one lone save after the other, and
// "late_ms" is how much later it ends than that; "rename_late_ms" is the same of their renames, against a
// lone save's time from its start to its rename, and "within_5ms" the share of rounds whose renames came
// no more than 5 ms later than that. Or one copy opens the document just after the other's save
// took its lock: "after_ms" is how long after that save ended the open ends. Or one copy saves again and
// again while the other saves 20 times: "waited_through" is how many of the other's saves one of the 20
// waited through (renamed between its start and its rename). "Time" is until both ended;
// "CPU" is this copy's alone. The _p10/_p50/_p90 counters are the spread over the rounds of one
// repetition, the aggregates over the repetitions:
//   build/bench/plenmoor_bench --benchmark_filter='TwoSavesAtOnce|OpenDuringSave|SavesBesideALoop'
#include "Documents.h"
#include "ScriptedDialogs.h"
#include "SecondCopy.h"
#include "Spread.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

using SecondCopy::Now;
using SecondCopy::Span;
using Spread::Mean;
using Spread::Percentile;

// Time for the copy to read its command and fall asleep before the moment both set out.
constexpr qint64 kLead = 20'000'000;

double Milliseconds(qint64 nanoseconds) {
    return double(nanoseconds) / 1e6;
}

void Fail(benchmark::State& state, ScriptedDialogsGuard& dialogs, const char* what) {
    // Kept past the benchmark, which may hold on to the text rather than copy it.
    static std::string message;
    const QString shown = dialogs->Texts().join(QLatin1Char(' '));
    message = shown.isEmpty() ? std::string(what) : std::string(what) + ": " + shown.toStdString();
    state.SkipWithError(message.c_str());
}

// Each round: one lone save, by this copy and the other in turn, to know what a save takes; then both
// save together.
void BM_TwoSavesAtOnce(benchmark::State& state, const char* document) {
    ScriptedDialogsGuard dialogs;
    const BenchDocuments::SavedDocument saved(BenchDocuments::ByName(document));
    SecondCopy::Copy copy(document, saved.path);
    if (!copy.Ready()) {
        state.SkipWithError("the second copy did not start");
        return;
    }
    const SecondCopy::RenameMoments renamed;
    std::vector<double> lone, loneToRename, gaps, renameGaps, earlier, later, skews;
    int copyLater = 0;
    for (auto _ : state) {
        if (lone.size() % 2 == 0) {
            const qint64 start = Now();
            if (!Module_Database::ExportDatabase(saved.path))
                return Fail(state, dialogs, "lone save failed");
            lone.push_back(Milliseconds(Now() - start));
            loneToRename.push_back(Milliseconds(renamed.Last() - start));
        } else {
            copy.Save(Now() + kLead);
            const Span alone = copy.Finished();
            if (!alone.ok)
                return Fail(state, dialogs, "the second copy's lone save failed");
            lone.push_back(Milliseconds(alone.end - alone.start));
            loneToRename.push_back(Milliseconds(alone.rename - alone.start));
        }

        const qint64 moment = Now() + kLead;
        copy.Save(moment);
        SecondCopy::WaitUntil(moment);
        const qint64 start = Now();
        const bool ok = Module_Database::ExportDatabase(saved.path);
        const qint64 end = Now();
        const Span other = copy.Finished();
        if (!ok || !other.ok)
            return Fail(state, dialogs, "a save of the two failed");
        const qint64 first = std::min(end, other.end);
        const qint64 last = std::max(end, other.end);
        state.SetIterationTime(double(last - moment) / 1e9);
        gaps.push_back(Milliseconds(last - first));
        renameGaps.push_back(
            Milliseconds(std::max(renamed.Last(), other.rename) - std::min(renamed.Last(), other.rename)));
        earlier.push_back(Milliseconds(first - moment));
        later.push_back(Milliseconds(last - moment));
        skews.push_back(Milliseconds(std::max(start, other.start) - std::min(start, other.start)) * 1000);
        copyLater += other.end > end;
    }
    // Judged against the lone save's median, as a lone save now and then stalls on the disk.
    const double loneSave = Percentile(lone, 0.5);
    std::vector<double> late;
    for (double gap : gaps)
        late.push_back(gap - loneSave);
    Spread::Report(state, "late", late);
    state.counters["lone_ms"] = loneSave;
    const double loneRename = Percentile(loneToRename, 0.5);
    std::vector<double> renameLate;
    for (double gap : renameGaps)
        renameLate.push_back(gap - loneRename);
    Spread::Report(state, "rename_late", renameLate);
    state.counters["within_5ms"] = Spread::ShareAtMost(renameLate, 5);
    state.counters["earlier_ms"] = Mean(earlier);
    state.counters["later_ms"] = Mean(later);
    // How far apart the two set out, in microseconds, and how often the other copy was the one that waited.
    state.counters["skew_us"] = Mean(skews);
    state.counters["skew_p90_us"] = Percentile(skews, 0.9);
    state.counters["copy_later"] = double(copyLater) / double(gaps.size());
}
// Thirty rounds, five times over, each timed by hand; only the aggregates are shown.
void Rounds(benchmark::internal::Benchmark* benchmark) {
    benchmark->Iterations(30)->Repetitions(5)->DisplayAggregatesOnly(true)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_TwoSavesAtOnce, small, "small")->Apply(Rounds);
BENCHMARK_CAPTURE(BM_TwoSavesAtOnce, five_megabytes, "five-megabytes")->Apply(Rounds);
BENCHMARK_CAPTURE(BM_TwoSavesAtOnce, twenty_megabytes, "twenty-megabytes")->Apply(Rounds);

// The other copy saves again and again, at once after each of its saves, while this one saves 20 times in
// a row. A fair wait takes turns: each of the 20 waits through about one of the other's saves.
void BM_SavesBesideALoop(benchmark::State& state, const char* document) {
    constexpr int kSaves = 20;
    ScriptedDialogsGuard dialogs;
    const BenchDocuments::SavedDocument saved(BenchDocuments::ByName(document));
    SecondCopy::Copy copy(document, saved.path);
    if (!copy.Ready()) {
        state.SkipWithError("the second copy did not start");
        return;
    }
    const SecondCopy::RenameMoments renamed;
    std::vector<double> through, durations;
    for (auto _ : state) {
        copy.SaveInALoop();
        // The loop's first save under way.
        SecondCopy::WaitUntil(Now() + kLead);
        const qint64 began = Now();
        std::vector<std::pair<qint64, qint64>> mine;
        for (int save = 0; save < kSaves; ++save) {
            const qint64 start = Now();
            if (!Module_Database::ExportDatabase(saved.path))
                return Fail(state, dialogs, "a save beside the loop failed");
            mine.emplace_back(start, renamed.Last());
            durations.push_back(Milliseconds(Now() - start));
        }
        const qint64 ended = Now();
        const std::vector<Span> theirs = copy.StopLoop();
        if (theirs.empty() || !theirs.back().ok)
            return Fail(state, dialogs, "the loop's saves failed");
        for (const auto& [start, rename] : mine)
            through.push_back(double(std::count_if(theirs.begin(), theirs.end(), [&](const Span& other) {
                return other.rename > start && other.rename < rename;
            })));
        state.SetIterationTime(double(ended - began) / 1e9);
    }
    state.counters["waited_through"] = Mean(through);
    state.counters["waited_through_p90"] = Percentile(through, 0.9);
    state.counters["waited_through_max"] = *std::max_element(through.begin(), through.end());
    Spread::Report(state, "save", durations);
}
BENCHMARK_CAPTURE(BM_SavesBesideALoop, five_megabytes, "five-megabytes")
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Each round: one lone open by the other copy, then the open that sets out as soon as this copy's save
// holds its lock.
void BM_OpenDuringSave(benchmark::State& state, const char* document) {
    ScriptedDialogsGuard dialogs;
    const BenchDocuments::SavedDocument saved(BenchDocuments::ByName(document));
    SecondCopy::Copy copy(document, saved.path);
    if (!copy.Ready()) {
        state.SkipWithError("the second copy did not start");
        return;
    }
    std::vector<double> lone, after, saves, lockSeen;
    for (auto _ : state) {
        copy.Open(Now() + kLead);
        const Span alone = copy.Finished();
        if (!alone.ok)
            return Fail(state, dialogs, "the second copy's lone open failed");
        lone.push_back(Milliseconds(alone.end - alone.start));

        if (!copy.OpenOnceLocked())
            return Fail(state, dialogs, "the second copy cannot watch the document");
        const qint64 start = Now();
        const bool ok = Module_Database::ExportDatabase(saved.path);
        const qint64 end = Now();
        const Span open = copy.Finished();
        if (!ok || !open.ok)
            return Fail(state, dialogs, "the save or the open failed");
        state.SetIterationTime(double(std::max(end, open.end) - start) / 1e9);
        after.push_back(Milliseconds(open.end - end));
        saves.push_back(Milliseconds(end - start));
        lockSeen.push_back(Milliseconds(open.start - start));
    }
    Spread::Report(state, "after", after);
    state.counters["open_ms"] = Percentile(lone, 0.5);
    state.counters["save_ms"] = Mean(saves);
    // When the open set out, from the start of the save.
    state.counters["lock_seen_ms"] = Mean(lockSeen);
}
BENCHMARK_CAPTURE(BM_OpenDuringSave, five_megabytes, "five-megabytes")->Apply(Rounds);
BENCHMARK_CAPTURE(BM_OpenDuringSave, small, "small")->Apply(Rounds);

} // namespace
