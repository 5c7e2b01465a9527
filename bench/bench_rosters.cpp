// The Rosters page (cc_Rosters) driven as the user drives it, on the large generated term (182 days, 60
// registrars, 15 shifts), on the same term ten times as long (1,820 days), and on a large document (2,000
// registrars, 10,000 leave rows, 40 terms of which five are rostered like the large term):
// - a block click on the grid's viewport with its statistics, and everything it leaves to be painted;
// - the undo of that click;
// - picking the term in the term popup until the grid and its frame are painted;
// - the whole-term validation of the grid.
#include "Fixtures.h"
#include "TermFixtures.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/grid/RosterListBox.h"
#include "ui/grid/ShiftBevelButton.h"
#include "ui/pages/rosters/cc_Rosters.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr qint64 kNightA = 9;
// The Wednesday of the term's second week (terms start on a Monday).
constexpr int kSecondWednesday = 9;

enum Documents { TenTimes = 0, HundredTimes = 1, LargeDocument = 2 };

const char* Name(int document) {
    switch (document) {
    case TenTimes:
        return "10x term";
    case HundredTimes:
        return "100x term";
    default:
        return "large document";
    }
}

// Paints what is waiting to be painted.
void Flush() {
    QApplication::processEvents();
}

struct RostersPage {
    TermFixtures::LargeTermInfo term;
    std::unique_ptr<cc_Rosters> page;
    qint64 column = -1;
    QPoint cell;

    // Builds the document, frees the night block of the second week in the stored roster so that a click
    // can assign it, and opens the page on that term with Night A as the active shift.
    explicit RostersPage(int document) {
        if (document == LargeDocument) {
            term = TermFixtures::BuildLargeDocument().rosteredTerm;
            // The page opens on the last term of the popup; the rostered term is picked by hand below.
        } else {
            term = TermFixtures::BuildLargeTermDocument(document == TenTimes ? 182 : 1820);
        }
        TermFixtures::LoadTerm(term.termID);
        const Roster::Shift shift(kNightA);
        const QDate wednesday = term.firstDay.addDays(kSecondWednesday);
        auto roster = Roster::CurrentTermDailyRoster();
        for (int k = -2; k <= 2; ++k) {
            if (const auto holder = roster->ShiftAssignment(wednesday.addDays(k), shift))
                holder->ClearAllocations(wednesday.addDays(k));
        }
        Module_Database::SetChanged(false);

        page = std::make_unique<cc_Rosters>();
        page->resize(1400, 860);
        page->show();
        Pick(term.termID);
        Flush();
        for (qint64 i = 0; i < page->ShiftButtonCount(); ++i) {
            if (page->bb_Shift(i)->Shift_ID == kNightA)
                page->bb_Shift(i)->click();
        }
        RosterListBox* grid = page->lb_Roster();
        const QRect visible = grid->viewport()->rect();
        for (qint64 c = 0; c < grid->ColumnCount() && column < 0; ++c) {
            if (visible.contains(grid->CellRect(kSecondWednesday, c)) &&
                Roster::Reg(QStringLiteral("index"), c)->CanAcceptShift(wednesday, shift, true, true))
                column = c;
        }
        if (column >= 0)
            cell = grid->CellRect(kSecondWednesday, column).center();
        Flush();
    }

    int IndexOf(qint64 termID) const {
        for (int i = 0; i < page->pum_Term()->count(); ++i) {
            if (page->pum_Term()->RowTag(i).IntegerValue() == termID)
                return i;
        }
        return -1;
    }
    void Pick(qint64 termID) { page->pum_Term()->setCurrentIndex(IndexOf(termID)); }

    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QWidget* viewport = page->lb_Roster()->viewport();
        QMouseEvent event(type, QPointF(cell), viewport->mapToGlobal(QPointF(cell)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    void Hover() { Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton); }
    void Click() {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    }
    void Undo() { page->_EditUndo_Action(); }

    bool Ready(benchmark::State& state) {
        state.SetLabel(Name(static_cast<int>(state.range(0))));
        state.counters["days"] = term.days;
        if (column < 0) {
            state.SkipWithError("nobody can take the block");
            return false;
        }
        Hover();
        Flush();
        return true;
    }
};

void BM_RostersBlockClick(benchmark::State& state) {
    RostersPage p(static_cast<int>(state.range(0)));
    if (!p.Ready(state))
        return;
    for (auto _ : state) {
        p.Click();
        Flush();
        state.PauseTiming();
        p.Undo();
        Flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RostersBlockClick)
    ->Arg(TenTimes)
    ->Arg(HundredTimes)
    ->Arg(LargeDocument)
    ->Unit(benchmark::kMillisecond);

void BM_RostersUndoBlockClick(benchmark::State& state) {
    RostersPage p(static_cast<int>(state.range(0)));
    if (!p.Ready(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        p.Click();
        Flush();
        state.ResumeTiming();
        p.Undo();
        Flush();
    }
}
BENCHMARK(BM_RostersUndoBlockClick)
    ->Arg(TenTimes)
    ->Arg(HundredTimes)
    ->Arg(LargeDocument)
    ->Unit(benchmark::kMillisecond);

void BM_RostersPickTerm(benchmark::State& state) {
    const int document = static_cast<int>(state.range(0));
    RostersPage p(document);
    state.SetLabel(Name(document));
    // Another term to leave from: one without a roster.
    qint64 other = p.term.termID + 1;
    if (document != LargeDocument) {
        Fixtures::Exec({QStringLiteral("INSERT INTO Terms (Term_ID, Year, TermNo, StartDate, EndDate) VALUES "
                                       "(2, 2030, 1, '2030-01-28', '2030-07-28')")});
        other = 2;
        p.page->pum_Term()->AddRow(QStringLiteral("2030 Term 1"), other);
    }
    for (auto _ : state) {
        state.PauseTiming();
        p.Pick(other);
        Flush();
        state.ResumeTiming();
        p.Pick(p.term.termID);
        Flush();
    }
}
BENCHMARK(BM_RostersPickTerm)->Arg(TenTimes)->Arg(LargeDocument)->Unit(benchmark::kMillisecond);

void BM_RostersValidate(benchmark::State& state) {
    const int document = static_cast<int>(state.range(0));
    RostersPage p(document);
    state.SetLabel(Name(document));
    RosterListBox* grid = p.page->lb_Roster();
    grid->SetMode(RosterListBox::Modes::ValidationView);
    qsizetype lines = 0;
    for (auto _ : state) {
        lines = grid->ValidateRoster().size();
        Flush();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_RostersValidate)->Arg(TenTimes)->Arg(LargeDocument)->Unit(benchmark::kMillisecond);

} // namespace
