// The Shifts page: new shifts, the editors' stored values and list echoes, the level mask, delete, failed
// writes and the cache it drops when it closes.
#include "TestRegistry.h"

#include "ScriptedDialogs.h"
#include "ShiftsPageSupport.h"
#include "TypeKeys.h"
#include "core/model/ReferenceData.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/pages/PageRegistry.h"
#include "ui/pages/shifts/cc_Shifts.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace ShiftsPageTest;

namespace {

// One weekday shift with every column set, and a second one to move the selection to.
void TwoShifts(qint64 participants = 0) {
    // Early (key 4) takes the participant mask passed in, so the level-box tests can start from
    // any mask. Night Float (key 9) keeps 31, which the tests below read as all six boxes ticked.
    Fixtures::NewDocument();
    Fixtures::Exec(
        {QStringLiteral("INSERT INTO Shifts (Shift_ID, Name, ShortName, Type, ShiftTime, BlockStartDay, "
                        "Duration, BlockDaysPre, BlockDaysPost, Participants) VALUES "
                        "(4, 'Early', 'E', 496, '07:00-15:00', 6, 3, 2, 1, %1), "
                        "(9, 'Night Float', 'NF', 510, '21:00-07:00', 0, 7, 0, 6, 31)")
             .arg(participants)});
}

// The five popup editors in a fixed order. Two checks share it: that none has a selection before a
// shift is chosen, and, through the spies, that selecting a shift fires none of them.
QList<ProgramPopupMenu*> Popups(const cc_Shifts& page) {
    return {page.pum_Type(), page.pum_BlockStartDay(), page.pum_Duration(), page.pum_BlockDaysPre(),
            page.pum_BlockDaysPost()};
}

// Reads the six participant boxes as one list: index 0 is the "All" box, then the five levels in
// order. For example, mask 30 reads false, false, true, true, true, true.
QList<bool> Ticks(const cc_Shifts& page) {
    QList<bool> ticks;
    for (int index = 0; index < 6; ++index)
        ticks << page.chk_Participants(index)->isChecked();
    return ticks;
}

} // namespace

class TestShiftsPage : public QObject {
    Q_OBJECT

private slots:
    void navigationShowsThePage() {
        Fixtures::NewDocument();
        // The registry must build a cc_Shifts for the Shifts layout, named after its class, so a
        // wrong mapping or object name fails here.
        std::unique_ptr<QWidget> page(PageRegistry::Create(Module_Navigation::Layouts::Shifts));
        QVERIFY(qobject_cast<cc_Shifts*>(page.get()));
        QCOMPARE(page->objectName(), QStringLiteral("cc_Shifts"));
    }

