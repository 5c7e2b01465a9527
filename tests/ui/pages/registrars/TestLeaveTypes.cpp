// The leave types window: its rows, renames in place, new and deleted types, the first type that cannot be
// deleted, and Done refreshing the page's leave-type box.
#include "TestRegistry.h"

#include "PixelCount.h"
#include "RegistrarsPageSupport.h"
#include "ui/controls/NavButton.h"
#include "ui/controls/ProgramComboBox.h"
#include "ui/pages/registrars/win_LeaveTypes.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

using namespace RegistrarsTest;

namespace {

// The page with the new-leave form open and the leave types window opened from its button.
struct Window : Page {
    // Set by the constructor from Open, and null if clicking the button left the page holding no
    // window.
    win_LeaveTypes* window = nullptr;

    // Selects registrar 1 and opens the new-leave form before the leave-types button is clicked,
    // the order a user follows to reach that button.
    Window(const QStringList& statements = SixRegistrars()) : Page(statements) {
        Select(1);
        QTest::mouseClick(page->btn_NewLeave(), Qt::LeftButton);
        window = Open();
    }
    // Clicks the page's leave-types button and returns whatever window the page then holds, or
    // null; each call clicks again, so a test can open a second window over the first.
    win_LeaveTypes* Open() {
        QTest::mouseClick(page->btn_LeaveTypes(), Qt::LeftButton);
        win_LeaveTypes* opened = page->LeaveTypesWindow();
        if (opened)
            [&] { QVERIFY(QTest::qWaitForWindowExposed(opened)); }();
        return opened;
    }
    EditableListBox* List() { return window->LeaveTypesListbox(); }
    // Reads one column's text from every row of the window's list, top to bottom; column 0 holds
    // names and column 1 short names.
    QStringList Column(int column) {
        QStringList texts;
        for (int row = 0; row < List()->RowCount(); ++row)
            texts << List()->CellText(row, column);
        return texts;
    }
    // The open in-place editor; closed ones linger until deleted later.
    QLineEdit* Editor() {
        // Only visibility tells the live editor apart from the others under the viewport; null
        // means no edit is in progress.
        for (QLineEdit* editor : List()->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // Types the text into the cell's in-place editor and ends the edit with the key.
    void EditCell(int row, int column, const QString& text, Qt::Key end = Qt::Key_Return) {
        // The edit is started through the list itself, so the test relies on no mouse trigger.
        List()->EditCell(row, column);
        QLineEdit* editor = Editor();
        QVERIFY(editor);
        // Select all then type replaces the old text; Delete empties the cell when the new text is
        // empty, since typing nothing would leave the old selection in place.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, end);
        // The delegate commits a Return on the next turn of the event loop.
        QCoreApplication::processEvents();
    }
};

// Reads stored names (column 0) or short names (column 1) straight from the table in Type_ID
// order, so tests check what was written rather than what the list shows.
QStringList StoredTypes(int column) {
    QStringList texts;
    for (const auto& row : Module_Database::DB()
                               .SelectSQL("SELECT LeaveName, LeaveShortName FROM LeaveTypes ORDER BY Type_ID")
                               .rows)
        texts << row[column].StringValue();
    return texts;
}

// The names and short names a new fixture document starts with, in the order the window lists
// them; index 4 is ADO and index 5 is RDO, which several tests edit.
const QStringList kNames = {"Annual Leave", "Maternity Leave", "Study Leave", "Exam Leave", "ADO",
                            "RDO",          "Secondment"};
const QStringList kShortNames = {"Annual L", "Mat L", "Study L", "Exam L", "ADO", "RDO", "Secondment"};

// A pixel counts as part of the dark delete icon when all three channels are below 60; a red hover
// pixel fails this because its red channel is high.
bool IsDark(const QColor& c) {
    return c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

// Counts the pixels of the row's column 2 cell that pass the test; the logical rectangle is scaled
// by the device pixel ratio, so at ratio 2 a cell spanning x 300 to 349 is read from image pixels
// 600 to 698, and the intersection with the image rectangle drops any part outside the grab.
int CountInCell(EditableListBox* list, int row, bool (*test)(const QColor&)) {
    // Scrolls first so the row lies inside the grabbed viewport; a row off screen would count 0.
    list->scrollToItem(list->item(row, 0));
    const QImage image = list->viewport()->grab().toImage();
    const QRect cell = list->visualRect(list->model()->index(row, 2));
    const qreal ratio = image.devicePixelRatio();
    const QRect area = QRect(QPoint(int(cell.left() * ratio), int(cell.top() * ratio)),
                             QPoint(int(cell.right() * ratio), int(cell.bottom() * ratio))) &
                       image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

} // namespace

class TestLeaveTypes : public QObject {
    Q_OBJECT

private slots:
    void theWindowListsTheTypesAndMarksAllButTheFirstForDeletion() {
        Window w;
        QVERIFY(w.window);
        QCOMPARE(w.window->windowTitle(), QStringLiteral("Edit Leave Types"));
        QVERIFY(w.window->isModal());
        QCOMPARE(w.window->size(), QSize(400, 200));
        QCOMPARE(w.Column(0), kNames);
        QCOMPARE(w.Column(1), kShortNames);
        // No row is selected when the window opens.
        QCOMPARE(w.List()->ListIndex(), -1);
        // The first type has no delete icon, so its cell has no dark pixels, while rows 1 and 6
        // do.
        QCOMPARE(CountInCell(w.List(), 0, IsDark), 0);
        QVERIFY(CountInCell(w.List(), 1, IsDark) > 10);
        QVERIFY(CountInCell(w.List(), 6, IsDark) > 10);
        // Hovering the icon colours it red.
        const QPoint icon = Page::Cell(w.List(), 1, 2);
        // A synthetic move sent straight to the viewport puts the list in its hover state without
        // moving the real cursor.
        QMouseEvent move(QEvent::MouseMove, QPointF(icon), w.List()->viewport()->mapToGlobal(QPointF(icon)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.List()->viewport(), &move);
        // After the hover the icon's pixels are strongly red and none are left dark.
        QVERIFY(CountInCell(w.List(), 1, [](const QColor& c) { return c.red() > 180 && c.green() < 80; }) >
                10);
        QCOMPARE(CountInCell(w.List(), 1, IsDark), 0);
    }

    void renamesAreWrittenAsTyped() {
        Window w;
        // Row 4 is ADO, renamed here; row 5 is RDO, whose short name is emptied and must be stored
        // as an empty string.
        w.EditCell(4, 0, QStringLiteral("Rostered Day Off"));
        w.EditCell(5, 1, QString());
        QStringList names = kNames;
        names[4] = "Rostered Day Off";
        QStringList shortNames = kShortNames;
        shortNames[5] = "";
        QCOMPARE(StoredTypes(0), names);
        QCOMPARE(StoredTypes(1), shortNames);
        QVERIFY(Module_Database::Changed());
        // Tab moves the edit on to the short name, and both cells are written.
        w.EditCell(2, 0, QStringLiteral("Study"), Qt::Key_Tab);
        QLineEdit* editor = w.Editor();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("St"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Index 2 is Study Leave, so both of its columns now hold the typed text.
        QCOMPARE(StoredTypes(0)[2], QStringLiteral("Study"));
        QCOMPARE(StoredTypes(1)[2], QStringLiteral("St"));
    }

    void aFailedRenameIsShownAndTheCellShowsTheStoredName() {
        QStringList statements = SixRegistrars();
        // The trigger makes every update of LeaveTypes fail with the text 'locked', which the page
        // shows after its own error prefix.
        statements << "CREATE TRIGGER no_renames BEFORE UPDATE ON LeaveTypes BEGIN SELECT RAISE(ABORT, "
                      "'locked'); END";
        Window w(statements);
        ScriptedDialogsGuard dialogs;
        w.EditCell(3, 0, QStringLiteral("Exams"));
        QCOMPARE(dialogs->Texts(), QStringList{"An error occurred. locked"});
        // The cell goes back to the stored name instead of keeping the typed text, and nothing is
        // marked changed.
        QCOMPARE(w.List()->CellText(3, 0), QStringLiteral("Exam Leave"));
        QVERIFY(!Module_Database::Changed());
    }

    void newAddsATypeAndStartsEditingItsName() {
        Window w;
        // Two clicks show that repeated names are allowed: both new rows are named New Leave with
        // short name Leave, yet their tags differ.
        QTest::mouseClick(w.window->NewTutorRecordTypePushButton(), Qt::LeftButton);
        QTest::mouseClick(w.window->NewTutorRecordTypePushButton(), Qt::LeftButton);
        // Nine rows: the seven stock types plus two new ones, which is why mid(7) skips the stock
        // names below.
        QCOMPARE(w.List()->RowCount(), 9);
        QCOMPARE(StoredTypes(0).mid(7), QStringList({"New Leave", "New Leave"}));
        QCOMPARE(StoredTypes(1).mid(7), QStringList({"Leave", "Leave"}));
        QVERIFY(w.List()->RowTag(7).IntegerValue() != w.List()->RowTag(8).IntegerValue());
        QVERIFY(Module_Database::Changed());
        // The new row's name is being edited: typing names it.
        QLineEdit* editor = w.Editor();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("Conference"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(StoredTypes(0).mid(7), QStringList({"New Leave", "Conference"}));
    }

    // Each row gives the list row whose icon cell is clicked, the scripted answer, whether a
    // question is expected and whether the type is expected gone; row 0 has no icon, so clicking
    // there asks nothing.
    void deleteAsksAndKeepsTheLeaveThatUsesTheName_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("first row is never deleted") << 0 << int(Dialogs::Action) << false << false;
        QTest::newRow("cancel") << 3 << int(Dialogs::Cancel) << true << false;
        QTest::newRow("delete") << 3 << int(Dialogs::Action) << true << true;
        QTest::newRow("last row") << 6 << int(Dialogs::Action) << true << true;
    }

    void deleteAsksAndKeepsTheLeaveThatUsesTheName() {
        QFETCH(int, row);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, deleted);
        QStringList statements = SixRegistrars();
        // Two leave records use the names of rows 3 and 0, so the count check below shows that
        // deleting a type keeps the leave that names it.
        statements << "INSERT INTO Leave (Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES "
                      "(1, 'Exam Leave', '2026-01-05', '2026-01-05'), (1, 'Annual Leave', '2026-02-05', "
                      "'2026-02-05')";
        Window w(statements);
        ScriptedDialogsGuard dialogs;
        // The scripted answer serves the next question only; Action is the answer that deletes.
        dialogs->NextAlert(answer);
        Page::Click(w.List(), row, 2);
        QCOMPARE(dialogs->shown().size(), size_t(asked ? 1 : 0));
        if (asked) {
            const ScriptedDialogs::Shown& question = dialogs->shown()[0];
            // The message quotes the type's name at the clicked row.
            QCOMPARE(question.message, "Are you sure you want to delete leave type '" + kNames[row] + "'?");
            QCOMPARE(question.buttons, QStringList({"Delete", "Cancel"}));
            QCOMPARE(question.icon, Dialogs::Icon::Caution);
        }
        QStringList names = kNames;
        if (deleted)
            names.removeAt(row);
        QCOMPARE(StoredTypes(0), names);
        QCOMPARE(w.Column(0), names);
        // The document is marked changed only when a row is really deleted; cancelling leaves it
        // unmarked.
        QCOMPARE(Module_Database::Changed(), deleted);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Leave").toInt(), 2);
    }

    void aFailedDeleteKeepsTheRow() {
        QStringList statements = SixRegistrars();
        statements
            << "CREATE TRIGGER keep BEFORE DELETE ON LeaveTypes BEGIN SELECT RAISE(ABORT, 'kept'); END";
        Window w(statements);
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Action);
        Page::Click(w.List(), 2, 2);
        // The question is shown first, so the error is the last text.
        QCOMPARE(dialogs->Texts().last(), QStringLiteral("Error. Could not complete action."));
        QCOMPARE(w.Column(0), kNames);
        QCOMPARE(StoredTypes(0), kNames);
        QVERIFY(!Module_Database::Changed());
    }

    void doneRefillsThePagesBoxFromTheTable() {
        Window w;
        // The page's leave-type box, which the window's Done must refill.
        ProgramComboBox* box = w->cb_Type();
        // Text typed into the box must survive the refill at the end.
        Page::Type(box->lineEdit(), QStringLiteral("Conference"));
        (void)Roster::LeaveTypeDict(); // cached before the window's changes
        // Renames ADO and adds one type, so the refill has both a changed row and a new row to
        // show.
        w.EditCell(4, 0, QStringLiteral("Rostered Day Off"));
        QTest::mouseClick(w.window->NewTutorRecordTypePushButton(), Qt::LeftButton);
        // Return commits the new row's name unchanged, as New Leave.
        QTest::keyClick(w.Editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // While the window is open the cached dictionary still has the old ADO key; only after
        // closing does the check below find it gone.
        QVERIFY(Roster::LeaveTypeDict().HasKey(Variant("ADO")));
        // A guarded pointer, since closing may delete the window; the check accepts a window that
        // is either deleted or hidden.
        QPointer<win_LeaveTypes> window = w.window;
        QTest::mouseClick(w.window->ClosePushButton(), Qt::LeftButton);
        QVERIFY(!window || !window->isVisible());
        QStringList rows;
        for (int i = 0; i < box->count(); ++i)
            rows << box->itemText(i);
        // The refill shows the table as it now stands: the rename in place at index 4 and New
        // Leave appended.
        QCOMPARE(rows, QStringList({"Annual Leave", "Maternity Leave", "Study Leave", "Exam Leave",
                                    "Rostered Day Off", "RDO", "Secondment", "New Leave"}));
        QVERIFY(!Roster::LeaveTypeDict().HasKey(Variant("ADO")));
        QCOMPARE(box->currentText(), QStringLiteral("Conference"));
    }

    void escapeIsDoneAndAnotherOpeningReplacesTheWindow() {
        Window w;
        QPointer<win_LeaveTypes> first = w.window;
        // A second click on the page's button while the first window is up gives a new window, and
        // the first is hidden or deleted.
        QPointer<win_LeaveTypes> second = w.Open();
        QVERIFY(second && second != first);
        QVERIFY(!first || !first->isVisible());
        // The table is changed behind the window's back; Escape acts as Done and refills the box
        // from the table, so index 4 shows the new name.
        Fixtures::Exec({"UPDATE LeaveTypes SET LeaveName = 'Day Off' WHERE LeaveName = 'ADO'"});
        QTest::keyClick(second.data(), Qt::Key_Escape);
        QVERIFY(!second || !second->isVisible());
        QCOMPARE(w->cb_Type()->itemText(4), QStringLiteral("Day Off"));
    }
};

PLENMOOR_TEST(TestLeaveTypes)
#include "TestLeaveTypes.moc"
