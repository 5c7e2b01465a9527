// The roster exports of the large generated term: the one-page PDF (drawn and finished in memory) and the
// two CSV texts from the page's texts; and each export as the user waits for it, from the menu item to the
// file written (the save dialog answered at once, the viewer not started).
#include "ScriptedDialogs.h"
#include "TermFixtures.h"
#include "core/base/Global.h"
#include "core/export/PDFCreation.h"
#include "core/export/PDFRosterTable.h"
#include "core/export/RosterCSV.h"
#include "core/model/DailyAllocation.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/platform/DefaultApplication.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/pages/rosters/cc_Rosters.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace Module_PDFCreation;

void LoadLargeTerm() {
    if (!Module_Global::HasActiveApp())
        Module_Global::SetActiveApp({QString(), QString(), QStringLiteral("Plenmoor"), QString()});
    const auto info = TermFixtures::BuildLargeTermDocument();
    TermFixtures::LoadTerm(info.termID);
}

std::vector<QDate> TermDays() {
    std::vector<QDate> days;
    for (const Dictionary::Entry& entry : *Roster::CurrentTermDailyRoster())
        days.push_back(Roster::DailyRosterEntry(entry).DateTimeValue());
    return days;
}

// The grid's cell texts, row by row, as the Rosters page shows them.
std::vector<RosterCSV::GridRow> GridRows() {
    std::vector<RosterCSV::GridRow> rows;
    for (const QDate& day : TermDays()) {
        RosterCSV::GridRow row{day, {}};
        for (const auto& registrar : Roster::Registrars())
            row.cells << registrar->Allocation(day)->ToString();
        rows.push_back(row);
    }
    return rows;
}

struct Sections {
    RosterTableSection registrars;
    RosterTableSection statistics;
    RosterTableSection days;
};

// What the page's header boxes, statistics box, dates column and grid hold for the term.
Sections PageSections() {
    Sections s;
    QStringList surnames, firstNames, years;
    for (const auto& registrar : Roster::Registrars()) {
        surnames << registrar->LastName() + (registrar->Notes().isEmpty() ? "" : "*");
        firstNames << registrar->FirstName();
        years << (registrar->Level() == 5 ? QStringLiteral("PF") : QString::number(registrar->Level()));
    }
    s.registrars = {RegistrarRow("Surname", surnames), RegistrarRow("First Name", firstNames),
                    RegistrarRow("Year", years)};
    for (const Variant& shiftRow : Roster::CurrentTermShifts()) {
        const Roster::Shift shift(shiftRow.DictionaryValue().Value("Shift_ID").IntegerValue());
        QStringList counts;
        for (const auto& registrar : Roster::Registrars()) {
            const double total = registrar->TotalAllocations(shift);
            counts << (total == 0 ? QString() : QString::number(total));
        }
        s.statistics.push_back({shift.Name(), counts});
    }
    for (const RosterCSV::GridRow& row : GridRows())
        s.days.push_back({Module_Global::MediumDate(row.day), row.cells});
    return s;
}

void BM_ExportPDFLargeTerm(benchmark::State& state) {
    LoadLargeTerm();
    const Sections sections = PageSections();
    const Dictionary holidays = Roster::PublicHolidayDict();
    qint64 bytes = 0;
    for (auto _ : state) {
        auto document = CreatePDF(QStringLiteral("Roster 2024 Term 1.pdf"), QPageSize(QPageSize::A3));
        TermRoster(document->Graphics(), QStringLiteral("2024 Term 1"), sections.registrars,
                   sections.statistics, sections.days, holidays);
        bytes = document->Data().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportPDFLargeTerm)->Unit(benchmark::kMillisecond);

void BM_ExportCSVByRegistrarLargeTerm(benchmark::State& state) {
    LoadLargeTerm();
    const std::vector<RosterCSV::GridRow> rows = GridRows();
    const QStringList names = RosterCSV::RegistrarNames(int(Roster::Registrars().size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(RosterCSV::ByRegistrar(names, rows).toUtf8());
}
BENCHMARK(BM_ExportCSVByRegistrarLargeTerm)->Unit(benchmark::kMillisecond);

void BM_ExportCSVByShiftLargeTerm(benchmark::State& state) {
    LoadLargeTerm();
    for (auto _ : state)
        benchmark::DoNotOptimize(RosterCSV::ByShift().toUtf8());
}
BENCHMARK(BM_ExportCSVByShiftLargeTerm)->Unit(benchmark::kMillisecond);

// The export menu's item on the Rosters page showing the large term, writing a new file into a fresh
// folder.
void ExportFromPage(benchmark::State& state, const QString& itemText) {
    if (!Module_Global::HasActiveApp())
        Module_Global::SetActiveApp({QString(), QString(), QStringLiteral("Plenmoor"), QString()});
    TermFixtures::BuildLargeTermDocument();
    const auto previousOpener = DefaultApplication::SetOpener([](const QString&) { return true; });
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("roster.out"));
    cc_Rosters page;
    page.resize(1400, 860);
    page.show();
    page.pum_Term()->setCurrentIndex(0);
    ScriptedDialogsGuard dialogs;
    QAction item(itemText);
    for (auto _ : state) {
        // Every round writes a new file, as the first did: a file left by the round before would stop
        // the export at the replace question.
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        dialogs->NextFile(path);
        page.btn_Action_MenuSelected(&item);
    }
    if (!dialogs->Texts().isEmpty())
        state.SkipWithError(qPrintable(dialogs->Texts().constFirst()));
    state.counters["bytes"] = double(QFileInfo(path).size());
    DefaultApplication::SetOpener(previousOpener);
}

void BM_ExportPDFFromPage(benchmark::State& state) {
    ExportFromPage(state, QStringLiteral("By Registrar (pdf)"));
}
BENCHMARK(BM_ExportPDFFromPage)->Unit(benchmark::kMillisecond);

void BM_ExportCSVByRegistrarFromPage(benchmark::State& state) {
    ExportFromPage(state, QStringLiteral("By Registrar (csv)"));
}
BENCHMARK(BM_ExportCSVByRegistrarFromPage)->Unit(benchmark::kMillisecond);

void BM_ExportCSVByShiftFromPage(benchmark::State& state) {
    ExportFromPage(state, QStringLiteral("By Shift (csv)"));
}
BENCHMARK(BM_ExportCSVByShiftFromPage)->Unit(benchmark::kMillisecond);

} // namespace
