// Rows, selection, opening and the Tab walk of EditableListBox; painting and the mouse live beside it.
#include "ui/controls/EditableListBox.h"

#include "core/base/Exceptions.h"
#include "ui/controls/EditableListBoxDelegate.h"
#include "ui/controls/GlobalWidgets.h"
#include "ui/controls/SilentFlagGuard.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// Row tags live on the column-0 item and cell tags on every item, under two separate user roles,
// so neither overwrites the other or the text.
constexpr int RowTagRole = Qt::UserRole + 1;
constexpr int CellTagRole = Qt::UserRole + 2;

// A column number as the program reads it from a setting: leading blanks allowed, fraction dropped,
// anything unreadable is 0.
int ColumnNumber(const QString& entry) {
    // Example: " 3.7" gives 3, "x" gives 0 and "-2" gives -2.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch match = number.match(entry);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

EditableListBox::EditableListBox(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new EditableListBoxDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    // Tab leaves the list for the next control, as in any form; only the cell editor walks the cells.
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    // Columns take the widths the pages give them, however wide the style would like a heading.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionsClickable(true);

    // Every selection change goes through SelectionChanged, which stays quiet while rows are being
    // removed or change events are off.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EditableListBox::SelectionChanged);
    // This runs after Qt has dropped the rows. mRemoving counts nested removals, so only the
    // outermost one may raise the change, and only when a row was selected before and none is
    // selected now.
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        if (--mRemoving > 0)
            return;
        if (mSelectedBeforeRemoval && ListIndex() == -1 && mChangeEventEnabled)
            emit ChangeTriggered();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &EditableListBox::HeaderPressed);
    // Each resized column's heading is refitted to its new width, and every heading is refitted
    // when header data changes.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { FitHeading(column, width); });
    connect(model(), &QAbstractItemModel::headerDataChanged, this, &EditableListBox::FitHeadings);
}

void EditableListBox::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // Qt would move the selection to a neighbour of a removed selected row and report nothing; the list
    // keeps no selection then and raises the change itself once the removal is over.
    if (mRemoving++ == 0)
        mSelectedBeforeRemoval = ListIndex() != -1;
    const QModelIndex current = currentIndex();
    // When the current row is among those going, the current index is cleared without touching the
    // selection, so Qt has no current row to move to a neighbour.
    if (current.isValid() && current.row() >= start && current.row() <= end)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QTableWidget::rowsAboutToBeRemoved(parent, start, end);
}

void EditableListBox::SelectionChanged() {
    if (mRemoving == 0 && mChangeEventEnabled)
        emit ChangeTriggered();
}

void EditableListBox::Open() {
    // Open runs once, on the first show, so EditableColumns, BuiltInButtonColumns and
    // DropFileEnabled must be set before the list first appears.
    if (mOpened)
        return;
    mOpened = true;
    if (!EditableColumns.isEmpty()) {
        // Example: "1, 3" makes columns 1 and 3 text fields. An entry of "-2" reaches
        // SetColumnType as -2 and throws.
        for (const QString& entry : EditableColumns.split(QLatin1Char(',')))
            SetColumnType(ColumnNumber(entry), CellTypes::TextField);
    }
    SetBuiltInButtons();
    if (DropFileEnabled) {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
    }
    emit PostOpen();
}

void EditableListBox::showEvent(QShowEvent* event) {
    Open();
    QTableWidget::showEvent(event);
}

void EditableListBox::ChangeEventEnabled(bool enabled) {
    mChangeEventEnabled = enabled;
}

void EditableListBox::EmptyAllRows() {
    SilentFlagGuard silent(mChangeEventEnabled);
    // This differs from RemoveAllRows only in holding a SilentFlagGuard on the change flag while
    // the rows go.
    setRowCount(0);
}

void EditableListBox::SetBuiltInButtons() {
    if (BuiltInButtonColumns.isEmpty())
        return;
    // The layout is split on commas and stored, then the viewport repaints to show it.
    mBuiltInButtonArray = BuiltInButtonColumns.split(QLatin1Char(','));
    viewport()->update();
}

void EditableListBox::SetBuiltInButtons(const QString& layout) {
    // An empty layout keeps the present one and only applies it again.
    if (!layout.isEmpty())
        BuiltInButtonColumns = layout;
    SetBuiltInButtons();
}

