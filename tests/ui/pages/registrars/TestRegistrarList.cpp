// The registrar list and its editor: order and cells, filling the editor without writing, every field
// written through, new registrars, and deletes that take the registrar's leave along.
#include "TestRegistry.h"

#include "RegistrarsPageSupport.h"
#include "core/base/Exceptions.h"
#include "ui/controls/ProgramComboBox.h"
#include "ui/controls/ProgramPopupMenu.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

using namespace RegistrarsTest;

class TestRegistrarList : public QObject {
    Q_OBJECT

private slots:
    void listKeepsTheDatabaseOrderAndShowsEachRegistrar() {
        Page p;
        // Registrars sort by level from high to low, then by surname in byte order: within level 3
        // the missing surname comes first, then Baker, then adams, because upper case sorts before
        // lower case.
        const QList<qint64> order = {3, 4, 2, 1, 6, 5};
        // Cells are surname, comma and first name (missing parts leave ", "), level, transition,
        // and a * when the notes hold text; Zeller's empty notes show no mark.
        const QList<QStringList> cells = {
            {"Zeller, Max", "5", "start", ""}, {", ", "3", "start", ""}, {"Baker, Amy", "3", "mid", "*"},
            {"adams, Zoe", "3", "start", ""},  {"Cole, ", "2", "", ""},  {"Baker, Ada", "1", "start", ""}};
        QCOMPARE(p->lb_Registrars()->RowCount(), order.size());
        for (int row = 0; row < order.size(); ++row) {
            QCOMPARE(p->lb_Registrars()->RowTag(row).IntegerValue(), order[row]);
            QCOMPARE(p.RowCells(row), cells[row]);
        }
        // The count label reads Total: followed by the number of rows.
        QCOMPARE(p->findChild<QLabel*>("lbl_RegCount")->text(), QStringLiteral("Total: 6"));
        // Nothing is selected, so nothing can be edited and no leave is listed.
        QCOMPARE(p->SelectedID(), -1);
        QCOMPARE(p->lbl_TitleRegistrar()->text(), QStringLiteral("No Selection"));
        // Every editor for a registrar is disabled while none is selected; a failure prints the
        // control's object name.
        for (QWidget* editor : std::initializer_list<QWidget*>{
                 p->tf_LastName(), p->tf_FirstName(), p->tf_ShortName(), p->pum_level(), p->pum_Transition(),
                 p->ta_Notes(), p->btn_NewLeave()})
            QVERIFY2(!editor->isEnabled(), qPrintable(editor->objectName()));
        // Adding a registrar needs no selection.
        QVERIFY(p->btn_NewRegistrar()->isEnabled());
        QVERIFY(!p->cb_Type()->isVisible());
        QCOMPARE(p->lb_Leave()->RowCount(), 0);
    }

    void anEmptyDocumentListsNothing() {
        // An empty statement list leaves the new document without registrars.
        Page p(QStringList{});
        QCOMPARE(p->lb_Registrars()->RowCount(), 0);
        QCOMPARE(p->findChild<QLabel*>("lbl_RegCount")->text(), QStringLiteral("Total: 0"));
        QCOMPARE(p->lbl_TitleRegistrar()->text(), QStringLiteral("No Selection"));
    }

    void selectingFillsTheEditorAndWritesNothing_data() {
        // Each row selects one registrar and gives the expected title, the four texts, and the
        // level and transition the two popup menus show.
        QTest::addColumn<qint64>("regID");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("texts"); // last, first, short, notes
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("transition");
        QTest::newRow("full record") << qint64(2) << "Baker, Amy"
                                     << QStringList{"Baker", "Amy", "AB", "Part time"} << "3 (AT1)"
                                     << "Middle of year";
        // The title drops the comma when the first name is empty, unlike the list cell, which
        // keeps "Cole, ".
        QTest::newRow("no first name: surname alone")
            << qint64(6) << "Cole" << QStringList{"Cole", "", "C", ""} << "2 (BTY2)"
            << "Middle of year";
        // Registrar 4 has null names and notes, shown as empty text and an empty title.
        QTest::newRow("null texts read as empty")
            << qint64(4) << "" << QStringList{"", "", "", ""} << "3 (AT1)"
            << "Start of year";
    }

