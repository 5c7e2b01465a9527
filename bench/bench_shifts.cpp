// Opening the Shifts page on 200 shifts and the Shift Rules page on 2,000 rules: what the user waits for
// is the list fill (the rules page fills its list twice while it opens, once per type popup and page).
#include "Fixtures.h"
#include "core/document/Database.h"
#include "core/model/ShiftRuleText.h"
#include "ui/controls/EditableListBox.h"
#include "ui/pages/shifts/cc_ShiftRules.h"
#include "ui/pages/shifts/cc_Shifts.h"

#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

const int ShiftTypes[] = {496, 12, 2, 510, 497};

void ManyShifts(int count) {
    Fixtures::NewDocument();
    SQLiteDatabase& db = Module_Database::DB();
    Transaction transaction(db);
    for (int i = 1; i <= count; ++i)
        db.ExecuteSQL(
            QStringLiteral(
                "INSERT INTO Shifts (Shift_ID, Name, ShortName, Type, ShiftTime, BlockStartDay, "
                "Duration, BlockDaysPost, Participants) VALUES (?, ?, ?, ?, '08:00-17:00', ?, ?, ?, ?)"),
            {i, QStringLiteral("Shift %1").arg(i), QStringLiteral("S%1").arg(i), ShiftTypes[i % 5], i % 8,
             i % 7 + 1, i % 7, i % 32});
    transaction.Commit();
}

void ManyRules(int shifts, int rules) {
    ManyShifts(shifts);
    SQLiteDatabase& db = Module_Database::DB();
    Transaction transaction(db);
    for (int i = 0; i < rules; ++i)
        db.ExecuteSQL(QStringLiteral("INSERT INTO ShiftRules (Type, Rule) VALUES ('MinSumLevel', ?)"),
                      {Roster::ShiftRuleText(i % shifts + 1, (i * 7) % shifts + 1, i % 10 + 1)});
    transaction.Commit();
}

template <typename Page> void OpenPage(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        Page page;
        rows = page.template findChild<EditableListBox*>(QStringLiteral("lb_List"))->RowCount();
        page.close();
    }
    state.counters["rows"] = rows;
}

void BM_ShiftListFill200(benchmark::State& state) {
    ManyShifts(200);
    OpenPage<cc_Shifts>(state);
}
BENCHMARK(BM_ShiftListFill200)->Unit(benchmark::kMillisecond);

void BM_RuleListFill2000(benchmark::State& state) {
    ManyRules(200, 2000);
    OpenPage<cc_ShiftRules>(state);
}
BENCHMARK(BM_RuleListFill2000)->Unit(benchmark::kMillisecond);

// Save on the selected rule: one UPDATE and one refill of the 2,000-row list.
void BM_RuleSaveRefill2000(benchmark::State& state) {
    ManyRules(200, 2000);
    cc_ShiftRules page;
    for (auto _ : state)
        page.btn_Save()->click();
    state.counters["rows"] = page.findChild<EditableListBox*>(QStringLiteral("lb_List"))->RowCount();
}
BENCHMARK(BM_RuleSaveRefill2000)->Unit(benchmark::kMillisecond);

} // namespace
