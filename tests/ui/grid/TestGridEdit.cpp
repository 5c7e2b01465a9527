// The grid's clipboard and undo: copy, cut and paste of rectangles, their edge cases, undo of every kind of
// step, the ten-step limit, and the enablement of the Edit menu.
#include "TestRegistry.h"

#include "GridHarness.h"
#include "core/base/Global.h"
#include "core/base/Json.h"
#include "core/model/DailyRoster.h"

#include <QAction>
#include <QSignalSpy>

using namespace GridHarness;
using Slot = Roster::DailyAllocation::AllocationTypes;

namespace {

QList<qint64> Ids(const QSignalSpy& spy, int call) {
    return spy.at(call).at(0).value<QList<qint64>>();
}

// Copies the rectangle and selects the target cell, as the user does with the menu-shortcut key held.
void CopyTo(Grid& g, QPoint fromTopLeft, QPoint fromBottomRight, QPoint target) {
    g.Select(fromTopLeft.y(), fromTopLeft.x(), fromBottomRight.y(), fromBottomRight.x());
    QVERIFY(g.grid.EditCopyHandler());
    g.Select(target.y(), target.x(), target.y(), target.x());
}

// Term 2 set up with the small term's participants and every shift but Evening.
void LoadSecondTermWithoutEvening() {
    SQLiteDatabase& db = Module_Database::DB();
    VariantArray shifts =
        Json::Parse(db.SelectSQL(QStringLiteral("SELECT Shifts FROM Terms WHERE Term_ID = 1"))
                        .rows.at(0)
                        .at(0)
                        .StringValue())
            .ArrayValue();
    shifts.RemoveAt(1); // Evening
    Dictionary roster;
    for (int n = 0; n < 14; ++n) {
        VariantArray daySlots;
        for (const Variant& shift : shifts) {
            Dictionary slot;
            slot.Set(QStringLiteral("Shift_ID"), shift.DictionaryValue().Value(QStringLiteral("Shift_ID")));
            slot.Set(QStringLiteral("AllocatedReg"), Variant());
            daySlots.Append(slot);
        }
        roster.Set(Module_Global::SQLDate(QDate(2024, 2, 19).addDays(n)), daySlots);
    }
    db.ExecuteSQL(
        QStringLiteral("UPDATE Terms SET Participants = ?, Shifts = ?, DailyRoster = ? WHERE Term_ID = 2"),
        {ParticipantsText(), Json::Generate(shifts), Json::Generate(roster)});
    Roster::SetCurrentTermID(UnrosteredTermID);
    Roster::DropCurrentTerm();
    Roster::LoadCurrentTerm();
}

} // namespace

class TestGridEdit : public QObject {
    Q_OBJECT

private slots:
    void pasteCases_data() {
        QTest::addColumn<bool>("offBesideShifts"); // Adams' Wednesday is made "OFF" beside its two shifts
        QTest::addColumn<QPoint>("source");        // (column, row)
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("two shifts onto a free day")
            << false << QPoint(kAdams, 2) << QPoint(kChen, 3) << "TH/EV" << QList<qint64>{Theatre, Evening};
        QTest::newRow("onto itself") << false << QPoint(kAdams, 2) << QPoint(kAdams, 2) << "TH/EV"
                                     << QList<qint64>{Theatre, Evening, Theatre, Evening};
        QTest::newRow("only the OFF of OFF with shifts")
            << true << QPoint(kAdams, 2) << QPoint(kChen, 3) << "OFF" << QList<qint64>{};
        QTest::newRow("an empty cell empties the target")
            << false << QPoint(kChen, 4) << QPoint(kChen, 1) << "" << QList<qint64>{NightBlock};
        QTest::newRow("an empty cell leaves annual leave")
            << false << QPoint(kChen, 4) << QPoint(kBrown, 0) << "Annual L" << QList<qint64>{};
        QTest::newRow("weekday shift onto a weekend")
            << false << QPoint(kBrown, 3) << QPoint(kChen, 5) << "" << QList<qint64>{WeekendCall};
        QTest::newRow("shift another registrar holds that day")
            << false << QPoint(kAdams, 0) << QPoint(kChen, 3) << "" << QList<qint64>{};
        QTest::newRow("shifts onto annual leave")
            << false << QPoint(kAdams, 2) << QPoint(kBrown, 1) << "Annual L" << QList<qint64>{};
    }

