// The Shift Rules page: rule types and their shift choices, the rule list, Save with its exact stored
// text, new and delete, and the cache it drops when it closes.
#include "TestRegistry.h"

#include "ScriptedDialogs.h"
#include "ShiftsPageSupport.h"
#include "core/model/ReferenceData.h"
#include "core/model/Shift.h"
#include "ui/pages/PageRegistry.h"
#include "ui/pages/shifts/cc_ShiftRules.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace ShiftsPageTest;

namespace {

// Shifts of every type; names chosen so that byte order differs from a case-blind order.
void ShiftsOfEveryType() {
    // Shift types 2, 12, 496, 497 and 510 are all present, so each popup filter has something to
    // keep and something to drop. Shift 3 is lowercase 'day' in type 496: uppercase letters sort
    // before lowercase, so byte order gives Late, Ward, day, while a case-blind order would put
    // day first.
    Fixtures::NewDocument();
    Fixtures::Exec({
        "INSERT INTO Shifts (Shift_ID, Name, Type) VALUES "
        "(3, 'day', 496), (7, 'Late', 496), (5, 'Clinic', 497), (8, 'Admin', 497), (2, 'Night', 510), "
        "(6, 'Sat', 12), (4, 'Holiday', 2), (9, 'Ward', 496)",
    });
}

// Runs one INSERT per value, so each value must be a complete parenthesised row tuple with
// SQL-quoted text; Rule may be NULL or any text.
void Rules(const QStringList& values) {
    for (const QString& value : values)
        Fixtures::Exec({"INSERT INTO ShiftRules (Rule_ID, Type, Rule) VALUES " + value});
}

// Expects every column to have a header item, since the item is used without a null check.
QStringList Headings(EditableListBox* list) {
    QStringList headings;
    for (int column = 0; column < list->columnCount(); ++column)
        headings << list->horizontalHeaderItem(column)->text();
    return headings;
}

// Reads the displayed text, so a shift ID that resolves to no name shows up here as an empty
// string.
QStringList Column(EditableListBox* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->RowCount(); ++row)
        texts << list->CellText(row, column);
    return texts;
}

} // namespace

class TestShiftRulesPage : public QObject {
    Q_OBJECT

private slots:
    // qobject_cast returns null when the registry builds a different page type, and the QVERIFY
    // then fails.
    void navigationShowsThePage() {
        Fixtures::NewDocument();
        std::unique_ptr<QWidget> page(PageRegistry::Create(Module_Navigation::Layouts::ShiftRules));
        QVERIFY(qobject_cast<cc_ShiftRules*>(page.get()));
    }

    // Four MinSumLevel rules (IDs 4, 9, 12, 15) and one AllowTogether rule (ID 6). The page opens
    // on Minimum Seniority, so only four rows appear. Their Rule No column counts 1 to 4 by
    // position, not by Rule_ID.
    void openingShowsTheLastMinimumSeniorityRule() {
        ShiftsOfEveryType();
        Rules({"(4, 'MinSumLevel', '{\"Shift1\":3,\"Shift2\":7,\"MinSumLevel\":4}')",
               "(6, 'AllowTogether', '{\"Shift1\":5,\"Shift2\":3}')",
               "(9, 'MinSumLevel', '{\"Shift1\":2,\"Shift2\":6,\"MinSumLevel\":3}')",
               "(12, 'MinSumLevel', NULL)",
               "(15, 'MinSumLevel', '{\"Shift1\":4,\"Shift2\":2,\"MinSumLevel\":10}')"});
        auto page = Show<cc_ShiftRules>();
        QVERIFY(page);
        EditableListBox* list = List(page.get());
        QCOMPARE(page->pum_Type()->currentText(), QStringLiteral("Minimum Seniority"));
        QCOMPARE(page->findChild<QLabel*>("lbl_RuleExplanation")->text(),
                 QStringLiteral(
                     "Set the minimum sum of years of training for registrars doing simultaneous shifts"));
        // Every shift, by type value and then by name in byte order.
        const QStringList everyShift{"Holiday", "Sat", "Late", "Ward", "day", "Admin", "Clinic", "Night"};
        // Ordered by type value, then by name: type 2 Holiday, type 12 Sat, type 496 Late, Ward
        // and day, type 497 Admin and Clinic, type 510 Night.
        QCOMPARE(Captions(page->pum_Shift1()), everyShift);
        QCOMPARE(Captions(page->pum_Shift2()), everyShift);
        QCOMPARE(Captions(page->pum_MinSumLevel()),
                 QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));

