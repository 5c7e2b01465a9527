// Filling the grid from a loaded term, the cell writes that reach the model and the document, and the reset.
#include "TestRegistry.h"

#include "GridHarness.h"
#include "core/model/DailyRoster.h"

#include <QSignalSpy>

using namespace GridHarness;

class TestGridFill : public QObject {
    Q_OBJECT

private slots:
    void fillShowsTheTermWithoutWriting() {
        LoadSmallTerm();
        TermFixtures::WriteCounter writes;
        Grid g;
        QCOMPARE(g.grid.RowCount(), 14);
        QCOMPARE(g.grid.ColumnCount(), 3);
        QCOMPARE(g.grid.RowTagAt(0), Day(0));
        QCOMPARE(g.grid.RowTagAt(13), Day(13));
        const struct {
            int row, column;
            const char* text;
        } cells[] = {
            {0, kAdams, "DW"},    {0, kBrown, "Annual L"}, {0, kChen, "TH"},          {1, kChen, "NB"},
            {2, kAdams, "TH/EV"}, {1, kBrown, "Annual L"}, {5, kAdams, "OFF"},        {5, kChen, "WE"},
            {7, kBrown, "PH"},    {9, kAdams, "Study L"},  {10, kChen, "Conference"}, {4, kBrown, ""},
        };
        for (const auto& cell : cells)
            QCOMPARE(g.Text(cell.row, cell.column), QString::fromUtf8(cell.text));
        QCOMPARE(writes.Total(), 0);
        QVERIFY(!Module_Database::Changed());

        // A second fill of the same term shows the same and still writes nothing.
        const QStringList before = g.Column(kAdams) + g.Column(kBrown) + g.Column(kChen);
        g.grid.InitializeDailyRoster();
        QCOMPARE(g.Column(kAdams) + g.Column(kBrown) + g.Column(kChen), before);
        QCOMPARE(writes.Total(), 0);
    }

