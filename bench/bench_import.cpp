// Pasted approved-leave text into the Leave tab's preview: 5,000 portal lines against 200 registrars.
#include "Fixtures.h"
#include "core/document/Database.h"
#include "core/import/LeaveText.h"
#include "ui/pages/import/cc_ImportLeave.h"

#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRegistrars = 200;
constexpr int kLines = 5000;

void RegistrarDocument() {
    Fixtures::NewDocument();
    for (int i = 0; i < kRegistrars; ++i)
        Module_Database::DB().ExecuteSQL(
            QStringLiteral("INSERT INTO Registrars(LastName, ShortName) VALUES('Name', ?)"),
            {QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))});
}

// Mostly well-formed lines in the shapes the portal gives, with a share of unknown names and bad days.
QString PastedLeave() {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QStringList lines;
    for (int i = 0; i < kLines; ++i) {
        const QString name = i % 10 == 9
                                 ? QStringLiteral("ZZ%1").arg(i)
                                 : QStringLiteral("R%1").arg(i % kRegistrars, 3, 10, QLatin1Char('0'));
        const QString month = QString::fromLatin1(kMonths[i % 12]);
        const int day = 1 + i % 28;
        if (i % 3 == 0)
            lines << name + month +
                         QStringLiteral(" %1th, 2026 - %2 %3th, 2026ApprovedAnnual LeaveRegistrar")
                             .arg(day)
                             .arg(month)
                             .arg(day);
        else if (i % 3 == 1)
            lines << name + month +
                         QStringLiteral(" %1th - %2th Approved Study Leave Registrar").arg(day).arg(day);
        else
            lines << name + QLatin1Char('\t') + month + QStringLiteral(" %1th, 2026\tExam Leave").arg(day);
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The whole preview: read the registrars, reshape and read every line, fill and tick the list, count.
void BM_LeavePasteIntoPreview(benchmark::State& state) {
    RegistrarDocument();
    cc_ImportLeave tab;
    tab.resize(1100, 510);
    tab.ta_RawData()->setPlainText(PastedLeave());
    for (auto _ : state)
        tab.ParseRawData();
    state.counters["lines"] = kLines;
    Module_Database::ResetForTesting();
}
BENCHMARK(BM_LeavePasteIntoPreview)->Unit(benchmark::kMillisecond);

// The parsing alone, without the list.
void BM_LeaveTextParse(benchmark::State& state) {
    Import::RegistrarIndex index;
    for (int i = 0; i < kRegistrars; ++i)
        index.Add(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), i + 1);
    const QString text = PastedLeave();
    for (auto _ : state)
        benchmark::DoNotOptimize(Import::ParseLeaveText(text, index, QDate(2026, 6, 15)));
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_LeaveTextParse)->Unit(benchmark::kMillisecond);

} // namespace
