// The roster grid on the large generated term in a 1100 x 669 window: a block click with its writes and
// repaint, a hover move to a new block with its repaint, and a repaint of the whole visible grid.
#include "TermFixtures.h"
#include "core/model/DailyRoster.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "ui/grid/RosterListBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kNightA = 9;
// Wednesdays of the term's second and third week; both blocks lie within the visible rows.
constexpr int kSecondWednesday = 9;
constexpr int kThirdWednesday = 16;

struct LargeGrid {
    TermFixtures::LargeTermInfo info;
    RosterListBox grid;

    LargeGrid() {
        info = TermFixtures::BuildLargeTermDocument();
        Roster::SetCurrentTermID(info.termID);
        Roster::DropCurrentTerm();
        Roster::LoadCurrentTerm();
        grid.resize(1100, 669);
        grid.InitializeDailyRoster();
        grid.SetActiveShift(Roster::Shift(kNightA));
        grid.show();
        QApplication::processEvents();
    }

    void Send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), grid.viewport()->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    }
    void MoveTo(const QPoint& at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void Click(const QPoint& at) {
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // Paints what is waiting to be painted.
    static void Flush() { QApplication::processEvents(); }
};

// Frees the shift on the block's days, so that somebody can take the whole block.
void FreeBlock(const QDate& blockStart, const Roster::Shift& shift) {
    auto roster = Roster::CurrentTermDailyRoster();
    for (int k = 0; k < 5; ++k) {
        const QDate day = blockStart.addDays(k);
        if (const auto holder = roster->ShiftAssignment(day, shift))
            holder->ClearAllocations(day);
    }
}

void BM_GridClickAssignsBlock(benchmark::State& state) {
    LargeGrid g;
    const Roster::Shift shift(kNightA);
    const QDate wednesday = g.grid.RowTagAt(kSecondWednesday);
    FreeBlock(wednesday.addDays(-2), shift);
    g.grid.InitializeDailyRoster();
    qint64 column = -1;
    for (qint64 c = 0; c < 22 && column < 0; ++c) {
        if (Roster::Reg(QStringLiteral("index"), c)->CanAcceptShift(wednesday, shift, true, true))
            column = c;
    }
    if (column < 0) {
        state.SkipWithError("nobody can take the block");
        return;
    }
    const QPoint at = g.grid.CellRect(kSecondWednesday, column).center();
    g.MoveTo(at);
    LargeGrid::Flush();
    for (auto _ : state) {
        g.Click(at);
        LargeGrid::Flush();
        state.PauseTiming();
        g.grid.EditUndoHandler();
        LargeGrid::Flush();
        state.ResumeTiming();
    }
    state.counters["column"] = static_cast<double>(column);
}
BENCHMARK(BM_GridClickAssignsBlock)->Unit(benchmark::kMillisecond);

void BM_GridHoverMovesToAnotherBlock(benchmark::State& state) {
    LargeGrid g;
    // Free blocks, so that each move fills the cells of every registrar who could take one.
    const Roster::Shift shift(kNightA);
    FreeBlock(g.grid.RowTagAt(kSecondWednesday).addDays(-2), shift);
    FreeBlock(g.grid.RowTagAt(kThirdWednesday).addDays(-2), shift);
    g.grid.InitializeDailyRoster();
    const QPoint first = g.grid.CellRect(kSecondWednesday, 10).center();
    const QPoint second = g.grid.CellRect(kThirdWednesday, 10).center();
    bool toSecond = true;
    for (auto _ : state) {
        g.MoveTo(toSecond ? second : first);
        LargeGrid::Flush();
        toSecond = !toSecond;
    }
    state.counters["fills"] = static_cast<double>(g.grid.HighlightMarkerCount());
}
BENCHMARK(BM_GridHoverMovesToAnotherBlock)->Unit(benchmark::kMicrosecond);

void BM_GridFullRepaint(benchmark::State& state) {
    LargeGrid g;
    for (auto _ : state)
        g.grid.viewport()->repaint();
}
BENCHMARK(BM_GridFullRepaint)->Unit(benchmark::kMillisecond);

} // namespace