    // The empty document gives an empty list, a disabled name field and the plain "Shift" title.
    // Only the click on New creates a row, marks the document changed and writes the defaults.
    void newShiftGetsTheDefaultsAndIsSelectedForEditing() {
        Fixtures::NewDocument();
        auto page = Show<cc_Shifts>();
        QVERIFY(page);
        EditableListBox* list = List(page.get());
        QCOMPARE(list->RowCount(), 0);
        QVERIFY(!page->tf_Name()->isEnabled());
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("Shift"));
        // Each popup offers its rows and shows none before a shift is selected.
        QCOMPARE(Captions(page->pum_Type()), QStringList({"Weekday", "Weekend", "Public Holiday",
                                                          "Night Shift", "Day Session (non-OT)"}));
        QCOMPARE(Captions(page->pum_BlockStartDay()),
                 QStringList(
                     {"N/A", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
        QCOMPARE(Captions(page->pum_Duration()), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
        QCOMPARE(Captions(page->pum_BlockDaysPost()), QStringList({"0", "1", "2", "3", "4", "5", "6"}));
        for (ProgramPopupMenu* popup : Popups(*page))
            QCOMPARE(popup->SelectedRowIndex(), -1);

        QTest::mouseClick(page->btn_New(), Qt::LeftButton);
        QCOMPARE(list->RowCount(), 1);
        // Nine cells per row: type short name, name, short name, time, days before, days after,
        // start day, duration and the delete column. A start day of 0 leaves its cell blank.
        QCOMPARE(RowTexts(list, 0), QStringList({"WD", "New Shift", "", "", "0", "0", "", "1", ""}));
        QCOMPARE(list->ListIndex(), 0);
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("New Shift"));
        QCOMPARE(page->tf_Name()->text(), QStringLiteral("New Shift"));
        QCOMPARE(page->tf_ShortName()->text(), QString());
        QCOMPARE(page->tf_ShiftTime()->text(), QString());
        QCOMPARE(SelectedTag(page->pum_Type()), Variant(496));
        QCOMPARE(SelectedTag(page->pum_BlockDaysPre()), Variant(0));
        QCOMPARE(SelectedTag(page->pum_BlockDaysPost()), Variant(0));
        QCOMPARE(SelectedTag(page->pum_Duration()), Variant(1));
        QCOMPARE(SelectedTag(page->pum_BlockStartDay()), Variant(0));
        QCOMPARE(Ticks(*page), QList<bool>(6, false));
        QVERIFY(page->tf_Name()->isEnabled());
        // Days before stays disabled on a new shift even though it shows 0.
        QVERIFY(!page->pum_BlockDaysPre()->isEnabled());
        QCOMPARE(page->focusWidget(), page->tf_Name());
        QVERIFY(Module_Database::Changed());
        // The row is read back with ifnull, so a NULL short name shows as "null". The new shift
        // stores no short name, although its field shows empty.
        QCOMPARE(Stored("SELECT Name || '|' || Type || '|' || Duration || '|' || Participants || '|' || "
                        "ifnull(ShortName, 'null') FROM Shifts"),
                 Variant("New Shift|496|1|0|null"));
    }

    // The new shift's default name is selected as its editing begins: what the user types is its name.
    void typingNamesTheNewShift() {
        TwoShifts();
        auto page = Show<cc_Shifts>();
        // The window has to be active before typing, or keys sent to the window would not reach
        // the name field that New focused.
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        QTest::mouseClick(page->btn_New(), Qt::LeftButton);
        TypeIntoWindow(page.get(), QStringLiteral("Day Block"));
        // Keys 4 and 9 exist, so the new shift gets key 10. The typed text replaced the default
        // name instead of being appended to it, and row 2, the new last row, echoes it.
        QCOMPARE(Stored("SELECT Name FROM Shifts WHERE Shift_ID = 10"), Variant("Day Block"));
        QCOMPARE(List(page.get())->CellText(2, 1), QStringLiteral("Day Block"));
        QCOMPARE(Stored("SELECT group_concat(Name, '|') FROM Shifts WHERE Shift_ID < 10"),
                 Variant("Early|Night Float"));
    }

    // With keys 2, 4 and 9 present, the new shift takes 10, one above the highest key. It is
    // appended as row 3 even though a lower key exists.
    void newShiftComesLastAfterDeletedKeys() {
        TwoShifts();
        Fixtures::Exec({"INSERT INTO Shifts (Shift_ID, Name) VALUES (2, 'Low key')"});
        auto page = Show<cc_Shifts>();
        QTest::mouseClick(page->btn_New(), Qt::LeftButton);
        EditableListBox* list = List(page.get());
        QCOMPARE(list->RowCount(), 4);
        QCOMPARE(list->ListIndex(), 3);
        QCOMPARE(list->RowTag(3), Variant(10));
        QCOMPARE(list->CellText(3, 1), QStringLiteral("New Shift"));
    }

    // Selecting a row only loads values into the editors. The spies on every text field, popup and
    // box must stay at zero and the document must stay unchanged, so an editor that writes back
    // while being filled fails here.
    void selectingAShiftFillsTheEditorsWithoutWriting() {
        TwoShifts(30);
        auto page = Show<cc_Shifts>();
        EditableListBox* list = List(page.get());
        QCOMPARE(RowTexts(list, 0),
                 QStringList({"WD", "Early", "E", "07:00-15:00", "2", "1", "Friday", "3", ""}));
        // A shift without a start day shows an empty cell.
        QCOMPARE(RowTexts(list, 1),
                 QStringList({"NS", "Night Float", "NF", "21:00-07:00", "0", "6", "", "7", ""}));

        // unique_ptr keeps each spy at a fixed address as the vector grows, because QSignalSpy
        // cannot be copied or moved.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (ProgramTextField* field : {page->tf_Name(), page->tf_ShortName(), page->tf_ShiftTime()})
            spies.push_back(std::make_unique<QSignalSpy>(field, &ProgramTextField::TextChange));
        for (ProgramPopupMenu* popup : Popups(*page))
            spies.push_back(std::make_unique<QSignalSpy>(popup, &ProgramPopupMenu::ChangeTriggered));
        for (int index = 0; index < 6; ++index)
            spies.push_back(
                std::make_unique<QSignalSpy>(page->chk_Participants(index), &ProgramCheckBox::Action));

        ClickCell(list, 0, 1);
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("Early"));
        QCOMPARE(page->tf_ShiftTime()->text(), QStringLiteral("07:00-15:00"));
        QCOMPARE(SelectedTag(page->pum_BlockStartDay()), Variant(6));
        // BlockStartDay 6 selects Friday, and days before 2 shows as the caption "2".
        QCOMPARE(page->pum_BlockDaysPre()->currentText(), QStringLiteral("2"));
        // 30: levels 2 to 5, so neither "All" nor "Reg 1".
        QCOMPARE(Ticks(*page), QList<bool>({false, false, true, true, true, true}));
        ClickCell(list, 1, 1);
        QCOMPARE(page->tf_Name()->text(), QStringLiteral("Night Float"));
        QCOMPARE(SelectedTag(page->pum_Type()), Variant(510));
        // Night Float stores start day 0, which selects the "N/A" row, while its list cell stays
        // blank.
        QCOMPARE(SelectedTag(page->pum_BlockStartDay()), Variant(0));
        QCOMPARE(Ticks(*page), QList<bool>(6, true));
        for (const auto& spy : spies)
            QCOMPARE(spy->count(), 0);
        QVERIFY(!Module_Database::Changed());
    }

    // Type 511, duration 9 and mask 63 match no popup row, so the type cell is blank and both
    // popups select nothing. 63 & 31 = 31 sets all five level bits, so all six boxes tick, and
    // loading still writes nothing.
    void unknownStoredValuesSelectNoRow() {
        Fixtures::NewDocument();
        Fixtures::Exec(
            {"INSERT INTO Shifts (Name, Type, Duration, Participants) VALUES ('Odd', 511, 9, 63)"});
        auto page = Show<cc_Shifts>();
        EditableListBox* list = List(page.get());
        QCOMPARE(list->CellText(0, 0), QString());
        ClickCell(list, 0, 1);
        QCOMPARE(page->pum_Type()->SelectedRowIndex(), -1);
        QCOMPARE(page->pum_Duration()->SelectedRowIndex(), -1);
        // Only the five level bits count for the boxes.
        QCOMPARE(Ticks(*page), QList<bool>(6, true));
        QVERIFY(!Module_Database::Changed());
    }

    // Each row names a popup by object name, the caption to choose, the column and value it must
    // store, and the list column and text it must echo.
    void editorsStoreTheirColumnAndEchoTheListCell_data() {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("listColumn");
        QTest::addColumn<QString>("cell");
        QTest::newRow("night shift") << "pum_Type"
                                     << "Night Shift"
                                     << "Type" << qint64(510) << 0 << "NS";
        QTest::newRow("non-OT") << "pum_Type"
                                << "Day Session (non-OT)"
                                << "Type" << qint64(497) << 0 << "Non-OT";
        QTest::newRow("public holiday") << "pum_Type"
                                        << "Public Holiday"
                                        << "Type" << qint64(2) << 0 << "PH";
        QTest::newRow("sunday") << "pum_BlockStartDay"
                                << "Sunday"
                                << "BlockStartDay" << qint64(1) << 6 << "Sunday";
        QTest::newRow("monday") << "pum_BlockStartDay"
                                << "Monday"
                                << "BlockStartDay" << qint64(2) << 6 << "Monday";
        // Choosing "N/A" stores 0 and the echo shows the caption, whereas the initial fill leaves
        // a stored 0 blank.
        QTest::newRow("no start day") << "pum_BlockStartDay"
                                      << "N/A"
                                      << "BlockStartDay" << qint64(0) << 6 << "N/A";
        QTest::newRow("duration") << "pum_Duration"
                                  << "7"
                                  << "Duration" << qint64(7) << 7 << "7";
        QTest::newRow("days after") << "pum_BlockDaysPost"
                                    << "4"
                                    << "BlockDaysPost" << qint64(4) << 5 << "4";
    }
    void editorsStoreTheirColumnAndEchoTheListCell() {
        QFETCH(QString, popup);
        QFETCH(QString, caption);
        QFETCH(QString, column);
        QFETCH(qint64, stored);
        QFETCH(int, listColumn);
        QFETCH(QString, cell);
        TwoShifts();
        auto page = Show<cc_Shifts>();
        EditableListBox* list = List(page.get());
        ClickCell(list, 0, 1);
        // The other shift's value is read first, so the check below can prove that the write
        // touched only key 4.
        const Variant other = Stored("SELECT " + column + " FROM Shifts WHERE Shift_ID = 9");
        // findChild looks the popup up by object name, so the data rows depend on those names
        // staying as they are.
        Choose(page->findChild<ProgramPopupMenu*>(popup), caption);
        QCOMPARE(Stored("SELECT " + column + " FROM Shifts WHERE Shift_ID = 4"), Variant(stored));
        QCOMPARE(list->CellText(0, listColumn), cell);
        QVERIFY(Module_Database::Changed());
        // The other shift is untouched, and the cached row follows: selecting the shift again shows the
        // value.
        QCOMPARE(Stored("SELECT " + column + " FROM Shifts WHERE Shift_ID = 9"), other);
        // Moving away and back reloads the editors from the page's cached row. The chosen caption
        // only reappears if the cache was updated along with the table.
        ClickCell(list, 1, 1);
        ClickCell(list, 0, 1);
        QCOMPARE(page->findChild<ProgramPopupMenu*>(popup)->currentText(), caption);
    }

    // Clearing the field already writes an empty name, and every key after that writes again.
    void typingWritesEveryKeystrokeAndEchoes() {
        TwoShifts();
        auto page = Show<cc_Shifts>();
        EditableListBox* list = List(page.get());
        ClickCell(list, 0, 1);
        page->tf_Name()->clear();
        QCOMPARE(Stored("SELECT Name FROM Shifts WHERE Shift_ID = 4"), Variant(""));
        QStringList seen;
        // This slot is connected after the page's own handler, and Qt calls slots in connection
        // order. So each read sees the value written for that keystroke: "E", then "Ev".
        QObject::connect(page->tf_Name(), &ProgramTextField::TextChange, page.get(),
                         [&] { seen << Stored("SELECT Name FROM Shifts WHERE Shift_ID = 4").StringValue(); });
        QTest::keyClicks(page->tf_Name(), QStringLiteral("Ev"));
        QCOMPARE(seen, QStringList({"E", "Ev"}));
        QCOMPARE(list->CellText(0, 1), QStringLiteral("Ev"));
        // The title follows only when the shift is selected again.
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("Early"));

        // Selecting all and pressing Delete stores an empty string, not NULL, and empties the echo
        // cell. A typed space is stored as is, without trimming.
        page->tf_ShortName()->selectAll();
        QTest::keyClick(page->tf_ShortName(), Qt::Key_Delete);
        QCOMPARE(Stored("SELECT ShortName FROM Shifts WHERE Shift_ID = 4"), Variant(""));
        QCOMPARE(list->CellText(0, 2), QString());
        QTest::keyClicks(page->tf_ShiftTime(), QStringLiteral(" "));
        QCOMPARE(Stored("SELECT ShiftTime FROM Shifts WHERE Shift_ID = 4"), Variant("07:00-15:00 "));
    }

