// The Roster model on a large generated term: loading, one assignment write, the totals, a full walk.
#include "TermFixtures.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <benchmark/benchmark.h>

namespace {

void Describe(benchmark::State& state, const TermFixtures::LargeTermInfo& info) {
    state.counters["days"] = info.days;
    state.counters["registrars"] = info.registrars;
    state.counters["shifts"] = info.shifts;
    state.counters["leaveRows"] = info.leaveRows;
    state.counters["assignedSlots"] = info.assignedSlots;
}

// Parse the three texts and construct every registrar with its leave and "OFF" days.
void BM_LoadLargeTerm(benchmark::State& state) {
    const auto info = TermFixtures::BuildLargeTermDocument();
    for (auto _ : state) {
        Roster::SetCurrentTermID(info.termID);
        Roster::LoadCurrentTerm();
    }
    Describe(state, info);
}
BENCHMARK(BM_LoadLargeTerm)->Unit(benchmark::kMillisecond);

// One ShiftAssignment: record the holder, serialise the whole daily roster and UPDATE the term's row.
void BM_ShiftAssignmentWrite(benchmark::State& state) {
    const auto info = TermFixtures::BuildLargeTermDocument();
    TermFixtures::LoadTerm(info.termID);
    auto& roster = *Roster::CurrentTermDailyRoster();
    const Roster::Shift shift(9);
    const QDate day = info.firstDay.addDays(91);
    const auto registrar = Roster::Reg(QStringLiteral("index"), 7);
    bool assign = true;
    for (auto _ : state) {
        roster.SetShiftAssignment(day, shift, assign ? registrar.get() : nullptr);
        assign = !assign;
    }
    state.counters["textBytes"] = static_cast<double>(roster.ToJSON().toUtf8().size());
    Describe(state, info);
}
BENCHMARK(BM_ShiftAssignmentWrite)->Unit(benchmark::kMicrosecond);

// The statistics of the grid frame: TotalAllocations of every registrar for every term shift.
void BM_TotalAllocationsAll(benchmark::State& state) {
    const auto info = TermFixtures::BuildLargeTermDocument();
    TermFixtures::LoadTerm(info.termID);
    double sum = 0;
    for (auto _ : state) {
        for (const Variant& entry : Roster::CurrentTermShifts()) {
            const Roster::Shift shift(
                entry.DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue());
            for (const auto& registrar : Roster::Registrars())
                sum += registrar->TotalAllocations(shift);
        }
    }
    benchmark::DoNotOptimize(sum);
    Describe(state, info);
}
BENCHMARK(BM_TotalAllocationsAll)->Unit(benchmark::kMillisecond);

// A walk over every slot of the term as the validation makes it: the slot's shift, whether it runs, its
// holder and the holder's leave.
void BM_WalkEverySlot(benchmark::State& state) {
    const auto info = TermFixtures::BuildLargeTermDocument();
    TermFixtures::LoadTerm(info.termID);
    int held = 0;
    for (auto _ : state) {
        for (const auto& entry : *Roster::CurrentTermDailyRoster()) {
            const Roster::DailyRosterEntry day(entry);
            const QDate date = day.DateTimeValue();
            for (const Roster::ShiftAllocation& slot : day.ShiftAllocations) {
                if (!slot.Shift().IsActiveOnDate(date))
                    continue;
                if (const auto holder = slot.AllocatedReg())
                    held += holder->OnLeave(date) ? 0 : 1;
            }
        }
    }
    benchmark::DoNotOptimize(held);
    Describe(state, info);
}
BENCHMARK(BM_WalkEverySlot)->Unit(benchmark::kMillisecond);

} // namespace
