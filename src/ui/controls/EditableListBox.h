// The list control of every record list: striped rows, built-in button columns with a delete confirmation,
// hover tracking, Tab walking between editable columns and a selection event that can be silenced.
#pragma once

#include "core/base/Variant.h"

#include <QPersistentModelIndex>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <vector>

class EditableListBox : public QTableWidget {
    Q_OBJECT
    friend class EditableListBoxDelegate;

public:
    enum class CellTypes { Normal, CheckBox, TextField, TextArea };

    explicit EditableListBox(QWidget* parent = nullptr);

    // Design settings, read when the list opens (button layout: also by SetBuiltInButtons).
    Variant AllPurposeVariantProperty;
    // One button name per column, separated by ",": "", "invisible", "trash", "remove", "add",
    // "collection", "popup" or the caption of a text button.
    QString BuiltInButtonColumns;
    // Column numbers separated by ","; a press there only selects the row.
    QString ButtonColumns;
    bool ConfirmTrash = false;
    bool DropFileEnabled = false;
    // Column numbers separated by ","; these become editable text columns when the list opens.
    QString EditableColumns;

    const QStringList& BuiltInButtonArray() const { return mBuiltInButtonArray; }
    qint64 BuiltInButtonUbound() const { return mBuiltInButtonArray.size() - 1; }
    // The cell under the mouse pointer; -1 for none.
    int HoverRow() const { return mHoverRow; }
    int HoverColumn() const { return mHoverColumn; }

    // Painting hooks of the owner. The painter is moved to the cell's top-left corner and clipped to it.
    // True from the background hook: the cell is complete (no selection highlight). True from the text
    // hook: the owner drew the text. An unset hook counts as False.
    std::function<bool(QPainter& g, const QSize& cell, int row, int column)> PostCellBackgroundPaint;
    std::function<bool(QPainter& g, const QSize& cell, int row, int column, int x, int y)> PreCellTextPaint;

    // Applies the design settings once: editable columns, button layout, file drop, then PostOpen. Runs by
    // itself when the list is first shown if the owner has not called it.
    void Open();

    void ChangeEventEnabled(bool enabled);
    // Removes every row without raising ChangeTriggered; change events are on afterwards.
    void EmptyAllRows();
    void SetBuiltInButtons();
    // A non-empty layout replaces BuiltInButtonColumns; an empty one keeps the current buttons.
    void SetBuiltInButtons(const QString& layout);
    // Selects the row (-1: none) without raising ChangeTriggered; change events are on afterwards.
    void SetListIndexOnly(qint64 row);

    // The plain list operations the pages use.
    int AddRow(const QStringList& cells = {});
    int LastAddedRowIndex() const { return mLastAddedRow; }
    int RowCount() const { return rowCount(); }
    int LastRowIndex() const { return rowCount() - 1; }
    // Ordinary removals: losing the selected row raises ChangeTriggered.
    void RemoveRow(int row);
    void RemoveAllRows();
    int ListIndex() const;
    // Ordinary selection: raises ChangeTriggered when the selected row changes.
    void SetListIndex(int row);
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    Variant RowTag(int row) const;
    void SetRowTag(int row, const Variant& tag);
    Variant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const Variant& tag);
    CellTypes ColumnType(int column) const;
    void SetColumnType(int column, CellTypes type);
    bool CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, bool checked);
    // Starts the in-place editor on the cell.
    void EditCell(int row, int column);
    // The row and column under a point of the list's viewport; -1 where there is none.
    int RowFromXY(int x, int y) const;
    int ColumnFromXY(int x, int y) const;

signals:
    // A built-in button was pressed and released on the same cell (and, for a confirmed trash, the user
    // chose "Proceed").
    void ButtonPressed(const QString& name, int row, int column);
    void ChangeTriggered();
    // A consumed press released over a column whose layout entry is empty.
    void MouseUp(int x, int y);
    void PostOpen();
    void PreMouseMove(double x, double y);
    // The user ended an in-place edit or toggled a check box.
    void CellAction(int row, int column);
    void HeaderPressed(int column);
    void DropObject(const QStringList& paths);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The cell background: stripe, then the built-in button or the owner's hook, then (where the cell is not
    // complete) the selection brush. True: the cell is complete.
    bool PaintCellBackground(QPainter& g, const QSize& cell, int row, int column, const QBrush& selection);
    void PaintIconButton(QPainter& g, const QSize& cell, const QString& kind, bool hovered);
    void PaintTextButton(QPainter& g, const QSize& cell, const QString& caption, bool hovered);
    // Stripes and owner hooks for the empty space below the last row and right of the last column.
    void PaintEmptyArea(QPainter& g);
    QString ButtonNameAt(int column) const;
    bool IsButtonColumn(int column) const;
    bool IsEditableColumn(int column) const;
    // The next cell the editor moves to from (row, column), or false when Tab is left to the list.
    bool NextEditableCell(int& row, int& column, bool backwards) const;
    // Selects the row of a press on a button cell or button column; false leaves the press to Qt.
    bool ConsumePress(const QPoint& at);
    void ReleaseOnButton(const QPoint& at);
    void SelectionChanged();
    QTableWidgetItem* EnsureItem(int row, int column);
    void ApplyColumnType(QTableWidgetItem* item, int column);
    void Hover(int row, int column);
    // Headings wider than their column narrow their font and step it down towards the small font, then
    // elide. A resize passes the new width: the header reports it before it answers it.
    void FitHeadings();
    void FitHeading(int column, int width);
    bool ShowElidedTooltip(const QPoint& at, const QPoint& globalAt);

    QStringList mBuiltInButtonArray;
    std::vector<CellTypes> mColumnTypes;
    bool mChangeEventEnabled = true;
    bool mOpened = false;
    int mHoverRow = -1;
    int mHoverColumn = -1;
    int mLastAddedRow = -1;
    // A press the list took for itself: its release goes to ReleaseOnButton, never to the base class.
    bool mPressConsumed = false;
    int mPressRow = -1;
    int mPressColumn = -1;
    // Rows going away: the selection signals of the removal are judged once it is over.
    int mRemoving = 0;
    bool mSelectedBeforeRemoval = false;
    QPersistentModelIndex mEditing;
    bool mFittingHeadings = false;
};