void EditableListBox::SetListIndexOnly(qint64 row) {
    SilentFlagGuard silent(mChangeEventEnabled);
    SetListIndex(static_cast<int>(row));
}

int EditableListBox::AddRow(const QStringList& cells) {
    const int row = rowCount();
    insertRow(row);
    // Every column is filled from cells: missing entries become empty text and extra ones are
    // ignored. With three columns, {"a"} gives "a", "", "".
    for (int column = 0; column < columnCount(); ++column)
        EnsureItem(row, column)->setText(cells.value(column));
    mLastAddedRow = row;
    return row;
}

void EditableListBox::RemoveRow(int row) {
    if (row < 0 || row >= rowCount())
        throw OutOfBoundsException(QStringLiteral("Row %1 does not exist").arg(row));
    removeRow(row);
}

void EditableListBox::RemoveAllRows() {
    setRowCount(0);
}

int EditableListBox::ListIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // With single-row selection, all selected indexes share one row, so the first one's row is the
    // answer; -1 means nothing is selected.
    return selected.isEmpty() ? -1 : selected.first().row();
}

void EditableListBox::SetListIndex(int row) {
    // -1 is accepted and clears the selection; a row before -1 or past the end throws.
    if (row < -1 || row >= rowCount())
        throw OutOfBoundsException(QStringLiteral("Row %1 does not exist").arg(row));
    if (row == -1)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    else
        selectionModel()->setCurrentIndex(model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QTableWidgetItem* EditableListBox::EnsureItem(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw OutOfBoundsException(QStringLiteral("Cell %1, %2 does not exist").arg(row).arg(column));
    // Items are made only when a cell is written. A new item takes its column's type before it is
    // set into the table.
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        ApplyColumnType(cell, column);
        setItem(row, column, cell);
    }
    return cell;
}

QString EditableListBox::CellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw OutOfBoundsException(QStringLiteral("Cell %1, %2 does not exist").arg(row).arg(column));
    const QTableWidgetItem* cell = item(row, column);
    // A cell that was never written reads as empty text, and the tag and check getters likewise
    // give an empty Variant or unchecked, instead of throwing.
    return cell ? cell->text() : QString();
}

void EditableListBox::SetCellText(int row, int column, const QString& text) {
    EnsureItem(row, column)->setText(text);
}

Variant EditableListBox::RowTag(int row) const {
    if (row < 0 || row >= rowCount())
        throw OutOfBoundsException(QStringLiteral("Row %1 does not exist").arg(row));
    const QTableWidgetItem* cell = item(row, 0);
    return cell ? cell->data(RowTagRole).value<Variant>() : Variant();
}

void EditableListBox::SetRowTag(int row, const Variant& tag) {
    EnsureItem(row, 0)->setData(RowTagRole, QVariant::fromValue(tag));
}

Variant EditableListBox::CellTag(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw OutOfBoundsException(QStringLiteral("Cell %1, %2 does not exist").arg(row).arg(column));
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->data(CellTagRole).value<Variant>() : Variant();
}

void EditableListBox::SetCellTag(int row, int column, const Variant& tag) {
    EnsureItem(row, column)->setData(CellTagRole, QVariant::fromValue(tag));
}

EditableListBox::CellTypes EditableListBox::ColumnType(int column) const {
    return column >= 0 && column < static_cast<int>(mColumnTypes.size()) ? mColumnTypes[column]
                                                                         : CellTypes::Normal;
}

void EditableListBox::SetColumnType(int column, CellTypes type) {
    if (column < 0)
        throw OutOfBoundsException(QStringLiteral("Column %1 does not exist").arg(column));
    // A type may be set for a column that does not exist yet; the list grows with Normal in
    // between, and EnsureItem applies the type when such cells are later created.
    if (column >= static_cast<int>(mColumnTypes.size()))
        mColumnTypes.resize(column + 1, CellTypes::Normal);
    mColumnTypes[column] = type;
    if (column >= columnCount())
        return;
    // For an existing column, every row's cell is created if needed and retyped at once.
    for (int row = 0; row < rowCount(); ++row)
        ApplyColumnType(EnsureItem(row, column), column);
}