    void pasteCases() {
        QFETCH(bool, offBesideShifts);
        QFETCH(QPoint, source);
        QFETCH(QPoint, target);
        QFETCH(QString, text);
        QFETCH(QList<qint64>, ids);
        LoadSmallTerm();
        Grid g;
        if (offBesideShifts)
            g.grid.AppendLeave(2, kAdams, QStringLiteral("OFF"));
        CopyTo(g, source, source, target);
        QSignalSpy assigned(&g.grid, &RosterListBox::ShiftsAssigned);
        const std::size_t steps = g.grid.RosterSnapshots().size();
        QVERIFY(g.grid.EditPasteHandler());
        QCOMPARE(g.Text(target.y(), target.x()), text);
        QCOMPARE(assigned.count(), 1);
        QCOMPARE(Ids(assigned, 0), ids);
        QCOMPARE(g.grid.RosterSnapshots().size(), steps + 1);
        // The model agrees with the cell.
        const auto cell = g.grid.ShiftAllocationAt(target.y(), target.x());
        const auto registrar = Roster::Reg(QStringLiteral("index"), target.x());
        for (const auto& held : {cell->NonOT, cell->OT}) {
            if (held)
                QVERIFY(Roster::CurrentTermDailyRoster()->ShiftAssignment(Day(target.y()), *held) ==
                        registrar);
        }
    }

    // The pasted block starts at the pressed cell, whichever corner that is, and is cut at the grid's edges.
    void pasteAnchorsAtThePressAndIsClipped() {
        LoadSmallTerm();
        Grid g;
        g.Select(6, kBrown, 4,
                 kAdams); // dragged from the bottom-right corner: Friday, "OFF" Saturday, Sunday
        QVERIFY(g.grid.EditCopyHandler());
        g.Select(12, kChen, 11, kBrown); // pressed at the bottom-right again: the anchor
        QVERIFY(g.grid.CanPaste());
        QVERIFY(g.grid.EditPasteHandler());
        QCOMPARE(g.Text(13, kChen), QStringLiteral("OFF")); // Adams' Saturday, one row below the anchor
        QCOMPARE(g.Text(11, kBrown), QString());            // above and left of the anchor: untouched
        // Of three rows and two columns only two cells lie within the grid.
        QCOMPARE(g.grid.RosterSnapshots().back().CellSnapshotArray.size(), std::size_t(2));
    }

    void cutAndItsUndo() {
        LoadSmallTerm();
        Grid g;
        const QString rosterBefore = StoredDailyRoster();
        QSignalSpy cleared(&g.grid, &RosterListBox::ShiftsCleared);
        QSignalSpy assigned(&g.grid, &RosterListBox::ShiftsAssigned);
        g.Select(2, kAdams, 3, kBrown);
        QVERIFY(g.grid.EditCutHandler());
        QCOMPARE(g.Text(2, kAdams) + g.Text(3, kBrown), QString());
        QCOMPARE(Ids(cleared, 0), QList<qint64>({Theatre, Evening, DayWard}));
        QVERIFY(!Roster::CurrentTermDailyRoster()->ShiftAssignment(Day(3), Roster::Shift(DayWard)));
        QVERIFY(g.grid.EditUndoHandler());
        QCOMPARE(g.Text(2, kAdams), QStringLiteral("TH/EV"));
        QCOMPARE(g.Text(3, kBrown), QStringLiteral("DW"));
        QCOMPARE(assigned.count(), 1); // an undo always reports assignments
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(StoredDailyRoster(), rosterBefore);

        // Cells without shifts still report the cut; outside selection mode a cut does nothing.
        g.Select(3, kChen, 4, kChen);
        QVERIFY(g.grid.EditCutHandler());
        QCOMPARE(Ids(cleared, 1), QList<qint64>());
        g.grid.SetMode(RosterListBox::Modes::AssignShift);
        QVERIFY(!g.grid.EditCutHandler());
        QCOMPARE(cleared.count(), 2);
    }

