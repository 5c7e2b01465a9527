// The Registrars page on a large document: the registrar list as the page opens, and one registrar's
// leave list as the user selects a registrar.
#include "Fixtures.h"
#include "core/document/Database.h"
#include "core/model/ReferenceData.h"
#include "ui/controls/EditableListBox.h"
#include "ui/pages/registrars/cc_Registrars.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRegistrars = 2000;
constexpr int kLeaveRows = 10000;

// 2,000 registrars over the five levels and both transitions, each with five leave rows (the rows of one
// registrar scattered through the table, as years of entry leave them).
void BuildLargeDocument() {
    Fixtures::NewDocument();
    Fixtures::Exec(
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO Registrars (LastName, FirstName, ShortName, Level, Transition, Notes) "
                        "SELECT 'Surname' || ((i * 7919) % %1), 'Given' || i, 'R' || i, i % 5 + 1, "
                        "CASE WHEN i % 3 = 0 THEN 'mid' ELSE 'start' END, "
                        "CASE WHEN i % 4 = 0 THEN 'Part time' ELSE NULL END FROM n")
             .arg(kRegistrars),
         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                        "INSERT INTO Leave (Reg_fID, Type, StartSQLDate, EndSQLDate) "
                        "SELECT i % %2 + 1, 'Annual Leave', date('2026-01-01', '+' || (i % 300) || ' days'), "
                        "date('2026-01-01', '+' || (i % 300 + i % 9) || ' days') FROM n")
             .arg(kLeaveRows)
             .arg(kRegistrars)});
    Roster::DropLeaveTypeDict();
}

// What the user waits for when the page opens: the page with its controls and the filled registrar list.
void BM_RegistrarListFill(benchmark::State& state) {
    BuildLargeDocument();
    int rows = 0;
    for (auto _ : state) {
        cc_Registrars page;
        rows = page.lb_Registrars()->RowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["registrars"] = rows;
    state.counters["leaveRows"] = kLeaveRows;
}
BENCHMARK(BM_RegistrarListFill)->Unit(benchmark::kMillisecond);

// A change of selection: the editor filled and the selected registrar's leave listed.
void BM_LeaveListOfOneRegistrar(benchmark::State& state) {
    BuildLargeDocument();
    cc_Registrars page;
    page.resize(1100, 550);
    page.show();
    EditableListBox* list = page.lb_Registrars();
    int row = 0;
    int leave = 0;
    for (auto _ : state) {
        row = (row + 997) % list->RowCount();
        list->SetListIndex(row);
        leave = page.lb_Leave()->RowCount();
        benchmark::DoNotOptimize(leave);
    }
    state.counters["leaveRowsShown"] = leave;
}
BENCHMARK(BM_LeaveListOfOneRegistrar)->Unit(benchmark::kMillisecond);

} // namespace