    // Box n, for n from 1 to 5, flips bit 2^(n-1): 0 with box 3 gives 4, 31 without box 2 gives
    // 29, and 15 with box 5 gives 31, which also ticks "All". Box 0 sets or clears all five level
    // bits at once.
    void levelBoxesEditTheMask_data() {
        QTest::addColumn<qint64>("mask");
        QTest::addColumn<int>("box");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QList<bool>>("ticks");
        QTest::newRow("tick level 3")
            << qint64(0) << 3 << qint64(4) << QList<bool>{false, false, false, true, false, false};
        QTest::newRow("last level completes all") << qint64(15) << 5 << qint64(31) << QList<bool>(6, true);
        QTest::newRow("untick level 2")
            << qint64(31) << 2 << qint64(29) << QList<bool>{false, true, false, true, true, true};
        QTest::newRow("tick all") << qint64(5) << 0 << qint64(31) << QList<bool>(6, true);
        QTest::newRow("untick all") << qint64(31) << 0 << qint64(0) << QList<bool>(6, false);
        // A bit above the five levels is kept, so the mask is never exactly "all".
        QTest::newRow("foreign bit kept")
            << qint64(47) << 5 << qint64(63) << QList<bool>{false, true, true, true, true, true};
        // 32 with box 0 gives 32 | 31 = 63, yet "All" stays unticked because the mask is not
        // exactly 31. Unticking "All" on 63 clears every bit, the foreign one included.
        QTest::newRow("all keeps foreign bit")
            << qint64(32) << 0 << qint64(63) << QList<bool>{false, true, true, true, true, true};
        QTest::newRow("untick all clears everything")
            << qint64(63) << 0 << qint64(0) << QList<bool>(6, false);
    }
    void levelBoxesEditTheMask() {
        QFETCH(qint64, mask);
        QFETCH(int, box);
        QFETCH(qint64, stored);
        QFETCH(QList<bool>, ticks);
        TwoShifts(mask);
        auto page = Show<cc_Shifts>();
        ClickCell(List(page.get()), 0, 1);
        QTest::mouseClick(page->chk_Participants(box), Qt::LeftButton, {}, QPoint(8, 10));
        QCOMPARE(Stored("SELECT Participants FROM Shifts WHERE Shift_ID = 4"), Variant(stored));
        QCOMPARE(Ticks(*page), ticks);
    }