    // A shift moved by a paste from one registrar to another of the same day goes back to its first holder
    // alone, in the document as in the cells.
    void undoOfAPastePutsTheRosterBackExactly() {
        LoadSmallTerm();
        Grid g;
        g.grid.AppendShift(4, kBrown, Roster::Shift(Evening), Slot::ByShiftType);
        g.grid.AppendShift(4, kChen, Roster::Shift(DayWard), Slot::ByShiftType);
        const QString rosterBefore = StoredDailyRoster();
        const QString participantsBefore = StoredParticipants();
        CopyTo(g, QPoint(kBrown, 4), QPoint(kChen, 4), QPoint(kBrown, 3)); // Brown holds Day Ward on day 3
        QVERIFY(g.grid.EditPasteHandler());
        QCOMPARE(g.Text(3, kBrown), QStringLiteral("EV"));
        QCOMPARE(g.Text(3, kChen), QStringLiteral("DW"));
        QVERIFY(g.grid.EditUndoHandler());
        QCOMPARE(g.Text(3, kBrown), QStringLiteral("DW"));
        QCOMPARE(g.Text(3, kChen), QString());
        QVERIFY(!g.grid.ShiftAllocationAt(3, kChen)->OT);
        QCOMPARE(StoredDailyRoster(), rosterBefore);
        QCOMPARE(StoredParticipants(), participantsBefore);
    }

