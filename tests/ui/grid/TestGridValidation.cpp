// The validation view: every issue's cell is filled red with the issue as its tooltip, the marks survive the
// pointer in that view, and the next mode or validation replaces them.
#include "TestRegistry.h"

#include "GridHarness.h"
#include "core/base/Global.h"
#include "core/rules/RosterValidation.h"

using namespace GridHarness;
using Modes = RosterListBox::Modes;

class TestGridValidation : public QObject {
    Q_OBJECT

private slots:
    void issuesAreMarkedOnTheirCells() {
        // Adams (level 1) holds the night block and the day ward of one day, and a weekend call on his "OFF".
        LoadSmallTerm({{QStringLiteral("2024-02-06"), DayWard, Adams},
                       {QStringLiteral("2024-02-06"), NightBlock, Adams},
                       {QStringLiteral("2024-02-10"), WeekendCall, Adams}});
        Grid g;
        g.MoveTo(2, kChen);
        g.grid.SetMode(Modes::ValidationView);
        const Roster::ValidationReport expected = Roster::ValidateRoster();
        const QStringList lines = g.grid.ValidateRoster();
        QCOMPARE(lines, expected.Lines);
        // Four issues on two cells: one red fill each, the tooltip of the cell's last issue.
        QCOMPARE(expected.Records.size(), std::size_t(4));
        QCOMPARE(g.grid.HighlightMarkerCount(), 2);
        QCOMPARE(g.grid.BorderMarkerCount(), 0);
        QCOMPARE(g.grid.TooltipMarkerCount(), 4);
        const QColor red = Module_Global::ColorFromTransparencyARGB(0x33FF0000);
        QCOMPARE(g.grid.HighlightMarkerAt(1, kAdams)->HighlightColor, red);
        QCOMPARE(g.grid.CellTooltipAt(1, kAdams), expected.Records[2].ErrorMessage);
        QVERIFY(g.grid.CellTooltipAt(1, kAdams).contains(QLatin1Char('\n')));
        QCOMPARE(g.grid.CellTooltipAt(5, kAdams),
                 QStringLiteral("Reg is on leave, but also allocated to Weekend Call"));

        // In the validation view the pointer and clicks leave the marks alone.
        g.MoveTo(9, kBrown);
        g.Click(9, kBrown);
        g.Leave();
        QCOMPARE(g.grid.HighlightMarkerCount(), 2);
        QCOMPARE(g.grid.TooltipMarkerCount(), 4);
        QCOMPARE(g.Text(9, kBrown), QString());

        // Back to assigning: the marks and their tooltips go.
        g.grid.SetMode(Modes::AssignShift);
        QCOMPARE(g.grid.HighlightMarkerCount() + g.grid.TooltipMarkerCount(), 0);
        QCOMPARE(g.grid.CellTooltipAt(5, kAdams), QString());
    }

    void aCleanTermLeavesNoMark() {
        LoadSmallTerm({{QStringLiteral("2024-02-10"), WeekendCall, Adams}});
        Grid g;
        g.grid.SetMode(Modes::ValidationView);
        QVERIFY(!g.grid.ValidateRoster().isEmpty());
        QCOMPARE(g.grid.HighlightMarkerCount(), 1);
        // Mended: the weekend call goes to Chen.
        g.grid.SetMode(Modes::ClearShifts);
        g.Click(5, kAdams);
        g.grid.AppendShift(5, kChen, Roster::Shift(WeekendCall),
                           Roster::DailyAllocation::AllocationTypes::ByShiftType);
        g.grid.SetMode(Modes::ValidationView);
        QVERIFY(!g.grid.ValidateRoster().isEmpty()); // unallocated shifts have lines but no cell
        QCOMPARE(g.grid.HighlightMarkerCount() + g.grid.BorderMarkerCount() + g.grid.TooltipMarkerCount(), 0);
    }
};

PLENMOOR_TEST(TestGridValidation)
#include "TestGridValidation.moc"