void EditableListBox::ApplyColumnType(QTableWidgetItem* cell, int column) {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const CellTypes type = ColumnType(column);
    if (type == CellTypes::TextField || type == CellTypes::TextArea)
        flags |= Qt::ItemIsEditable;
    // Only checkbox columns keep a check state: a new checkbox cell starts unchecked, and a cell
    // of any other type loses its state so that no box is drawn.
    if (type == CellTypes::CheckBox) {
        flags |= Qt::ItemIsUserCheckable;
        if (!cell->data(Qt::CheckStateRole).isValid())
            cell->setCheckState(Qt::Unchecked);
    } else if (cell->data(Qt::CheckStateRole).isValid()) {
        cell->setData(Qt::CheckStateRole, QVariant());
    }
    cell->setFlags(flags);
}

bool EditableListBox::CellCheck(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw OutOfBoundsException(QStringLiteral("Cell %1, %2 does not exist").arg(row).arg(column));
    const QTableWidgetItem* cell = item(row, column);
    return cell && cell->checkState() == Qt::Checked;
}

void EditableListBox::SetCellCheck(int row, int column, bool checked) {
    EnsureItem(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void EditableListBox::EditCell(int row, int column) {
    const QModelIndex at = model()->index(row, column);
    if (!at.isValid())
        throw OutOfBoundsException(QStringLiteral("Cell %1, %2 does not exist").arg(row).arg(column));
    // The current index moves without changing the selection, so editing a cell neither selects
    // its row nor raises a change.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    edit(at);
    if (auto* field = qobject_cast<QLineEdit*>(indexWidget(at)))
        Module_Global::FocusForTyping(field);
}

// Rows come from y and columns from x; both give -1 outside any row or column.
int EditableListBox::RowFromXY(int, int y) const {
    return rowAt(y);
}

int EditableListBox::ColumnFromXY(int x, int) const {
    return columnAt(x);
}

bool EditableListBox::IsEditableColumn(int column) const {
    const CellTypes type = ColumnType(column);
    return type == CellTypes::TextField || type == CellTypes::TextArea;
}

// Moves row and column in place to the next or previous editable cell and returns false when there
// is none. With columns 1 and 3 editable in a 3-row list, forward from row 0 column 3 goes to row
// 1 column 1. Forward from row 2 column 3 goes to row 2 column 1. Backwards from row 1 column 1
// goes to row 0 column 3.
bool EditableListBox::NextEditableCell(int& row, int& column, bool backwards) const {
    const int last = columnCount() - 1;
    if (backwards) {
        for (int c = column - 1; c >= 0; --c) {
            if (IsEditableColumn(c)) {
                column = c;
                return true;
            }
        }
        // Backwards from the first editable cell of row 0 there is nowhere to go, so the edit just
        // ends.
        if (row == 0)
            return false;
        for (int c = last; c >= 0; --c) {
            if (IsEditableColumn(c)) {
                row -= 1;
                column = c;
                return true;
            }
        }
        // No editable column at all, so the edit just ends.
        return false;
    }
    for (int c = column + 1; c <= last; ++c) {
        if (IsEditableColumn(c)) {
            column = c;
            return true;
        }
    }
    // Past the last editable column: the next row, or back to the start of this one on the last row.
    const bool nextRow = row + 1 < rowCount();
    for (int c = 0; c <= last; ++c) {
        if (IsEditableColumn(c)) {
            row += nextRow ? 1 : 0;
            column = c;
            return true;
        }
    }
    return false;
}

void EditableListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool tab =
        hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    if (!tab) {
        QTableWidget::closeEditor(editor, hint);
        return;
    }
    // The walk starts from mEditing; when that index is not valid, the editor closes and nothing
    // moves.
    int row = mEditing.row();
    int column = mEditing.column();
    const bool moves =
        mEditing.isValid() && NextEditableCell(row, column, hint == QAbstractItemDelegate::EditPreviousItem);
    // A Tab the walk does not take only ends the edit: Qt would walk on by itself and select another row
    // (Shift-Tab in the first row jumps to the last one).
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // The next edit starts only after the old editor has closed, so two editors are never open at
    // once.
    if (moves)
        EditCell(row, column);
}