    // With the rules off a block's rest day can fall on a held shift and show both, and an "OFF" written
    // into a cell keeps the shift already there; whatever later action changes that cell, its undo brings
    // back the "OFF" and the shift, OT or not, in the cell and in both texts.
    void undoRestoresOffBesideAShift_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("nonOT");
        for (bool nonOT : {false, true}) {
            const QByteArray beside = nonOT ? " beside a non-OT shift" : " beside an OT shift";
            QTest::newRow("leave click" + beside) << 0 << nonOT;
            QTest::newRow("clear click" + beside) << 1 << nonOT;
            QTest::newRow("cut" + beside) << 2 << nonOT;
            QTest::newRow("paste of an empty cell" + beside) << 3 << nonOT;
        }
    }
    void undoRestoresOffBesideAShift() {
        QFETCH(int, action);
        QFETCH(bool, nonOT);
        // Chen's Sunday holds Weekend Call under a night block's rest day; his Monday holds Theatre.
        const qint64 row = nonOT ? 0 : 6;
        const qint64 held = nonOT ? Theatre : WeekendCall;
        const QString shown = nonOT ? QStringLiteral("OFF/TH") : QStringLiteral("OFF/WE");
        std::vector<Holder> holders;
        for (const Holder& h : StoredHolders()) {
            if (h.regID != Chen)
                holders.push_back(h);
        }
        holders.push_back({Module_Global::SQLDate(Day(int(row))), held, Chen});
        LoadSmallTerm(holders);
        Grid g(NightBlock);
        g.grid.SetValidateRules(false);
        if (nonOT)
            g.grid.AppendLeave(row, kChen, QStringLiteral("OFF"));
        else
            g.Click(2, kChen); // Monday to Friday, rest days Saturday and Sunday
        QCOMPARE(g.Text(row, kChen), shown);
        const QString rosterBefore = StoredDailyRoster();
        const QString participantsBefore = StoredParticipants();
        QVERIFY(participantsBefore.contains(
            QStringLiteral("\"%1\":\"OFF\"").arg(Module_Global::SQLDate(Day(int(row))))));

        switch (action) {
        case 0:
        case 1:
            g.grid.SetMode(action == 0 ? RosterListBox::Modes::AssignLeave
                                       : RosterListBox::Modes::ClearShifts);
            g.Click(row, kChen);
            break;
        case 2:
            g.Select(row, kChen, row, kChen);
            QVERIFY(g.grid.EditCutHandler());
            break;
        default:
            CopyTo(g, QPoint(kChen, 7), QPoint(kChen, 7), QPoint(kChen, int(row)));
            QVERIFY(g.grid.EditPasteHandler());
            break;
        }
        QVERIFY(g.Text(row, kChen) != shown);
        QVERIFY(g.grid.EditUndoHandler());

        QCOMPARE(g.Text(row, kChen), shown);
        QCOMPARE(StoredDailyRoster(), rosterBefore);
        QCOMPARE(StoredParticipants(), participantsBefore);
        const auto chen = Roster::Reg(QStringLiteral("index"), kChen);
        QCOMPARE(Roster::CurrentTermDailyRoster()->ShiftAssignment(Day(int(row)), Roster::Shift(held)), chen);
        QCOMPARE(chen->Allocation(Day(int(row)))->ToString(), shown);
    }

    void undoKeepsTenSteps() {
        LoadSmallTerm({});
        Grid g(DayWard);
        QSignalSpy assigned(&g.grid, &RosterListBox::ShiftsAssigned);
        // Eleven steps of one cell each: eight assignments and three clearing clicks.
        for (int day : {0, 1, 2, 3, 4, 8, 9, 11})
            g.Click(day, kChen);
        g.Click(0, kAdams); // Day Ward on day 0 is Chen's: refused, no step
        g.grid.SetMode(RosterListBox::Modes::ClearShifts);
        for (int day : {8, 9, 11})
            g.Click(day, kBrown);
        QCOMPARE(g.grid.RosterSnapshots().size(), std::size_t(10));
        for (int undo = 0; undo < 10; ++undo)
            QVERIFY(g.grid.EditUndoHandler());
        const int calls = assigned.count();
        QVERIFY(g.grid.EditUndoHandler()); // nothing left
        QCOMPARE(assigned.count(), calls);
        // The oldest step is gone: the first assignment stays.
        QCOMPARE(g.Text(0, kChen), QStringLiteral("DW"));
        QCOMPARE(g.Text(1, kChen), QString());
    }

    // The clipboard outlives a term change, but a shift the new term does not have is not pasted.
    void clipboardAcrossTerms() {
        LoadSmallTerm();
        Grid g;
        g.Select(2, kAdams, 2, kAdams);
        QVERIFY(g.grid.EditCopyHandler());
        LoadSecondTermWithoutEvening();
        g.grid.InitializeDailyRoster();
        QVERIFY(g.grid.RosterSnapshots().empty());
        g.Select(3, kChen, 3, kChen);
        QVERIFY(g.grid.EditPasteHandler());
        QCOMPARE(g.Text(3, kChen), QStringLiteral("TH"));
    }

    void editMenuFollowsTheGrid() {
        LoadSmallTerm({});
        Grid g(DayWard);
        QAction copy, paste, undo;
        QSignalSpy changes(&g.grid, &RosterListBox::EditStateChanged);
        const auto enabled = [&] {
            g.grid.EnableMenuItems(&copy, &paste, &undo);
            return QString::fromLatin1("%1%2%3")
                .arg(copy.isEnabled())
                .arg(paste.isEnabled())
                .arg(undo.isEnabled());
        };
        QCOMPARE(enabled(), QStringLiteral("000"));
        g.Select(3, kChen, 4, kChen);
        QCOMPARE(enabled(), QStringLiteral("100")); // nothing copied yet: no paste
        int seen = changes.count();
        QVERIFY(seen > 0);
        QVERIFY(g.grid.EditCopyHandler());
        QVERIFY(changes.count() > seen);
        QCOMPARE(enabled(), QStringLiteral("110"));
        seen = changes.count();
        g.grid.SetMode(RosterListBox::Modes::AssignShift);
        QVERIFY(changes.count() > seen);
        QCOMPARE(enabled(), QStringLiteral("000"));
        seen = changes.count();
        g.Click(3, kChen);
        QVERIFY(changes.count() > seen);
        QCOMPARE(enabled(), QStringLiteral("001"));
        seen = changes.count();
        QVERIFY(g.grid.EditUndoHandler());
        QVERIFY(changes.count() > seen);
        QCOMPARE(enabled(), QStringLiteral("000"));
    }
};

PLENMOOR_TEST(TestGridEdit)
#include "TestGridEdit.moc"
