// The rule check and the validation walk on the large generated term.
#include "TermFixtures.h"
#include "core/model/DailyRoster.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/rules/RosterValidation.h"

#include <benchmark/benchmark.h>

namespace {

// A Monday in the middle of the term, and the five-day night block that starts on it.
constexpr int kMiddleMonday = 91;
constexpr qint64 kNightA = 9;

// Frees the shift on the block days so that a check can walk the whole block and its rest days.
void FreeBlock(const QDate& blockStart, const Roster::Shift& shift, int days) {
    auto roster = Roster::CurrentTermDailyRoster();
    for (int k = 0; k < days; ++k) {
        const QDate day = blockStart.addDays(k);
        if (const auto holder = roster->ShiftAssignment(day, shift))
            holder->ClearAllocations(day);
    }
}

// A registrar whose whole-block check is accepted: the longest path through the check.
std::shared_ptr<Roster::Registrar> AcceptedRegistrar(const QDate& day, const Roster::Shift& shift) {
    for (const auto& registrar : Roster::Registrars()) {
        if (registrar->CanAcceptShift(day, shift, true, true))
            return registrar;
    }
    return nullptr;
}

void BM_CanAcceptShiftWholeBlock(benchmark::State& state) {
    const auto info = TermFixtures::BuildLargeTermDocument();
    TermFixtures::LoadTerm(info.termID);
    const QDate day = info.firstDay.addDays(kMiddleMonday);
    const Roster::Shift shift(kNightA);
    FreeBlock(day, shift, 5);
    const auto registrar = AcceptedRegistrar(day, shift);
    if (!registrar) {
        state.SkipWithError("nobody can take the block");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(registrar->CanAcceptShift(day, shift, true, true));
}
BENCHMARK(BM_CanAcceptShiftWholeBlock)->Unit(benchmark::kMicrosecond);

// What hover highlighting asks: every registrar of the term, for one day's block.
void BM_CanAcceptShiftEveryRegistrar(benchmark::State& state) {
    const auto info = TermFixtures::BuildLargeTermDocument();
    TermFixtures::LoadTerm(info.termID);
    const QDate day = info.firstDay.addDays(kMiddleMonday + 2);
    const Roster::Shift shift(kNightA);
    FreeBlock(info.firstDay.addDays(kMiddleMonday), shift, 5);
    for (auto _ : state) {
        int accepted = 0;
        for (const auto& registrar : Roster::Registrars())
            accepted += registrar->CanAcceptShift(day, shift, true, true) ? 1 : 0;
        benchmark::DoNotOptimize(accepted);
    }
}
BENCHMARK(BM_CanAcceptShiftEveryRegistrar)->Unit(benchmark::kMicrosecond);

void BM_ValidateRoster(benchmark::State& state) {
    const auto info = TermFixtures::BuildLargeTermDocument();
    TermFixtures::LoadTerm(info.termID);
    for (auto _ : state) {
        const Roster::ValidationReport report = Roster::ValidateRoster();
        state.counters["lines"] = static_cast<double>(report.Lines.size());
        state.counters["records"] = static_cast<double>(report.Records.size());
    }
}
BENCHMARK(BM_ValidateRoster)->Unit(benchmark::kMillisecond);

} // namespace