    void selectingFillsTheEditorAndWritesNothing() {
        QFETCH(qint64, regID);
        QFETCH(QString, title);
        QFETCH(QStringList, texts);
        QFETCH(QString, level);
        QFETCH(QString, transition);
        Page p;
        // Any write would fail loudly; a selection must not try one.
        Fixtures::Exec({"CREATE TRIGGER no_writes BEFORE UPDATE ON Registrars BEGIN "
                        "SELECT RAISE(ABORT, 'written'); END"});
        ScriptedDialogsGuard dialogs;
        p.Select(1); // another registrar first, so the fill replaces filled fields
        p.Select(regID);
        QCOMPARE(p->SelectedID(), regID);
        QCOMPARE(p->lbl_TitleRegistrar()->text(), title);
        QCOMPARE(QStringList({p->tf_LastName()->text(), p->tf_FirstName()->text(), p->tf_ShortName()->text(),
                              p->ta_Notes()->toPlainText()}),
                 texts);
        QCOMPARE(p->pum_level()->currentText(), level);
        QCOMPARE(p->pum_Transition()->currentText(), transition);
        QVERIFY(p->tf_LastName()->isEnabled() && p->ta_Notes()->isEnabled() &&
                p->btn_NewLeave()->isEnabled());
        QVERIFY(dialogs->shown().empty());
        QVERIFY(!Module_Database::Changed());
        // Registrar 4's null surname stays null, so filling the field wrote no empty string back.
        QCOMPARE(Scalar("SELECT LastName IS NULL FROM Registrars WHERE Reg_ID = 4").toInt(), 1);
        // Registrar 6's list cell is unchanged by the fill.
        QCOMPARE(p.RowCells(p.RowOf(6)), QStringList({"Cole, ", "2", "", ""}));
    }

    void eachEditorWritesItsColumnAtOnce_data() {
        // Each row names the control by object name, the input for it, the column it writes, the
        // stored value expected, and the list cells and title expected afterwards.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("title");
        QTest::newRow("last name") << "tf_LastName"
                                   << "Brown"
                                   << "LastName" << QVariant("Brown")
                                   << QStringList{"Brown, Amy", "3", "mid", "*"} << "Brown, Amy";
        QTest::newRow("first name") << "tf_FirstName"
                                    << "Ann"
                                    << "FirstName" << QVariant("Ann")
                                    << QStringList{"Baker, Ann", "3", "mid", "*"} << "Baker, Ann";
        QTest::newRow("emptied first name keeps the separator")
            << "tf_FirstName"
            << ""
            << "FirstName" << QVariant("") << QStringList{"Baker, ", "3", "mid", "*"} << "Baker, ";
        QTest::newRow("short name changes no cell")
            << "tf_ShortName"
            << "BKR"
            << "ShortName" << QVariant("BKR") << QStringList{"Baker, Amy", "3", "mid", "*"} << "Baker, Amy";
        // Registrar 2 is at level 3, so one row down is level 4, shown as its digit.
        QTest::newRow("level up a row shows the digit")
            << "pum_level"
            << "down"
            << "Level" << QVariant(4) << QStringList{"Baker, Amy", "4", "mid", "*"} << "Baker, Amy";
        // End picks the last level, 5, which the list cell shows as PF until a reload.
        QTest::newRow("last level shows PF")
            << "pum_level"
            << "end"
            << "Level" << QVariant(5) << QStringList{"Baker, Amy", "PF", "mid", "*"} << "Baker, Amy";
        // Home picks the first transition, stored as start.
        QTest::newRow("transition") << "pum_Transition"
                                    << "home"
                                    << "Transition" << QVariant("start")
                                    << QStringList{"Baker, Amy", "3", "start", "*"} << "Baker, Amy";
        // Emptied notes store an empty string, and the * mark goes.
        QTest::newRow("emptied notes clear the mark")
            << "ta_Notes"
            << ""
            << "Notes" << QVariant("") << QStringList{"Baker, Amy", "3", "mid", ""} << "Baker, Amy";
        QTest::newRow("notes") << "ta_Notes"
                               << "On leave in May"
                               << "Notes" << QVariant("On leave in May")
                               << QStringList{"Baker, Amy", "3", "mid", "*"} << "Baker, Amy";
    }

