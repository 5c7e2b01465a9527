// The editable list box: button layout, built-in buttons and the delete confirmation, the silenced selection
// event, hover tracking, the Tab walk and the painted stripes and icons.
#include "TestRegistry.h"

#include "ScriptedDialogs.h"
#include "core/base/Exceptions.h"
#include "ui/controls/EditableListBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// A record list as the pages lay it out: named columns and a 20-point trash column at the right.
struct RecordList {
    // Five columns: four 70 wide and a 20-wide last column for the layout's fifth entry.
    // ConfirmTrash makes a trash click ask before reporting it. Level cycles 1 to 5 through r % 5
    // + 1.
    EditableListBox list;

    explicit RecordList(int rows, const QString& layout = QStringLiteral(",,,,trash")) {
        list.setColumnCount(5);
        list.setHorizontalHeaderLabels({"Name", "Level", "Transition", "Notes", " "});
        for (int c = 0; c < 4; ++c)
            list.setColumnWidth(c, 70);
        list.setColumnWidth(4, 20);
        list.BuiltInButtonColumns = layout;
        list.ConfirmTrash = true;
        list.resize(360, 260);
        for (int r = 0; r < rows; ++r)
            list.AddRow({QStringLiteral("Registrar %1").arg(r), QString::number(r % 5 + 1)});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }
    QWidget* viewport() { return list.viewport(); }
    // Centre of the cell in viewport coordinates, which is where the mouse helpers send their
    // events.
    QPoint Cell(int row, int column) { return list.visualRect(list.model()->index(row, column)).center(); }
    // A point 30 below the last row's bottom edge, at the x of the given column's cells.
    QPoint BelowRows(int column) {
        const int bottom =
            list.rowViewportPosition(list.rowCount() - 1) + list.rowHeight(list.rowCount() - 1);
        return QPoint(Cell(0, column).x(), bottom + 30);
    }
    // Press and release are separate arguments, so a release away from the press point can be
    // tested.
    void Click(const QPoint& press, const QPoint& release) {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, press);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, release);
    }
};