    // Mask 1 ticks level 1 only. The trigger is created after the row is selected, so loading
    // succeeds and only the edits below are refused. SetChanged(false) clears the flag so the
    // final check sees only those edits.
    void refusedWriteIsReportedAndNotShownAsStored() {
        TwoShifts(1);
        auto page = Show<cc_Shifts>();
        EditableListBox* list = List(page.get());
        ClickCell(list, 0, 1);
        ScriptedDialogsGuard dialogs;
        Fixtures::Exec(
            {"CREATE TRIGGER Refuse BEFORE UPDATE ON Shifts BEGIN SELECT RAISE(ABORT, 'refused'); END"});
        Module_Database::SetChanged(false);

        // A refused write leaves the typed text in the field but not in the list cell. A refused
        // popup choice stays on tag 496, whose cell reads WD, and a refused box click is unticked
        // again.
        QTest::keyClicks(page->tf_Name(), QStringLiteral("x"));
        QCOMPARE(page->tf_Name()->text(), QStringLiteral("Earlyx"));
        QCOMPARE(list->CellText(0, 1), QStringLiteral("Early"));
        Choose(page->pum_Type(), QStringLiteral("Night Shift"));
        QCOMPARE(list->CellText(0, 0), QStringLiteral("WD"));
        QCOMPARE(SelectedTag(page->pum_Type()), Variant(496));
        QTest::mouseClick(page->chk_Participants(2), Qt::LeftButton, {}, QPoint(8, 10));
        QCOMPARE(Ticks(*page), QList<bool>({false, true, false, false, false, false}));
        // Each of the three refused writes shows one error dialog. Its text starts with the fixed
        // prefix and carries the trigger's message.
        QCOMPARE(dialogs->shown().size(), size_t(3));
        for (const auto& shown : dialogs->shown())
            QVERIFY2(shown.message.startsWith(QStringLiteral("An error occurred. ")) &&
                         shown.message.contains(QStringLiteral("refused")),
                     qPrintable(shown.message));
        QVERIFY(!Module_Database::Changed());

        // Once writes go through again, the mask is computed from what is stored.
        Fixtures::Exec({"DROP TRIGGER Refuse"});
        // Unticking level 1 on the stored mask 1 gives 0; if the refused tick of level 2 had been
        // kept in memory, the result would be 2. The name and type also show that the refused
        // edits never reached the table.
        QTest::mouseClick(page->chk_Participants(1), Qt::LeftButton, {}, QPoint(8, 10));
        QCOMPARE(Stored("SELECT Participants || Name || Type FROM Shifts WHERE Shift_ID = 4"),
                 Variant("0Early496"));
    }

