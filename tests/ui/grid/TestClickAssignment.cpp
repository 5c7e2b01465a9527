// Clicks on the grid: block assignment with rest days, refusals shown at the pointer, clearing and "OFF".
#include "TestRegistry.h"

#include "GridHarness.h"
#include "core/base/Global.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"

#include <QSignalSpy>
#include <QToolTip>

using namespace GridHarness;

namespace {

// Reads the first argument of the spy's given call as a list of shift IDs.
QList<qint64> Ids(const QSignalSpy& spy, int call) {
    return spy.at(call).at(0).value<QList<qint64>>();
}

} // namespace

class TestClickAssignment : public QObject {
    Q_OBJECT

private slots:
    void blockWithRestDays() {
        // An empty daily roster, so no shift or leave stands in the block's way.
        LoadSmallTerm({});
        Grid g;
        QSignalSpy assigned(&g.grid, &RosterListBox::ShiftsAssigned);
        QSignalSpy released(&g.grid, &RosterListBox::MouseUp);
        TermFixtures::WriteCounter writes;
        g.Click(2, kChen); // the Wednesday of a Monday-to-Friday block with two rest days
        const QString nb = QStringLiteral("NB"), off = QStringLiteral("OFF");
        // Clicking Wednesday fills the whole Monday-to-Friday block in rows 0 to 4 and adds "OFF"
        // on the Saturday and Sunday after it. The next Monday, row 7, stays empty.
        QCOMPARE(g.Column(kChen).mid(0, 8), QStringList({nb, nb, nb, nb, nb, off, off, QString()}));
        // The roster and the participants are each written once, at the end of the click.
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 2);
        QCOMPARE(assigned.count(), 1);
        QCOMPARE(Ids(assigned, 0), QList<qint64>({NightBlock}));
        QCOMPARE(released.count(), 1);
        // A single undo step holds seven cells: five block days and two rest days.
        QCOMPARE(g.grid.RosterSnapshots().size(), std::size_t(1));
        QCOMPARE(g.grid.RosterSnapshots().back().CellSnapshotArray.size(), std::size_t(7));
        const auto chen = Roster::Reg(QStringLiteral("index"), kChen);
        // The model names Chen as the night block's holder on each of the five block days.
        for (int day = 0; day < 5; ++day)
            QVERIFY(Roster::CurrentTermDailyRoster()->ShiftAssignment(Day(day), Roster::Shift(NightBlock)) ==
                    chen);
        // The rest days are stored as leave in the participants text; rows 5 and 6 are 10 and 11
        // February 2024.
        QVERIFY(StoredParticipants().contains(
            QStringLiteral("\"TermLeave\":{\"2024-02-10\":\"OFF\",\"2024-02-11\":"
                           "\"OFF\"}")));
    }

    void blockStartingBeforeTheTerm() {
        LoadSmallTerm({});
        // A Saturday-to-Wednesday block: clicked on the term's first Monday, its weekend lies before the
        // term.
        Fixtures::Exec({QStringLiteral("UPDATE Shifts SET BlockStartDay = 7 WHERE Shift_ID = 3")});
        // Run after the update, so the grid is built with the Saturday start.
        Roster::DropShiftDictAll();
        Grid g;
        g.Click(0, kChen);
        const QString nb = QStringLiteral("NB"), off = QStringLiteral("OFF");
        // Only block days inside the term are filled: Monday to Wednesday in rows 0 to 2, then the
        // rest days Thursday and Friday. The weekend before the term gets nothing.
        QCOMPARE(g.Column(kChen).mid(0, 6), QStringList({nb, nb, nb, off, off, QString()}));
    }

    void singleDayAssignsNoRestDays() {
        LoadSmallTerm({});
        Grid g;
        // With block assignment off, only the clicked cell gets the shift, with no rest days.
        g.grid.SetAssignShiftBlocks(false);
        g.Click(2, kChen);
        QCOMPARE(g.Column(kChen).mid(0, 7), QStringList({QString(), QString(), QStringLiteral("NB"),
                                                         QString(), QString(), QString(), QString()}));
    }

    void refusalsShowTheirReason_data() {
        QTest::addColumn<bool>("storedHolders");
        QTest::addColumn<qint64>("shift");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // rules is the validation setting. The held-by-another row runs with it off, so that
        // refusal stands even without the rules.
        QTest::addColumn<bool>("rules");
        QTest::addColumn<QString>("tooltip");
        const QString eol = QStringLiteral("\n");
        QTest::newRow("level does not take part")
            << true << NightBlock << 9 << kAdams << true
            << QStringLiteral("Year 1 Registrars do not participate in Night Block shifts");
        QTest::newRow("held by another") << true << DayWard << 0 << kBrown << false
                                         << Module_Global::ShortDate(Day(0)) + QStringLiteral(" Day Ward") +
                                                eol + QStringLiteral("Already assigned to Adams");
        QTest::newRow("leave within the block")
            << true << NightBlock << 8 << kChen << true << QStringLiteral("Chen is on leave");
        QTest::newRow("not allowed together")
            << true << Theatre << 3 << kBrown << true
            << Module_Global::ShortDate(Day(3)) + QStringLiteral(" Allocation conflict") + eol +
                   QStringLiteral("Theatre and Day Ward not allowed together");
        QTest::newRow("shift on a rest day")
            << false << NightBlock << 2 << kChen << true
            << QStringLiteral("Night Block cannot have shifts for 2 days after block");
        // Row 5 is a Saturday, outside the Monday-to-Friday block, so the click is refused with no
        // tooltip.
        QTest::newRow("outside the block's weekdays: silent")
            << true << NightBlock << 5 << kChen << true << QString();
    }

    void refusalsShowTheirReason() {
        QFETCH(bool, storedHolders);
        QFETCH(qint64, shift);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, rules);
        QFETCH(QString, tooltip);
        // Without the stored holders only a weekend call on the Saturday after the first week is held.
        LoadSmallTerm(storedHolders ? StoredHolders()
                                    : std::vector<Holder>{{QStringLiteral("2024-02-10"), WeekendCall, Chen}});
        Grid g(shift);
        g.grid.SetValidateRules(rules);
        // Hides any tooltip left by an earlier row, so only this click's tooltip can be seen.
        QToolTip::hideText();
        const QStringList before = g.Column(column);
        TermFixtures::WriteCounter writes;
        QSignalSpy assigned(&g.grid, &RosterListBox::ShiftsAssigned);
        QSignalSpy released(&g.grid, &RosterListBox::MouseUp);
        g.Click(row, column);
        // An absent tooltip reads as the empty string, which matches the silent row.
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tooltip);
        // A refusal changes nothing: the column, the stored document, the signals and the undo
        // steps all stay as they were. Only MouseUp is sent.
        QCOMPARE(g.Column(column), before);
        QCOMPARE(writes.Total(), 0);
        QCOMPARE(assigned.count(), 0);
        QCOMPARE(released.count(), 1);
        QVERIFY(g.grid.RosterSnapshots().empty());
        QToolTip::hideText();
    }

    void rulesOffAssignsWhatTheRulesRefuse() {
        LoadSmallTerm({});
        Grid g;
        g.grid.SetValidateRules(false);
        // Under the rules, level 1 is refused night blocks. With the rules off, a Thursday click
        // fills its block from Monday, row 0, and marks Saturday, row 5, "OFF".
        g.Click(3, kAdams); // level 1 does not take part in night blocks
        QCOMPARE(g.Text(0, kAdams), QStringLiteral("NB"));
        QCOMPARE(g.Text(5, kAdams), QStringLiteral("OFF"));
    }

    void clearAndLeaveClicks() {
        LoadSmallTerm();
        Grid g;
        QSignalSpy cleared(&g.grid, &RosterListBox::ShiftsCleared);
        QSignalSpy assigned(&g.grid, &RosterListBox::ShiftsAssigned);

        g.grid.SetMode(RosterListBox::Modes::ClearShifts);
        g.Click(2, kAdams); // Theatre and Evening
        QCOMPARE(g.Text(2, kAdams), QString());
        // Clear mode empties the whole cell and reports both of its shifts in one signal.
        QCOMPARE(Ids(cleared, 0), QList<qint64>({Theatre, Evening}));
        QVERIFY(!Roster::CurrentTermDailyRoster()->ShiftAssignment(Day(2), Roster::Shift(Evening)));
        g.Click(5, kAdams); // an "OFF" day: cleared, but no shift to report
        QCOMPARE(g.Text(5, kAdams), QString());
        // Clearing an "OFF" cell sends no second ShiftsCleared, but it still removes the leave
        // from the participants text.
        QCOMPARE(cleared.count(), 1);
        QVERIFY(!StoredParticipants().contains(QStringLiteral("2024-02-10")));

        g.grid.SetMode(RosterListBox::Modes::AssignLeave);
        g.Click(0, kChen); // Theatre becomes "OFF"
        QCOMPARE(g.Text(0, kChen), QStringLiteral("OFF"));
        // Leave mode turns the cell to "OFF" and reports the shift it replaced as cleared.
        QCOMPARE(Ids(cleared, 1), QList<qint64>({Theatre}));
        TermFixtures::WriteCounter writes;
        g.Click(0, kBrown); // annual leave stays and gets no "OFF"
        QCOMPARE(g.Text(0, kBrown), QStringLiteral("Annual L"));
        // Annual leave is kept: nothing is written and no signal is sent.
        QCOMPARE(writes.Total(), 0);
        QCOMPARE(cleared.count(), 2);
        QCOMPARE(assigned.count(), 0);
        // Every click was one undo step of one cell.
        QCOMPARE(g.grid.RosterSnapshots().size(), std::size_t(4));
    }

    // Clicks that have nothing to act on: select and validation modes, no active shift, a release that
    // falls outside the cells.
    void clicksThatChangeNothing() {
        LoadSmallTerm({});
        {
            // With no active shift, neither a click nor a hover changes the cell or draws a
            // marker.
            Grid g(std::nullopt);
            g.Click(2, kChen);
            g.MoveTo(3, kChen);
            QCOMPARE(g.Text(2, kChen), QString());
            QCOMPARE(g.grid.HighlightMarkerCount() + g.grid.BorderMarkerCount(), 0);
        }
        Grid g;
        QSignalSpy released(&g.grid, &RosterListBox::MouseUp);
        for (auto mode : {RosterListBox::Modes::SelectShifts, RosterListBox::Modes::ValidationView}) {
            g.grid.SetMode(mode);
            g.Click(2, kChen);
        }
        // Select and validation modes still send MouseUp for each click.
        QCOMPARE(released.count(), 2);
        g.grid.SetMode(RosterListBox::Modes::AssignShift);
        const QStringList before = g.Column(kChen);
        QTest::mousePress(g.Viewport(), Qt::LeftButton, {}, g.Cell(2, kChen));
        // The press is on Chen's cell and the release is on column 4, away from it, so the column
        // and the undo list stay unchanged.
        QTest::mouseRelease(g.Viewport(), Qt::LeftButton, {}, g.Cell(2, 4));
        QCOMPARE(g.Column(kChen), before);
        QCOMPARE(g.Text(2, kChen), QString());
        QVERIFY(g.grid.RosterSnapshots().empty());
    }
};

PLENMOOR_TEST(TestClickAssignment)
#include "TestClickAssignment.moc"
