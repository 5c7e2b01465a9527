// Hovering: the focus rows a click would change, the candidates' fills, the outline in the hovered column,
// and the cells that are repainted for it.
#include "TestRegistry.h"

#include "GridHarness.h"
#include "core/base/Global.h"
#include "core/model/ReferenceData.h"

#include <QPaintEvent>

using namespace GridHarness;
using MarkerTypes = Roster::CellMarker::MarkerTypes;
using Modes = RosterListBox::Modes;

namespace {

std::vector<qint64> Range(qint64 first, qint64 last) {
    std::vector<qint64> rows;
    for (qint64 r = first; r <= last; ++r)
        rows.push_back(r);
    return rows;
}

// The columns filled on a row.
QList<int> FilledColumns(const RosterListBox& grid, qint64 row) {
    QList<int> columns;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        if (grid.HighlightMarkerAt(row, c))
            columns << c;
    }
    return columns;
}

// Collects the regions the viewport paints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* target) { target->installEventFilter(this); }
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

class TestGridHover : public QObject {
    Q_OBJECT

private slots:
    void focusRows_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("blocks");
        QTest::addColumn<qint64>("shift");
        QTest::addColumn<bool>("saturdayStart"); // the night block runs Saturday to Wednesday
        QTest::addColumn<int>("row");
        QTest::addColumn<std::vector<qint64>>("focus");
        const int assign = int(Modes::AssignShift);
        QTest::newRow("block around a Wednesday")
            << assign << true << NightBlock << false << 2 << Range(0, 4);
        QTest::newRow("weekday outside the block")
            << assign << true << NightBlock << false << 5 << Range(0, -1);
        QTest::newRow("single day") << assign << false << NightBlock << false << 5 << Range(5, 5);
        QTest::newRow("weekend block from its Sunday")
            << assign << true << WeekendCall << false << 13 << Range(12, 13);
        QTest::newRow("block cut at the term's start")
            << assign << true << NightBlock << true << 0 << Range(0, 2);
        QTest::newRow("block cut at the term's end")
            << assign << true << NightBlock << true << 12 << Range(12, 13);
        QTest::newRow("clear") << int(Modes::ClearShifts) << true << NightBlock << false << 3 << Range(3, 3);
        QTest::newRow("leave") << int(Modes::AssignLeave) << true << NightBlock << false << 3 << Range(3, 3);
        QTest::newRow("select") << int(Modes::SelectShifts) << true << NightBlock << false << 3
                                << Range(0, -1);
    }

    void focusRows() {
        QFETCH(int, mode);
        QFETCH(bool, blocks);
        QFETCH(qint64, shift);
        QFETCH(bool, saturdayStart);
        QFETCH(int, row);
        QFETCH(std::vector<qint64>, focus);
        LoadSmallTerm({});
        if (saturdayStart) {
            Fixtures::Exec({QStringLiteral("UPDATE Shifts SET BlockStartDay = 7 WHERE Shift_ID = 3")});
            Roster::DropShiftDictAll();
        }
        Grid g(shift);
        g.grid.SetMode(Modes(mode));
        g.grid.SetAssignShiftBlocks(blocks);
        g.MoveTo(row, kChen);
        QCOMPARE(g.grid.FocusRows(), focus);
        // The outline runs down the focus rows of the hovered column.
        QCOMPARE(g.grid.BorderMarkerCount(), qsizetype(focus.size()));
        if (focus.size() == 1)
            QCOMPARE(g.grid.BorderMarkerAt(focus[0], kChen)->Type, MarkerTypes::BorderAll);
        if (focus.size() > 1) {
            QCOMPARE(g.grid.BorderMarkerAt(focus.front(), kChen)->Type, MarkerTypes::BorderOpenBottom);
            QCOMPARE(g.grid.BorderMarkerAt(focus.back(), kChen)->Type, MarkerTypes::BorderOpenTop);
            if (focus.size() > 2)
                QCOMPARE(g.grid.BorderMarkerAt(focus[1], kChen)->Type, MarkerTypes::BorderLeftRight);
        }
    }

    void candidatesAndOutline() {
        LoadSmallTerm({});
        Grid g;
        g.MoveTo(2, kChen);
        // Adams is too junior for night blocks, Brown is on leave that Monday and Tuesday.
        for (qint64 row = 0; row <= 4; ++row)
            QCOMPARE(FilledColumns(g.grid, row), QList<int>({kChen}));
        const Roster::CellMarker* fill = g.grid.HighlightMarkerAt(0, kChen);
        QCOMPARE(fill->HighlightColor, Roster::Shift(NightBlock).ShiftColor());
        QCOMPARE(fill->HighlightColor.alpha(), 255 - 0xB4);
        QCOMPARE(g.grid.BorderMarkerAt(2, kChen)->HighlightColor,
                 Module_Global::ColorFromTransparencyARGB(0x4400FF00));

        // Sideways within the block only the outline moves, grey over a registrar who cannot take it.
        g.MoveTo(3, kBrown);
        QCOMPARE(g.grid.HighlightMarkerAt(0, kChen), fill);
        QVERIFY(!g.grid.BorderMarkerAt(2, kChen));
        QCOMPARE(g.grid.BorderMarkerAt(2, kBrown)->HighlightColor,
                 Module_Global::ColorFromTransparencyARGB(0xDD333333));

        // Without the rules the junior registrar is a candidate too.
        g.grid.SetValidateRules(false);
        QCOMPARE(FilledColumns(g.grid, 0), QList<int>({kAdams, kChen}));

        // A block that somebody already holds on one of its days leaves nobody to fill.
        g.grid.SetValidateRules(true);
        g.Click(2, kChen);
        QCOMPARE(g.grid.HighlightMarkerCount(), 0);
        QCOMPARE(g.grid.BorderMarkerAt(2, kChen)->HighlightColor,
                 Module_Global::ColorFromTransparencyARGB(0xDD333333));
    }

    // Hovering looks at a holiday although the shift does not run on it; the click would refuse it.
    void holidayIsExaminedWhileHovering() {
        LoadSmallTerm();
        Grid g(DayWard);
        g.MoveTo(7, kAdams); // the Monday holiday; Brown holds Holiday Cover in the same slot
        QCOMPARE(FilledColumns(g.grid, 7), QList<int>({kAdams, kChen}));
        g.MoveTo(5, kAdams); // an ordinary Saturday
        QCOMPARE(g.grid.HighlightMarkerCount(), 0);
    }

    // A shift on a rest day only counts against a hovered block, never against a single hovered day.
    void restDaysCountForBlocksOnly() {
        LoadSmallTerm({{QStringLiteral("2024-02-17"), WeekendCall, Brown}});
        Grid g;
        g.MoveTo(9, kBrown);
        QVERIFY(!FilledColumns(g.grid, 9).contains(kBrown));
        g.grid.SetAssignShiftBlocks(false);
        QVERIFY(FilledColumns(g.grid, 9).contains(kBrown));
    }

    void leavingForgetsTheFocus() {
        LoadSmallTerm({});
        Grid g;
        g.MoveTo(2, kChen);
        QCOMPARE(g.grid.HighlightMarkerCount(), 5);
        g.Leave();
        QCOMPARE(g.grid.HighlightMarkerCount() + g.grid.BorderMarkerCount(), 0);
        QVERIFY(g.grid.FocusRows().empty());
        QCOMPARE(g.grid.HoverCellRow(), -1);
        g.MoveTo(2, kChen);
        QCOMPARE(g.grid.HighlightMarkerCount(), 5);
        QCOMPARE(g.grid.BorderMarkerCount(), 5);

        // Switching to selection drops every hover mark; setting a mode again refocuses.
        g.grid.SetMode(Modes::SelectShifts);
        QCOMPARE(g.grid.HighlightMarkerCount() + g.grid.BorderMarkerCount(), 0);
        g.grid.SetMode(Modes::AssignShift);
        QCOMPARE(g.grid.HighlightMarkerCount(), 5);
    }

    // Only cells whose marks change are repainted.
    void hoverRepaintsOnlyTheChangedCells() {
        LoadSmallTerm({});
        Grid g;
        g.MoveTo(2, kChen);
        QApplication::processEvents();
        PaintRecorder recorder(g.Viewport());

        g.MoveTo(3, kChen); // within the focus, same column: nothing changes
        QApplication::processEvents();
        QVERIFY(recorder.painted.isEmpty());

        g.MoveTo(9, kBrown); // the next week's block
        QApplication::processEvents();
        QVERIFY(!recorder.painted.isEmpty());
        const QRect oldBlock = g.grid.CellRect(0, 0).united(g.grid.CellRect(4, 2));
        const QRect newBlock = g.grid.CellRect(7, 0).united(g.grid.CellRect(11, 2));
        QVERIFY((recorder.painted - oldBlock - newBlock).isEmpty());
        QVERIFY(!recorder.painted.intersects(g.grid.CellRect(5, kChen)));
    }
};

PLENMOOR_TEST(TestGridHover)
#include "TestGridHover.moc"