    void eachEditorWritesItsColumnAtOnce() {
        QFETCH(QString, editor);
        QFETCH(QString, input);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, cells);
        QFETCH(QString, title);
        Page p;
        ScriptedDialogsGuard dialogs;
        p.Select(2);
        const int row = p.RowOf(2);
        QWidget* control = p->findChild<QWidget*>(editor);
        QVERIFY(control);
        // Popup controls are driven by keys on the focused control; text fields and notes are
        // typed into.
        if (editor.startsWith("pum_")) {
            control->setFocus();
            QTest::keyClick(control, input == "down"  ? Qt::Key_Down
                                     : input == "end" ? Qt::Key_End
                                                      : Qt::Key_Home);
        } else {
            Page::Type(control, input);
        }
        // Scalar returns numbers as integers and other values as text, so Level compares as a
        // number and the rest as strings.
        QCOMPARE(Scalar("SELECT " + column + " FROM Registrars WHERE Reg_ID = 2"), stored);
        QCOMPARE(p.RowCells(row), cells);
        QCOMPARE(p.RowOf(2), row); // no re-sort until the next reload
        QCOMPARE(p->lbl_TitleRegistrar()->text(), title);
        QVERIFY(Module_Database::Changed());
        QVERIFY(dialogs->shown().empty());
        // The cache follows the write: selecting away and back shows the new value.
        p.Select(1);
        p.Select(2);
        // Only the edited column may differ from registrar 2's fixture values, AB and level 3.
        QCOMPARE(p->tf_ShortName()->text(), column == "ShortName" ? stored.toString() : QStringLiteral("AB"));
        QCOMPARE(p->pum_level()->currentIndex() + 1, column == "Level" ? stored.toInt() : 3);
    }

    void aReloadShowsTheLevelAsADigit() {
        Page p;
        p.Select(2);
        p->pum_level()->setFocus();
        // End sets level 5, which the cell shows as PF right after the write.
        QTest::keyClick(p->pum_level(), Qt::Key_End);
        QCOMPARE(p->lb_Registrars()->CellText(p.RowOf(2), 1), QStringLiteral("PF"));
        // New Registrar reloads the list, after which the same registrar's cell shows the stored
        // digit.
        QTest::mouseClick(p->btn_NewRegistrar(), Qt::LeftButton);
        QCOMPARE(p->lb_Registrars()->CellText(p.RowOf(2), 1), QStringLiteral("5"));
        QCOMPARE(p.RowOf(2), 0); // now sorted among the level-5 registrars, before "Zeller"
    }

    void aFailedWriteIsShownAndTheEditorShowsTheStoredValue() {
        Page p;
        // The trigger fires only for updates that set LastName, and its text follows the page's
        // error prefix in the shown message.
        Fixtures::Exec({"CREATE TRIGGER no_renames BEFORE UPDATE OF LastName ON Registrars BEGIN "
                        "SELECT RAISE(ABORT, 'renames are locked'); END"});
        ScriptedDialogsGuard dialogs;
        p.Select(2);
        Page::Type(p->tf_LastName(), QStringLiteral("X"));
        QCOMPARE(dialogs->Texts(), QStringList{"An error occurred. renames are locked"});
        // The field, the title and the list cell all return to the stored surname, and the
        // document stays unmarked.
        QCOMPARE(p->tf_LastName()->text(), QStringLiteral("Baker"));
        QCOMPARE(p->lbl_TitleRegistrar()->text(), QStringLiteral("Baker, Amy"));
        QCOMPARE(p.RowCells(p.RowOf(2))[0], QStringLiteral("Baker, Amy"));
        QCOMPARE(Scalar("SELECT LastName FROM Registrars WHERE Reg_ID = 2"), QVariant("Baker"));
        QVERIFY(!Module_Database::Changed());
        // The other fields still write.
        Page::Type(p->tf_FirstName(), QStringLiteral("Ann"));
        QCOMPARE(Scalar("SELECT FirstName FROM Registrars WHERE Reg_ID = 2"), QVariant("Ann"));
        // No further message, because the first-name write went through.
        QCOMPARE(dialogs->Texts().size(), 1);
    }

    void newRegistrarIsAddedWithDefaultsAndSelected() {
        Page p;
        // The window is made active so the focus check below sees the page's focus widget.
        p.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.page.get()));
        // Registrar 3 is selected first, to show that the new registrar takes both the selection
        // and the typed text.
        p.Select(3);
        QTest::mouseClick(p->btn_NewRegistrar(), Qt::LeftButton);
        QCOMPARE(p->lb_Registrars()->RowCount(), 7);
        QCOMPARE(p->findChild<QLabel*>("lbl_RegCount")->text(), QStringLiteral("Total: 7"));
        // The new registrar has the highest id.
        const qint64 newID = Scalar("SELECT MAX(Reg_ID) FROM Registrars").toLongLong();
        QCOMPARE(p->SelectedID(), newID);
        const int row = p.RowOf(newID);
        QCOMPARE(p->lb_Registrars()->ListIndex(), row);
        QCOMPARE(row, 5); // among level 1, before "Baker" since its surname is still missing
        // A new registrar has no names, level 1, transition start and no notes.
        QCOMPARE(p.RowCells(row), QStringList({", ", "1", "start", ""}));
        QCOMPARE(p->lbl_TitleRegistrar()->text(), QString());
        QCOMPARE(p->tf_LastName()->text(), QString());
        QCOMPARE(p->pum_level()->currentText(), QStringLiteral("1 (BTY1)"));
        QCOMPARE(p->pum_Transition()->currentText(), QStringLiteral("Start of year"));
        QVERIFY(p->tf_LastName()->isEnabled());
        // Focus moves to the surname field so the user can type at once.
        QCOMPARE(QApplication::focusWidget(), p->tf_LastName());
        QCOMPARE(p->lb_Leave()->RowCount(), 0);
        QVERIFY(Module_Database::Changed());
        // Typing names the new registrar, not the one selected before.
        QTest::keyClicks(p->tf_LastName(), QStringLiteral("Young"));
        QCOMPARE(Scalar(QStringLiteral("SELECT LastName FROM Registrars WHERE Reg_ID = %1").arg(newID)),
                 QVariant("Young"));
        QCOMPARE(Scalar("SELECT LastName FROM Registrars WHERE Reg_ID = 3"), QVariant("Zeller"));
    }

    void deleteAsksFirstAndTakesTheLeaveAlong_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("cancel") << int(Dialogs::Cancel);
        QTest::newRow("proceed") << int(Dialogs::Action);
    }

    void deleteAsksFirstAndTakesTheLeaveAlong() {
        QFETCH(int, answer);
        QStringList statements = SixRegistrars();
        // Two leave records for registrar 2 and one for registrar 1.
        statements
            << "INSERT INTO Leave (Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES "
               "(2, 'Annual Leave', '2026-01-05', '2026-01-09'), (2, 'ADO', '2026-02-02', '2026-02-02'), "
               "(1, 'Study Leave', '2026-03-02', '2026-03-03')";
        Page p(statements);
        ScriptedDialogsGuard dialogs;
        // Registrar 5 is selected so the click lands on a row that is not selected.
        p.Select(5);
        dialogs->NextAlert(answer);
        // The trash of a row that is not selected selects it before the question.
        Page::Click(p->lb_Registrars(), p.RowOf(2), 4);
        QCOMPARE(dialogs->Texts(), QStringList{"Are you sure you want to delete this record?"});
        // Registrar 1's leave is untouched whatever the answer.
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Leave WHERE Reg_fID = 1").toInt(), 1);
        if (answer == Dialogs::Cancel) {
            // Cancel leaves registrar 2 selected, since the click selected it, with its two leave
            // rows listed.
            QCOMPARE(p->SelectedID(), 2);
            QCOMPARE(p->lb_Registrars()->RowCount(), 6);
            QCOMPARE(p->lb_Leave()->RowCount(), 2);
            QCOMPARE(Scalar("SELECT COUNT(*) FROM Leave WHERE Reg_fID = 2").toInt(), 2);
            QVERIFY(!Module_Database::Changed());
            return;
        }
        // Proceed removes the registrar and all its leave, clears the selection, and empties and
        // disables the editor.
        QCOMPARE(p.RowOf(2), -1);
        QCOMPARE(p->findChild<QLabel*>("lbl_RegCount")->text(), QStringLiteral("Total: 5"));
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Registrars WHERE Reg_ID = 2").toInt(), 0);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Leave WHERE Reg_fID = 2").toInt(), 0);
        QCOMPARE(p->SelectedID(), -1);
        QCOMPARE(p->lb_Registrars()->ListIndex(), -1);
        QCOMPARE(p->lbl_TitleRegistrar()->text(), QStringLiteral("No Selection"));
        QCOMPARE(p->tf_FirstName()->text(), QString());
        QVERIFY(!p->tf_FirstName()->isEnabled());
        QCOMPARE(p->lb_Leave()->RowCount(), 0);
        QVERIFY(Module_Database::Changed());
    }

    void aRegistrarMadeAfterADeleteStartsWithoutLeave() {
        // SQLite gives the next registrar the highest id again once the last one is gone.
        QStringList statements = SixRegistrars();
        // Registrar 6 has the highest id and the only leave record.
        statements << "INSERT INTO Leave (Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES "
                      "(6, 'Annual Leave', '2026-01-05', '2026-01-09')";
        Page p(statements);
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Action);
        // Deletes registrar 6 with the scripted answer, then adds a new registrar.
        Page::Click(p->lb_Registrars(), p.RowOf(6), 4);
        QTest::mouseClick(p->btn_NewRegistrar(), Qt::LeftButton);
        QCOMPARE(p->SelectedID(), 6);
        // The new registrar takes id 6 but lists no leave, because the old leave went with the
        // delete.
        QCOMPARE(p->lb_Leave()->RowCount(), 0);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Leave").toInt(), 0);
    }

    void aFailedDeleteLeavesRegistrarAndLeave() {
        QStringList statements = SixRegistrars();
        statements
            << "INSERT INTO Leave (Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES "
               "(2, 'Annual Leave', '2026-01-05', '2026-01-09')"
            << "CREATE TRIGGER keep BEFORE DELETE ON Registrars BEGIN SELECT RAISE(ABORT, 'kept'); END";
        Page p(statements);
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Action);
        bool raised = false;
        try {
            p.Select(2);
            // The list's handler is what a trash click reaches after "Proceed".
            p->lb_Registrars()->ButtonPressed(QStringLiteral("trash"), p.RowOf(2), 4);
        } catch (const DatabaseException&) {
            raised = true;
        }
        QVERIFY(raised);
        // The failed delete leaves the registrar's leave, all six registrars and the unmarked
        // document as they were.
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Leave WHERE Reg_fID = 2").toInt(), 1);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Registrars").toInt(), 6);
        QVERIFY(!Module_Database::Changed());
    }
};

PLENMOOR_TEST(TestRegistrarList)
#include "TestRegistrarList.moc"