// Moves the pointer over the list without a button down; sent directly, so that a pointer already resting
// on that spot (from an earlier test) still counts as a move.
void MoveTo(QWidget* viewport, const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

bool IsReddish(const QColor& c) {
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
}
bool IsDark(const QColor& c) {
    return c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

// Counts pixels of the cell's area in a grab of the viewport.
int CountIn(const QImage& image, const QRect& area, bool (*test)(const QColor&)) {
    // Both bounds are inclusive, because QRect's right() and bottom() are the last pixel column
    // and row.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

} // namespace

// Most tests build a RecordList, drive it with mouse or key events sent to the viewport, and read
// back signal spies, the scripted alerts or pixels from a grab of the viewport.
class TestEditableListBox : public QObject {
    Q_OBJECT

private slots:
    // The layout splits at commas and keeps empty entries and each entry's case. The ubound is the
    // count minus one, so ",,trash" gives 2.
    void buttonLayout_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("trash at the end") << ",,trash" << QStringList{"", "", "trash"};
        QTest::newRow("only empty entries") << ",," << QStringList{"", "", ""};
        QTest::newRow("one button") << "popup" << QStringList{"popup"};
        QTest::newRow("text kept as written") << "Trash,Go," << QStringList{"Trash", "Go", ""};
    }

    void buttonLayout() {
        QFETCH(QString, layout);
        QFETCH(QStringList, entries);
        EditableListBox list;
        // Before any layout is applied there are no buttons, so the ubound is -1.
        QCOMPARE(list.BuiltInButtonUbound(), -1);
        list.BuiltInButtonColumns = layout;
        list.SetBuiltInButtons();
        QCOMPARE(list.BuiltInButtonArray(), entries);
        QCOMPARE(list.BuiltInButtonUbound(), entries.size() - 1);
    }

    // An empty argument keeps the earlier layout and its buttons. A list never given a layout
    // stays at -1.
    void anEmptyLayoutKeepsTheButtons() {
        EditableListBox list;
        list.SetBuiltInButtons(QStringLiteral(",,trash"));
        list.SetBuiltInButtons(QString());
        QCOMPARE(list.BuiltInButtonColumns, QStringLiteral(",,trash"));
        QCOMPARE(list.BuiltInButtonUbound(), 2);
        EditableListBox empty;
        empty.SetBuiltInButtons();
        QCOMPARE(empty.BuiltInButtonUbound(), -1);
    }

    // Open applies EditableColumns and BuiltInButtonColumns before PostOpen, so the handler sees
    // columns 0 and 2 as text fields; the entry "2.7" counts as column 2. A type set inside the
    // handler is still there after Open returns.
    void openSetsEditableColumnsAndButtonsThenRaisesPostOpenOnce() {
        EditableListBox list;
        list.setColumnCount(3);
        list.EditableColumns = QStringLiteral("0, 2.7");
        list.BuiltInButtonColumns = QStringLiteral(",,invisible");
        int opened = 0;
        connect(&list, &EditableListBox::PostOpen, &list, [&] {
            ++opened;
            QCOMPARE(list.ColumnType(0), EditableListBox::CellTypes::TextField);
            QCOMPARE(list.ColumnType(1), EditableListBox::CellTypes::Normal);
            QCOMPARE(list.ColumnType(2), EditableListBox::CellTypes::TextField);
            QCOMPARE(list.BuiltInButtonUbound(), 2);
            list.SetColumnType(0, EditableListBox::CellTypes::CheckBox);
        });
        list.show();
        list.Open();
        QCOMPARE(opened, 1);
        QCOMPARE(list.ColumnType(0), EditableListBox::CellTypes::CheckBox);
    }

    // The row is selected first, so ChangeTriggered sees ListIndex 2 before the confirmation
    // shows. After Proceed, ButtonPressed reports the button's name, row 2 and column 4.
    void trashConfirmedReportsTheRowAfterSelectingIt() {
        ScriptedDialogsGuard dialogs;
        RecordList f(6);
        QSignalSpy changes(&f.list, &EditableListBox::ChangeTriggered);
        QSignalSpy pressed(&f.list, &EditableListBox::ButtonPressed);
        int selectedWhenAsked = -2;
        dialogs->NextAlert(Dialogs::Action);
        connect(&f.list, &EditableListBox::ChangeTriggered, &f.list,
                [&] { selectedWhenAsked = f.list.ListIndex(); });
        f.Click(f.Cell(2, 4), f.Cell(2, 4));
        QCOMPARE(selectedWhenAsked, 2);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(dialogs->shown().size(), size_t(1));
        const ScriptedDialogs::Shown& alert = dialogs->shown()[0];
        QCOMPARE(alert.message, QStringLiteral("Are you sure you want to delete this record?"));
        QCOMPARE(alert.explanation, QString());
        QCOMPARE(alert.buttons, QStringList({"Proceed", "Cancel"}));
        QCOMPARE(alert.icon, Dialogs::Icon::Caution);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed[0], QVariantList({QStringLiteral("trash"), 2, 4}));
    }

    // Cancel suppresses ButtonPressed, but row 3, selected by the press, stays selected.
    void trashCancelledReportsNothingAndKeepsTheSelection() {
        ScriptedDialogsGuard dialogs;
        RecordList f(6);
        QSignalSpy pressed(&f.list, &EditableListBox::ButtonPressed);
        dialogs->NextAlert(Dialogs::Cancel);
        f.Click(f.Cell(3, 4), f.Cell(3, 4));
        QCOMPARE(dialogs->shown().size(), size_t(1));
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(f.list.ListIndex(), 3);
    }

    // The press is always on row 2's trash cell. A release anywhere other than that cell drops the
    // button, and only a release over a plain cell emits MouseUp with the release point.
    void releaseElsewhere_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("mouseUp");
        QTest::newRow("another row's trash") << "other trash" << false;
        QTest::newRow("below the last row") << "below" << false;
        QTest::newRow("right of the last column") << "right" << false;
        QTest::newRow("a column without a button") << "plain column" << true;
    }

    void releaseElsewhere() {
        QFETCH(QString, where);
        QFETCH(bool, mouseUp);
        ScriptedDialogsGuard dialogs;
        RecordList f(6);
        QSignalSpy pressed(&f.list, &EditableListBox::ButtonPressed);
        QSignalSpy ups(&f.list, &EditableListBox::MouseUp);
        QPoint release = where == "other trash" ? f.Cell(5, 4)
                         : where == "below"     ? f.BelowRows(4)
                         : where == "right"     ? f.Cell(5, 4) + QPoint(40, 0)
                                                : f.Cell(5, 1);
        f.Click(f.Cell(2, 4), release);
        QVERIFY(dialogs->shown().empty());
        QCOMPARE(pressed.count(), 0);
        // The press alone selected row 2, wherever the release happened.
        QCOMPARE(f.list.ListIndex(), 2);
        QCOMPARE(ups.count(), mouseUp ? 1 : 0);
        if (mouseUp)
            QCOMPARE(ups[0], QVariantList({release.x(), release.y()}));
    }

    // Only trash asks for confirmation, whatever its case. Every kind is reported by its name
    // exactly as written in the layout.
    void buttonKinds_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("asks");
        QTest::newRow("capitalised trash asks") << ",,,,Trash"
                                                << "Trash" << true;
        QTest::newRow("invisible never asks") << ",,,,invisible"
                                              << "invisible" << false;
        QTest::newRow("remove") << ",,,,remove"
                                << "remove" << false;
        QTest::newRow("popup") << ",,,,popup"
                               << "popup" << false;
        QTest::newRow("text button") << ",,,,Go"
                                     << "Go" << false;
    }

    void buttonKinds() {
        QFETCH(QString, layout);
        QFETCH(QString, reported);
        QFETCH(bool, asks);
        ScriptedDialogsGuard dialogs;
        dialogs->NextAlert(Dialogs::Action);
        RecordList f(3, layout);
        // Builds the button array from the layout that RecordList assigned without applying it.
        f.list.SetBuiltInButtons();
        QSignalSpy pressed(&f.list, &EditableListBox::ButtonPressed);
        f.Click(f.Cell(1, 4), f.Cell(1, 4));
        QCOMPARE(dialogs->shown().size(), size_t(asks ? 1 : 0));
        QCOMPARE(f.list.ListIndex(), 1);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed[0], QVariantList({reported, 1, 4}));
    }

    // A click on a plain cell is handled by the list's default selection: one change and no
    // MouseUp.
    void aPressOutsideTheButtonsIsLeftToTheList() {
        RecordList f(4);
        QSignalSpy ups(&f.list, &EditableListBox::MouseUp);
        QSignalSpy changes(&f.list, &EditableListBox::ChangeTriggered);
        f.Click(f.Cell(3, 0), f.Cell(3, 0));
        QCOMPARE(f.list.ListIndex(), 3);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(ups.count(), 0);
    }

    // A column listed in ButtonColumns selects the row and emits MouseUp, but never opens an
    // editor, although its type is TextField.
    void aButtonColumnOnlySelectsTheRow() {
        RecordList f(4);
        f.list.ButtonColumns = QStringLiteral("1");
        f.list.SetColumnType(1, EditableListBox::CellTypes::TextField);
        QSignalSpy ups(&f.list, &EditableListBox::MouseUp);
        f.Click(f.Cell(2, 1), f.Cell(2, 1));
        QCOMPARE(f.list.ListIndex(), 2);
        QCOMPARE(ups.count(), 1);
        // Not even a double click reaches the cell editor there.
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, f.Cell(2, 1));
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, f.Cell(2, 1));
        QVERIFY(!f.viewport()->findChild<QLineEdit*>());
    }

    // Selecting the same row again reports nothing, nor does removing an unselected row. Removing
    // the selected row sets the index to -1 and reports once, and RemoveAllRows reports as well.
    void selectionEvents() {
        RecordList f(5);
        QSignalSpy changes(&f.list, &EditableListBox::ChangeTriggered);
        f.list.SetListIndex(2);
        QCOMPARE(changes.count(), 1);
        f.list.SetListIndex(2);
        QCOMPARE(changes.count(), 1);
        f.list.RemoveRow(4);
        QCOMPARE(changes.count(), 1);
        // Qt reports nothing when the selected row goes; the list does.
        f.list.RemoveRow(2);
        QCOMPARE(f.list.ListIndex(), -1);
        QCOMPARE(changes.count(), 2);
        f.list.SetListIndex(1);
        QCOMPARE(changes.count(), 3);
        f.list.RemoveAllRows();
        QCOMPARE(changes.count(), 4);
    }

    // EmptyAllRows clears the rows without a change event. ChangeEventEnabled(false) silences
    // SetListIndex, and SetListIndexOnly selects silently and turns events back on.
    void silentRemovalAndSelection() {
        RecordList f(5);
        f.list.SetListIndex(3);
        QSignalSpy changes(&f.list, &EditableListBox::ChangeTriggered);
        f.list.EmptyAllRows();
        QCOMPARE(f.list.RowCount(), 0);
        QCOMPARE(changes.count(), 0);
        for (int r = 0; r < 4; ++r)
            f.list.AddRow({QStringLiteral("again")});
        f.list.SetListIndex(1);
        QCOMPARE(changes.count(), 1);
        f.list.ChangeEventEnabled(false);
        f.list.SetListIndex(0);
        f.list.SetListIndexOnly(2);
        QCOMPARE(f.list.ListIndex(), 2);
        QCOMPARE(changes.count(), 1);
        // SetListIndexOnly switched the events back on.
        f.list.SetListIndex(3);
        QCOMPARE(changes.count(), 2);
    }

    // PreMouseMove carries the point as doubles. Below the rows HoverRow is -1 while HoverColumn
    // still follows x, and Leave resets both to -1.
    void hoverFollowsThePointerAndLeavesWithIt() {
        RecordList f(3);
        QSignalSpy moves(&f.list, &EditableListBox::PreMouseMove);
        MoveTo(f.viewport(), QPoint(10, 20));
        QCOMPARE(moves.count(), 1);
        QCOMPARE(moves.last(), QVariantList({10.0, 20.0}));
        QCOMPARE(f.list.HoverRow(), f.list.rowAt(20));
        QCOMPARE(f.list.HoverColumn(), 0);
        MoveTo(f.viewport(), f.BelowRows(2));
        QCOMPARE(f.list.HoverRow(), -1);
        QCOMPARE(f.list.HoverColumn(), 2);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.viewport(), &leave);
        QCOMPARE(f.list.HoverRow(), -1);
        QCOMPARE(f.list.HoverColumn(), -1);
    }

    // Stripes start with F3F6FA on row 0 and white on row 1, and go on through row 6 although only
    // three rows exist. Samples are taken 30 right of column 1's centre.
    void stripesContinueBelowTheLastRow() {
        RecordList f(3);
        const QImage image = f.viewport()->grab().toImage();
        const int x = f.Cell(0, 1).x();
        const int h = f.list.rowHeight(0);
        const QColor even(0xF3, 0xF6, 0xFA);
        const QColor odd(0xFF, 0xFF, 0xFF);
        for (int row = 0; row < 7; ++row)
            QCOMPARE(image.pixelColor(x + 30, row * h + h / 2 + 6), row % 2 == 0 ? even : odd);
        // Right of the last column as well.
        QCOMPARE(image.pixelColor(image.width() - 3, 2 * h + 2), even);
    }

    // Cells are shrunk by one pixel on each side so the grid lines are not counted. The trash icon
    // is dark in every row and turns red, with no dark pixels, only in the row under the pointer;
    // Leave brings the red away.
    void trashIconTurnsRedUnderThePointerOnly() {
        RecordList f(3);
        auto cellArea = [&](int row) {
            return f.list.visualRect(f.list.model()->index(row, 4)).adjusted(1, 1, -1, -1);
        };
        QImage image = f.viewport()->grab().toImage();
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(CountIn(image, cellArea(row), IsReddish), 0);
            QVERIFY(CountIn(image, cellArea(row), IsDark) > 10);
        }
        MoveTo(f.viewport(), f.Cell(1, 4));
        QCOMPARE(f.list.HoverRow(), 1);
        image = f.viewport()->grab().toImage();
        QVERIFY(CountIn(image, cellArea(1), IsReddish) > 10);
        QCOMPARE(CountIn(image, cellArea(1), IsDark), 0);
        QCOMPARE(CountIn(image, cellArea(0), IsReddish), 0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.viewport(), &leave);
        image = f.viewport()->grab().toImage();
        QCOMPARE(CountIn(image, cellArea(1), IsReddish), 0);
    }

    // The grey marker sits 5 in from the cell's right edge and 4 down from its top, and the
    // bottom-left corner stays clear of it. In the selected row that corner has the same colour as
    // column 3's centre, i.e. the selection.
    void popupMarkerSitsAtTheTopRightAboveTheSelection() {
        RecordList f(2, QStringLiteral(",,,,popup"));
        f.list.SetBuiltInButtons();
        f.list.SetListIndex(1);
        const QImage image = f.viewport()->grab().toImage();
        const QColor grey(0x99, 0x99, 0x99);
        for (int row = 0; row < 2; ++row) {
            const QRect cell = f.list.visualRect(f.list.model()->index(row, 4));
            QCOMPARE(image.pixelColor(cell.left() + cell.width() - 5, cell.top() + 4), grey);
            QVERIFY(image.pixelColor(cell.left() + 3, cell.bottom() - 2) != grey);
        }
        // The marker leaves the cell to the list, which shows the selection under it.
        const QRect selected = f.list.visualRect(f.list.model()->index(1, 4));
        QCOMPARE(image.pixelColor(selected.left() + 3, selected.bottom() - 2),
                 image.pixelColor(f.Cell(1, 3)));
    }

    // The hook runs for plain cells, including the striped rows below the last one, but not for
    // the trash cells. Returning true for column 0 keeps the stripe there in the selected row,
    // while column 2 shows the highlight.
    void ownerBackgroundHookSeesPlainCellsOnlyAndCanSuppressTheHighlight() {
        RecordList f(2);
        QSet<QPair<int, int>> seen;
        f.list.PostCellBackgroundPaint = [&](QPainter&, const QSize&, int row, int column) {
            seen.insert({row, column});
            return column == 0;
        };
        f.list.SetListIndex(0);
        const QImage image = f.viewport()->grab().toImage();
        QVERIFY(seen.contains({0, 0}));
        QVERIFY(seen.contains({3, 1}));  // below the last row
        QVERIFY(!seen.contains({0, 4})); // the trash cells draw themselves
        const QColor stripe(0xF3, 0xF6, 0xFA);
        QCOMPARE(image.pixelColor(f.Cell(0, 0) + QPoint(30, 0)), stripe);
        QVERIFY(image.pixelColor(f.Cell(0, 2) + QPoint(30, 0)) != stripe);
    }

    // expected holds the target as (column, row). Tab goes to the next editable column and then to
    // the next row's column 0. On the last row it wraps to its own start, Backtab mirrors this,
    // and (-1, -1) means the key is not taken.
    void tabWalk_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("next column") << 3 << 0 << false << QPoint(1, 3);
        QTest::newRow("next row") << 3 << 1 << false << QPoint(0, 4);
        QTest::newRow("last row wraps to its own start") << 4 << 1 << false << QPoint(0, 4);
        QTest::newRow("previous column") << 2 << 1 << true << QPoint(0, 2);
        QTest::newRow("previous row") << 4 << 0 << true << QPoint(1, 3);
        // Not taken by the walk: the edit ends and the selection stays.
        QTest::newRow("first cell backwards") << 0 << 0 << true << QPoint(-1, -1);
    }

    void tabWalk() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, backwards);
        QFETCH(QPoint, expected);
        // The leave types window's list: two editable columns and a button column.
        EditableListBox list;
        list.setColumnCount(3);
        list.EditableColumns = QStringLiteral("0,1");
        list.BuiltInButtonColumns = QStringLiteral(",,invisible");
        list.resize(300, 200);
        for (int r = 0; r < 5; ++r)
            list.AddRow({QStringLiteral("Leave %1").arg(r), QStringLiteral("L%1").arg(r)});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.SetListIndex(row);
        QSignalSpy actions(&list, &EditableListBox::CellAction);
        QSignalSpy changes(&list, &EditableListBox::ChangeTriggered);
        list.EditCell(row, column);
        auto openEditor = [&]() -> QLineEdit* {
            for (QLineEdit* e : list.viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        QLineEdit* editor = openEditor();
        QVERIFY(editor);
        editor->setText(QStringLiteral("typed"));
        QTest::keyClick(editor, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // Tab first commits the typed text and reports CellAction for the cell being left, then
        // moves on.
        QCOMPARE(list.CellText(row, column), QStringLiteral("typed"));
        QCOMPARE(actions.count(), 1);
        QCOMPARE(actions[0], QVariantList({row, column}));
        QLineEdit* moved = openEditor();
        // When the key is not taken, no editor stays open, the selection stays on the same row and
        // no change is reported.
        if (expected == QPoint(-1, -1)) {
            QVERIFY(!moved);
            QCOMPARE(list.ListIndex(), row);
            QCOMPARE(changes.count(), 0);
            return;
        }
        QVERIFY(moved);
        // The editor opens over the cell it edits, so its centre identifies the cell the walk
        // moved to.
        QCOMPARE(moved->geometry().center(),
                 list.visualRect(list.model()->index(expected.y(), expected.x())).center());
    }

    // Without an open editor, Tab moves focus to the next widget in the form. The selection stays
    // and no change event fires.
    void tabOutsideTheEditorLeavesTheListAndItsSelection() {
        QWidget form;
        auto* list = new EditableListBox(&form);
        auto* next = new QLineEdit(&form);
        list->setGeometry(0, 0, 200, 120);
        next->setGeometry(0, 130, 200, 22);
        list->setColumnCount(2);
        for (int r = 0; r < 3; ++r)
            list->AddRow({QStringLiteral("row %1").arg(r)});
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        list->SetListIndex(1);
        list->setFocus();
        QVERIFY(list->hasFocus());
        QSignalSpy changes(list, &EditableListBox::ChangeTriggered);
        QTest::keyClick(list, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        QCOMPARE(list->ListIndex(), 1);
        QCOMPARE(changes.count(), 0);
    }

    // Keys other than Tab pass to the editor, which keeps the text, stays visible and stays on the
    // same cell.
    void otherKeysInTheEditorAreNotTaken() {
        EditableListBox list;
        list.setColumnCount(2);
        list.EditableColumns = QStringLiteral("0,1");
        list.AddRow({QStringLiteral("a"), QStringLiteral("b")});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.EditCell(0, 0);
        QLineEdit* editor = list.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_X);
        QVERIFY(editor->text().endsWith(QLatin1Char('x')));
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->geometry().center(), list.visualRect(list.model()->index(0, 0)).center());
    }

    // Space on the current cell toggles its check and reports one CellAction.
    void checkBoxColumnReportsTheUsersToggle() {
        RecordList f(2, QString());
        f.list.SetColumnType(0, EditableListBox::CellTypes::CheckBox);
        QSignalSpy actions(&f.list, &EditableListBox::CellAction);
        QVERIFY(!f.list.CellCheck(1, 0));
        f.list.SetListIndex(1);
        f.list.setCurrentCell(1, 0);
        QTest::keyClick(&f.list, Qt::Key_Space);
        QVERIFY(f.list.CellCheck(1, 0));
        QCOMPARE(actions.count(), 1);
        // A check set by the program is no user action.
        f.list.SetCellCheck(0, 0, true);
        QCOMPARE(actions.count(), 1);
    }

    void tagsTravelWithTheirRows() {
        EditableListBox list;
        list.setColumnCount(2);
        for (int r = 0; r < 3; ++r) {
            list.AddRow({QString::number(r)});
            list.SetRowTag(list.LastAddedRowIndex(), r * 10);
            list.SetCellTag(list.LastAddedRowIndex(), 1, QStringLiteral("t%1").arg(r));
        }
        // Tags move up with their rows: former row 1's tag 10 is now at row 0, and former row 2's
        // cell tag "t2" is at row 1. Row 2 is now past the end, so RowTag throws
        // OutOfBoundsException.
        list.RemoveRow(0);
        QCOMPARE(list.RowTag(0), Variant(10));
        QCOMPARE(list.CellTag(1, 1), Variant("t2"));
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, list.RowTag(2));
    }
};

PLENMOOR_TEST(TestEditableListBox)
#include "TestEditableListBox.moc"