        // The blank fifth heading belongs to the delete column, which is the only column given the
        // trash button.
        QCOMPARE(Headings(list), QStringList({"Rule No", "Shift 1", "Shift 2", "Min Combined Years", " "}));
        QCOMPARE(list->BuiltInButtonArray(), QStringList({"", "", "", "", "trash"}));
        QCOMPARE(Column(list, 0), QStringList({"1", "2", "3", "4"}));
        // Rule 4 has Shift1 3, which is day; rule 9 has 2, which is Night; rule 12 has a NULL
        // Rule, so its row is blank; rule 15 has 4, which is Holiday. Column 3 follows the same
        // rows: 4, 3, blank, 10.
        QCOMPARE(Column(list, 1), QStringList({"day", "Night", "", "Holiday"}));
        QCOMPARE(Column(list, 3), QStringList({"4", "3", "", "10"}));
        // Each row's tag is its Rule_ID, not its position, so row 2 carries 12.
        QCOMPARE(list->RowTag(2), Variant(12));
        // The source dictionary is keyed by Rule_ID in list order, so its keys match the row tags.
        QList<qint64> keys;
        for (const Variant& key : page->SourceDict()->Keys())
            keys << key.IntegerValue();
        QCOMPARE(keys, (QList<qint64>{4, 9, 12, 15}));
        // The last row is selected on opening. Rule 15's Shift1 4 and Shift2 2 then select the
        // Holiday and Night entries, whose tags are Shift_IDs.
        QCOMPARE(list->ListIndex(), 3);
        QCOMPARE(page->SelectedID(), 15);
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("Minimum Seniority Rule"));
        QCOMPARE(SelectedTag(page->pum_Shift1()), Variant(4));
        QCOMPARE(SelectedTag(page->pum_Shift2()), Variant(2));
        QCOMPARE(page->pum_MinSumLevel()->currentText(), QStringLiteral("10"));
        QVERIFY(page->btn_Save()->isEnabled());
        QVERIFY(page->pum_MinSumLevel()->isVisible());
        QVERIFY(!page->pum_Shift3()->isVisible());
        // Show cleared the flag after the page opened, so a true value here would mean that
        // filling the list or popups wrote to the document.
        QVERIFY(!Module_Database::Changed());

        // A stored rule shows without raising a popup change.
        QSignalSpy shift1(page->pum_Shift1(), &ProgramPopupMenu::ChangeTriggered);
        // The spies are attached only after opening, so they count just the signals caused by the
        // click below.
        QSignalSpy level(page->pum_MinSumLevel(), &ProgramPopupMenu::ChangeTriggered);
        // Row 0 is rule 4, so the popups load day (3), Late (7) and level 4.
        ClickCell(list, 0, 1);
        QCOMPARE(SelectedTag(page->pum_Shift1()), Variant(3));
        QCOMPARE(SelectedTag(page->pum_Shift2()), Variant(7));
        QCOMPARE(page->pum_MinSumLevel()->currentText(), QStringLiteral("4"));
        QCOMPARE(shift1.count() + level.count(), 0);
        // A rule never saved selects no row, but can be edited and saved.
        ClickCell(list, 2, 1);
        // Rule 12 has a NULL Rule, so no popup entry matches and each popup reports index -1.
        QCOMPARE(page->pum_Shift1()->SelectedRowIndex(), -1);
        QCOMPARE(page->pum_MinSumLevel()->SelectedRowIndex(), -1);
        QVERIFY(page->pum_Shift1()->isEnabled());
    }

    // Three rules; only IDs 6 and 7 are AllowTogether, so that view lists two rows while rule 4
    // stays hidden.
    void allowTogetherOffersNonOTThenWeekdayShifts() {
        ShiftsOfEveryType();
        Rules({"(4, 'MinSumLevel', '{\"Shift1\":3,\"Shift2\":7,\"MinSumLevel\":4}')",
               "(6, 'AllowTogether', '{\"Shift1\":5,\"Shift2\":3}')",
               "(7, 'AllowTogether', '{\"Shift1\":8,\"Shift2\":9}')"});
        auto page = Show<cc_ShiftRules>();
        EditableListBox* list = List(page.get());
        // Choose only sets the current index. Everything checked below comes from the page
        // reacting to that index change.
        Choose(page->pum_Type(), QStringLiteral("Allow Together"));
        QCOMPARE(page->findChild<QLabel*>("lbl_RuleExplanation")->text(),
                 QStringLiteral("Set shifts that a single registrar can be allocated to on the same day"));
        // Shift 1 keeps only type 497 shifts and Shift 2 only type 496 shifts, each list in byte
        // order.
        QCOMPARE(Captions(page->pum_Shift1()), QStringList({"Admin", "Clinic"}));
        QCOMPARE(Captions(page->pum_Shift2()), QStringList({"Late", "Ward", "day"}));
        QCOMPARE(Headings(list), QStringList({"Rule No", "Shift 1", "Shift 2", " "}));
        QCOMPARE(list->BuiltInButtonArray(), QStringList({"", "", "", "trash"}));
        QCOMPARE(Column(list, 0), QStringList({"1", "2"}));
        // Rule 6's Shift2 is 3, which is day; rule 7's is 9, which is Ward.
        QCOMPARE(Column(list, 2), QStringList({"day", "Ward"}));
        // Unlike the Minimum Seniority title, this one has no "Rule" suffix.
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("Allow Together"));
        // The selected last row is rule 7, whose Shift1 8 is Admin.
        QCOMPARE(SelectedTag(page->pum_Shift1()), Variant(8));
        QVERIFY(!page->pum_MinSumLevel()->isVisible());
        QVERIFY(!page->lbl_MinSumLevel()->isVisible());

        // A rule whose first shift is no longer non-OT cannot show it, and must be filled again to save.
        Fixtures::Exec({"UPDATE Shifts SET Type = 496 WHERE Shift_ID = 5"});
        // Switching type reloads the list and the popups from the document. Minimum Seniority
        // still shows only rule 4, and its Shift 1 popup lists all eight shifts, including Clinic
        // under its new type.
        Choose(page->pum_Type(), QStringLiteral("Minimum Seniority"));
        QCOMPARE(Column(list, 0), QStringList({"1"}));
        QCOMPARE(Captions(page->pum_Shift1()).size(), 8);
        QVERIFY(page->pum_MinSumLevel()->isVisible());
        Choose(page->pum_Type(), QStringLiteral("Allow Together"));
        // Row 0 is rule 6. Its Shift1 is 5 (Clinic), which now has type 496 and has left the Shift
        // 1 list, so nothing can be selected.
        ClickCell(list, 0, 1);
        QCOMPARE(page->pum_Shift1()->SelectedRowIndex(), -1);
        // The guard records each alert text and supplies scripted answers for the rest of the
        // test.
        ScriptedDialogsGuard dialogs;
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        QCOMPARE(dialogs->Texts(), QStringList({"Please fill in all fields"}));
    }

    // No rules are inserted, so the page opens on an empty list.
    void newSaveAndDeleteStoreExactly() {
        ShiftsOfEveryType();
        auto page = Show<cc_ShiftRules>();
        EditableListBox* list = List(page.get());
        QCOMPARE(list->RowCount(), 0);
        // With no row there is nothing to edit, so both Save and the shift popups start disabled.
        QVERIFY(!page->btn_Save()->isEnabled());
        QVERIFY(!page->pum_Shift1()->isEnabled());

        QTest::mouseClick(page->btn_New(), Qt::LeftButton);
        // New writes a row straight away, with the current type and a NULL Rule. ifnull turns that
        // NULL into text so the whole row compares as one string.
        QCOMPARE(Stored("SELECT Type || '|' || ifnull(Rule, 'NULL') FROM ShiftRules"),
                 Variant("MinSumLevel|NULL"));
        QVERIFY(Module_Database::Changed());
        QCOMPARE(list->ListIndex(), 0);
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("Minimum Seniority Rule"));
        QVERIFY(page->btn_Save()->isEnabled());

        ScriptedDialogsGuard dialogs;
        // The flag is cleared here so the next check can show that a refused Save leaves the
        // document untouched.
        Module_Database::SetChanged(false);
        Choose(page->pum_Shift1(), QStringLiteral("day"));
        Choose(page->pum_Shift2(), QStringLiteral("Late"));
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        // Level is still unset, so Save refuses with an alert, the Rule stays NULL and the changed
        // flag stays false.
        QCOMPARE(dialogs->Texts(), QStringList({"Please fill in all fields"}));
        QCOMPARE(Stored("SELECT Rule IS NULL FROM ShiftRules"), Variant(1));
        QVERIFY(!Module_Database::Changed());

        Choose(page->pum_MinSumLevel(), QStringLiteral("4"));
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        // day is 3 and Late is 7, and level 4 was chosen. The stored text has exactly this key
        // order and no spaces.
        QCOMPARE(Stored("SELECT Rule FROM ShiftRules"),
                 Variant("{\"Shift1\":3,\"Shift2\":7,\"MinSumLevel\":4}"));
        QCOMPARE(list->RowCount(), 1);
        QCOMPARE(Column(list, 1) + Column(list, 2) + Column(list, 3), QStringList({"day", "Late", "4"}));
        QCOMPARE(list->ListIndex(), 0);
        QVERIFY(Module_Database::Changed());

        Choose(page->pum_Type(), QStringLiteral("Allow Together"));
        // New uses the type now shown, so this row is AllowTogether.
        QTest::mouseClick(page->btn_New(), Qt::LeftButton);
        Choose(page->pum_Shift1(), QStringLiteral("Clinic"));
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        // With Shift 2 still unset, this Save gives a second alert.
        QCOMPARE(dialogs->Texts().size(), 2);
        Choose(page->pum_Shift2(), QStringLiteral("Ward"));
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        // Clinic is 5 and Ward is 9. The AllowTogether text carries no MinSumLevel key.
        QCOMPARE(Stored("SELECT Type || Rule FROM ShiftRules WHERE Type = 'AllowTogether'"),
                 Variant("AllowTogether{\"Shift1\":5,\"Shift2\":9}"));

        Module_Database::SetChanged(false);
        // Scripts the answer for the confirmation that the delete click raises.
        dialogs->NextAlert(Dialogs::Action);
        // The Allow Together list has four columns, so column 3 is the trash column.
        ClickCell(list, 0, 3);
        QCOMPARE(Stored("SELECT count(*) FROM ShiftRules WHERE Type = 'AllowTogether'"), Variant(0));
        QCOMPARE(list->RowCount(), 0);
        // Deleting the only visible row leaves no selection: the ID becomes -1, the title becomes
        // No Selection, and the editors are disabled and cleared.
        QCOMPARE(page->SelectedID(), -1);
        QCOMPARE(page->lbl_TitleSingle()->text(), QStringLiteral("No Selection"));
        QVERIFY(!page->btn_Save()->isEnabled());
        QVERIFY(!page->pum_Shift1()->isEnabled());
        QCOMPARE(page->pum_Shift1()->SelectedRowIndex(), -1);
        QVERIFY(Module_Database::Changed());
        // Save cannot be pressed with nothing selected, and writes nothing if it were.
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        // group_concat over every remaining row shows that only the MinSumLevel rule is left and
        // is unchanged.
        QCOMPARE(Stored("SELECT group_concat(Rule) FROM ShiftRules"),
                 Variant("{\"Shift1\":3,\"Shift2\":7,\"MinSumLevel\":4}"));
    }

    void savingAnEarlierRuleLeavesTheLastSelected() {
        ShiftsOfEveryType();
        Rules({"(1, 'MinSumLevel', '{\"Shift1\":3,\"Shift2\":7,\"MinSumLevel\":4}')",
               "(2, 'MinSumLevel', '{\"Shift1\":9,\"Shift2\":7,\"MinSumLevel\":2}')",
               "(3, 'MinSumLevel', '{\"Shift1\":2,\"Shift2\":6,\"MinSumLevel\":5}')"});
        auto page = Show<cc_ShiftRules>();
        EditableListBox* list = List(page.get());
        // Row 0 is rule 1; only its level is changed, to 6.
        ClickCell(list, 0, 1);
        Choose(page->pum_MinSumLevel(), QStringLiteral("6"));
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        QCOMPARE(Stored("SELECT Rule FROM ShiftRules WHERE Rule_ID = 1"),
                 Variant("{\"Shift1\":3,\"Shift2\":7,\"MinSumLevel\":6}"));
        // After the save, the selection returns to the last row rather than staying on the edited
        // one, so the level popup shows rule 3's 5.
        QCOMPARE(list->ListIndex(), 2);
        QCOMPARE(page->SelectedID(), 3);
        QCOMPARE(page->pum_MinSumLevel()->currentText(), QStringLiteral("5"));
    }

    // Rule 1 names a shift 99 that does not exist; rule 2 has Shift1 0 and a null Shift2; rule 3
    // is not JSON; rule 4 is a JSON array. All four still list.
    void damagedRulesStillList() {
        ShiftsOfEveryType();
        Rules({"(1, 'MinSumLevel', '{\"Shift1\":3,\"Shift2\":99,\"MinSumLevel\":4}')",
               "(2, 'MinSumLevel', '{\"Shift1\":0,\"Shift2\":null,\"MinSumLevel\":2}')",
               "(3, 'MinSumLevel', 'not json')", "(4, 'MinSumLevel', '[3, 7]')"});
        auto page = Show<cc_ShiftRules>();
        EditableListBox* list = List(page.get());
        QCOMPARE(Column(list, 0), QStringList({"1", "2", "3", "4"}));
        // Only rule 1's Shift1 3 (day) resolves. Rule 2 keeps its level 2 even though both of its
        // shifts are blank.
        QCOMPARE(Column(list, 1), QStringList({"day", "", "", ""}));
        QCOMPARE(Column(list, 2), QStringList({"", "", "", ""}));
        QCOMPARE(Column(list, 3), QStringList({"4", "2", "", ""}));
        // The damaged last rule is still selected, and Save stays enabled for it.
        QCOMPARE(page->SelectedID(), 4);
        QVERIFY(page->btn_Save()->isEnabled());
    }

    void closingLetsTheRosterReadTheSavedRules() {
        ShiftsOfEveryType();
        Rules({"(1, 'MinSumLevel', NULL)"});
        // The only rule has a NULL Rule, so the cache starts without this pair.
        QVERIFY(!Roster::MinSumLevelDict().HasKey(QStringLiteral("2:6")));
        auto page = Show<cc_ShiftRules>();
        // The single NULL rule is selected on opening, so these choices fill that rule.
        Choose(page->pum_Shift1(), QStringLiteral("Night"));
        Choose(page->pum_Shift2(), QStringLiteral("Sat"));
        Choose(page->pum_MinSumLevel(), QStringLiteral("3"));
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        // The rule is saved, yet the cache is still unchanged while the page stays open.
        QVERIFY(!Roster::MinSumLevelDict().HasKey(QStringLiteral("2:6")));
        page->close();
        // After close, the lookup uses key 6:2, built from Sat's ID 6 and Night's ID 2, and finds
        // the chosen level 3.
        QCOMPARE(Roster::MinSumLevelDict().Value(QStringLiteral("6:2")), Variant(3));
    }

    // The rules that the roster's checks keep are read again after each write of the page.
    void ruleQueriesSeeThePagesWritesAtOnce() {
        ShiftsOfEveryType();
        // Clinic is 5 and Ward is 9. No AllowTogether rule exists yet, so the first check is
        // false.
        const Roster::Shift clinic(5), ward(9);
        QVERIFY(!clinic.AllowTogether(ward));
        auto page = Show<cc_ShiftRules>();
        Choose(page->pum_Type(), QStringLiteral("Allow Together"));
        QTest::mouseClick(page->btn_New(), Qt::LeftButton);
        Choose(page->pum_Shift1(), QStringLiteral("Clinic"));
        Choose(page->pum_Shift2(), QStringLiteral("Ward"));
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        // The saved rule applies without closing the page.
        QVERIFY(clinic.AllowTogether(ward));
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Action);
        ClickCell(List(page.get()), 0, 3);
        // Deleting the rule removes the permission again at once.
        QVERIFY(!clinic.AllowTogether(ward));
    }

    // The roster's checks already hold the rules when one is edited: the saved edit applies at once, while
    // the page is still open, and the old rule no longer does.
    void anEditedRuleAppliesAtOnce() {
        // Rule 4 gives day and Late a level of 4; rule 6 allows Clinic with day.
        ShiftsOfEveryType();
        Rules({"(4, 'MinSumLevel', '{\"Shift1\":3,\"Shift2\":7,\"MinSumLevel\":4}')",
               "(6, 'AllowTogether', '{\"Shift1\":5,\"Shift2\":3}')"});
        const Roster::Shift day(3), late(7), clinic(5), ward(9);
        QCOMPARE(day.MinSumLevel(late), qint64(4));
        QVERIFY(clinic.AllowTogether(day));
        QVERIFY(!clinic.AllowTogether(ward));
        auto page = Show<cc_ShiftRules>();
        // Rule 4 is the only MinSumLevel rule, so it is the one selected and edited.
        QCOMPARE(page->SelectedID(), 4);
        Choose(page->pum_MinSumLevel(), QStringLiteral("6"));
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        QCOMPARE(day.MinSumLevel(late), qint64(6));

        Choose(page->pum_Type(), QStringLiteral("Allow Together"));
        // Row 0 is rule 6, the only AllowTogether rule.
        ClickCell(List(page.get()), 0, 1);
        Choose(page->pum_Shift2(), QStringLiteral("Ward"));
        QTest::mouseClick(page->btn_Save(), Qt::LeftButton);
        QCOMPARE(Stored("SELECT Rule FROM ShiftRules WHERE Rule_ID = 6"),
                 Variant("{\"Shift1\":5,\"Shift2\":9}"));
        // Moving rule 6's Shift2 from day to Ward both grants the new pair and removes the old
        // one.
        QVERIFY(clinic.AllowTogether(ward));
        QVERIFY(!clinic.AllowTogether(day));
    }

    void pageFollowsTheWindowWhereTheAnchorsSay() {
        Fixtures::NewDocument();
        auto page = Show<cc_ShiftRules>();
        // Resized to 1200 by 621, the list stretches to end 52 below and 598 right of its far
        // edges, with its top-left corner at 20, 74. Save keeps 22 pixels to the right edge and 20
        // to the bottom, while the Type popup keeps its fixed position.
        page->resize(1200, 621);
        QCOMPARE(List(page.get())->geometry(), QRect(20, 74, 582, 495));
        QCOMPARE(page->btn_Save()->geometry(), QRect(1098, 581, 80, 20));
        QCOMPARE(page->pum_Shift2()->geometry(), QRect(807, 123, 170, 20));
        QCOMPARE(page->pum_Type()->geometry(), QRect(148, 19, 200, 20));
    }
};

PLENMOOR_TEST(TestShiftRulesPage)

#include "TestShiftRulesPage.moc"