    // Nothing of the previous term's grid survives a fill: marks, focus, selection and undo steps all go,
    // and the keys reach the page instead of scrolling the grid.
    void fillForgetsThePreviousTerm() {
        LoadSmallTerm({});
        Grid g;
        g.Click(2, kChen);
        g.MoveTo(9, kChen);
        QVERIFY(g.grid.HighlightMarkerCount() > 0);
        QCOMPARE(g.grid.RosterSnapshots().size(), std::size_t(1));
        Module_Database::DB().ExecuteSQL(
            QStringLiteral(
                "UPDATE Terms SET Participants = ?, Shifts = '[]', DailyRoster = '{}' WHERE Term_ID = 2"),
            {ParticipantsText()});
        Roster::SetCurrentTermID(UnrosteredTermID);
        Roster::DropCurrentTerm();
        Roster::LoadCurrentTerm();
        g.grid.InitializeDailyRoster();
        QCOMPARE(g.grid.RowCount(), 0);
        QCOMPARE(g.grid.HighlightMarkerCount() + g.grid.BorderMarkerCount() + g.grid.TooltipMarkerCount(), 0);
        QVERIFY(g.grid.FocusRows().empty());
        QVERIFY(g.grid.RosterSnapshots().empty());
        QVERIFY(!g.grid.CellsSelected());
        g.MoveTo(QPoint(30, 30)); // over no cell of the empty grid
        QCOMPARE(g.grid.HoverCellRow(), -1);

        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&g.grid, &down);
        QVERIFY(!down.isAccepted());
    }

    void cellCacheIsTheRegistrarsOwnDay() {
        LoadSmallTerm();
        Grid g;
        const auto cell = g.grid.ShiftAllocationAt(4, kBrown);
        QVERIFY(cell == g.grid.ShiftAllocationAt(4, kBrown));
        QVERIFY(cell == Roster::Reg(QStringLiteral("index"), kBrown)->Allocation(Day(4)));
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, g.grid.ShiftAllocationAt(14, 0));
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, g.grid.ShiftAllocationAt(0, 3));
    }

    // Each write goes to the model, the cell and the document: one row update per shift or "OFF" change.
    void cellWritesReachTheDocument() {
        using Slot = Roster::DailyAllocation::AllocationTypes;
        LoadSmallTerm();
        Grid g;
        {
            TermFixtures::WriteCounter writes;
            g.grid.AppendShift(3, kAdams, Roster::Shift(Theatre), Slot::ByShiftType);
            QCOMPARE(g.Text(3, kAdams), QStringLiteral("TH"));
            QCOMPARE(writes.Count(QStringLiteral("Terms")), 1);
            QVERIFY(Roster::CurrentTermDailyRoster()->ShiftAssignment(Day(3), Roster::Shift(Theatre)) ==
                    Roster::Reg(QStringLiteral("index"), kAdams));
            QVERIFY(StoredDailyRoster().contains(QStringLiteral("{\"Shift_ID\":5,\"AllocatedReg\":12}")));
            QVERIFY(Module_Database::Changed());
        }
        {
            TermFixtures::WriteCounter writes;
            g.grid.AppendShift(2, kAdams, std::nullopt, Slot::OT); // empties the OT slot only
            QCOMPARE(g.Text(2, kAdams), QStringLiteral("TH"));
            g.grid.AppendShift(2, kAdams, std::nullopt, Slot::ByShiftType); // changes nothing
            QCOMPARE(g.Text(2, kAdams), QStringLiteral("TH"));
            QCOMPARE(writes.Total(), 0);
        }
        {
            TermFixtures::WriteCounter writes;
            g.grid.AppendLeave(9, kAdams, QStringLiteral("OFF")); // already on study leave
            QCOMPARE(g.Text(9, kAdams), QStringLiteral("Study L"));
            QCOMPARE(writes.Total(), 0);
            g.grid.AppendLeave(4, kAdams, QStringLiteral("OFF"));
            QCOMPARE(g.Text(4, kAdams), QStringLiteral("OFF"));
            QCOMPARE(writes.Count(QStringLiteral("Terms")), 1);
            QVERIFY(StoredParticipants().contains(QStringLiteral("\"2024-02-09\":\"OFF\"")));
        }
    }

    // A failed write leaves the cell, the model and the stored roster agreeing with each other.
    void failedShiftWriteLeavesTheCellAsItWas() {
        LoadSmallTerm();
        Grid g;
        TermFixtures::FailTermWritesAfter(0);
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 g.grid.AppendShift(3, kChen, Roster::Shift(DayWard),
                                                    Roster::DailyAllocation::AllocationTypes::ByShiftType));
        QCOMPARE(g.Text(3, kChen), QString());
        QVERIFY(!g.grid.ShiftAllocationAt(3, kChen)->OT);
    }

    void resetLeavesOnlyOtherLeave() {
        LoadSmallTerm();
        Grid g(DayWard);
        g.Click(4, kChen); // an undo step exists before the reset
        QCOMPARE(g.grid.RosterSnapshots().size(), std::size_t(1));
        QSignalSpy cleared(&g.grid, &RosterListBox::ShiftsCleared);
        g.grid.ResetRoster();
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(cleared.at(0).at(0).value<QList<qint64>>(), QList<qint64>());
        QCOMPARE(g.grid.RosterSnapshots().size(), std::size_t(1));
        for (qint64 row = 0; row < 14; ++row) {
            for (qint64 column = 0; column < 3; ++column) {
                const QString text = g.Text(row, column);
                QVERIFY2(text.isEmpty() || text == QLatin1String("Annual L") ||
                             text == QLatin1String("Study L") || text == QLatin1String("Conference"),
                         qPrintable(QStringLiteral("r%1 c%2: %3").arg(row).arg(column).arg(text)));
            }
        }
        QCOMPARE(StoredDailyRoster(), DailyRosterText({}));
        QVERIFY(!StoredParticipants().contains(QStringLiteral("\"2024-02-10\":\"OFF\"")));

        // An empty grid still reports the reset.
        g.grid.ResetRoster();
        QCOMPARE(cleared.count(), 2);
    }
};

PLENMOOR_TEST(TestGridFill)
#include "TestGridFill.moc"