    // Column 8 is the delete cell. The first alert is cancelled, which leaves rows, selection,
    // title and change flag as they were.
    void deleteAsksThenRemovesTheShiftAndItsRules() {
        TwoShifts();
        Fixtures::Exec(
            {"INSERT INTO ShiftRules (Type, Rule) VALUES ('AllowTogether', '{\"Shift1\":9,\"Shift2\":4}'), "
             "('MinSumLevel', '{\"Shift1\":9,\"Shift2\":9,\"MinSumLevel\":3}'), "
             "('EquivalentShifts', '{\"Shift1\":4,\"Shift2\":9,\"Shift3\":null}')"});
        // Night Float is loaded before the page opens, so the test can show that its rule lookup
        // changes after the delete without the object being rebuilt.
        const Roster::Shift nightFloat(9);
        QCOMPARE(nightFloat.EquivalentShiftGroup(), QStringLiteral("Group3"));
        auto page = Show<cc_Shifts>();
        EditableListBox* list = List(page.get());
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Cancel);
        ClickCell(list, 0, 8);
        QCOMPARE(list->RowCount(), 2);
        QCOMPARE(list->ListIndex(), 0);
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("Early"));
        QVERIFY(!Module_Database::Changed());

        dialogs->NextAlert(Dialogs::Action);
        // Confirming removes Early, clears the selection, and empties and disables the editors. Of
        // the three rules, only the one that names shift 9 alone survives; the other two name
        // shift 4.
        ClickCell(list, 0, 8);
        QCOMPARE(dialogs->Texts(),
                 QStringList(2, QStringLiteral("Are you sure you want to delete this record?")));
        QCOMPARE(list->RowCount(), 1);
        QCOMPARE(list->CellText(0, 1), QStringLiteral("Night Float"));
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("No Selection"));
        QVERIFY(!page->tf_Name()->isEnabled());
        QCOMPARE(page->tf_Name()->text(), QString());
        QCOMPARE(page->pum_BlockDaysPre()->SelectedRowIndex(), -1);
        QVERIFY(Module_Database::Changed());
        QCOMPARE(Stored("SELECT group_concat(Rule, ';') FROM ShiftRules"),
                 Variant("{\"Shift1\":9,\"Shift2\":9,\"MinSumLevel\":3}"));
        // The roster's checks no longer apply the deleted rules, though the page is still open.
        QCOMPARE(nightFloat.EquivalentShiftGroup(), QStringLiteral("Single9"));
    }

    void closingLetTheNextReaderSeeTheEdits() {
        TwoShifts();
        // ShiftDict counts shifts from a cache. A shift added while the page is open is only
        // counted after closing the page drops that cache.
        QCOMPARE(Roster::ShiftDict(Roster::Shift::Types::AllShifts).Count(), 2);
        auto page = Show<cc_Shifts>();
        QTest::mouseClick(page->btn_New(), Qt::LeftButton);
        // Still the cached two shifts while the page is open.
        QCOMPARE(Roster::ShiftDict(Roster::Shift::Types::AllShifts).Count(), 2);
        page->close();
        QCOMPARE(Roster::ShiftDict(Roster::Shift::Types::AllShifts).Count(), 3);
    }

    void pageFollowsTheWindowWhereTheAnchorsSay() {
        Fixtures::NewDocument();
        auto page = Show<cc_Shifts>();
        // The expected rectangles fix where each control lands at this size. A changed anchor on
        // the list, the New button, the sixth box or the list title shows up here as a different
        // geometry.
        page->resize(1300, 621);
        QCOMPARE(List(page.get())->geometry(), QRect(20, 74, 981, 495));
        QCOMPARE(page->btn_New()->geometry(), QRect(921, 581, 80, 20));
        QCOMPARE(page->chk_Participants(5)->geometry(), QRect(1128, 461, 66, 20));
        QCOMPARE(page->lbl_TitleList()->geometry(), QRect(20, 20, 130, 20));
    }
};

PLENMOOR_TEST(TestShiftsPage)

#include "TestShiftsPage.moc"
