// RosterListBox: the roster grid of the Rosters page, one row per day of the loaded term and one column per
// participating registrar; shifts are assigned by clicking, with hover highlighting, rectangle selection,
// an in-grid clipboard and undo.
#pragma once

#include "core/model/DailyAllocation.h"
#include "core/model/Shift.h"
#include "ui/grid/CellMarker.h"
#include "ui/grid/CellSnapshot.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QAction;

namespace Roster {
struct ValidationRecord;
} // namespace Roster

class RosterListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Modes : qint64 {
        AssignShift = 0,
        ClearShifts = 1,
        SelectShifts = 2,
        ValidationView = 3,
        AssignLeave = 4
    };

    // One undo step: the cells one user action changed, as they were before it, in the order changed.
    struct RosterSnapshot {
        std::vector<Roster::CellSnapshot> CellSnapshotArray;
    };
    static constexpr int kMaxRosterSnapshots = 10;
    static constexpr int kDefaultColumnWidth = 50;
    static constexpr int kRowHeight = 18;

    explicit RosterListBox(QWidget* parent = nullptr);
    ~RosterListBox() override;

    // ---- Interaction settings. Each setter recomputes the hover focus (Mode: all but ValidationView).
    bool AssignShiftBlocks() const { return mAssignShiftBlocks; }
    void SetAssignShiftBlocks(bool value);
    bool ValidateRules() const { return mValidateRules; }
    void SetValidateRules(bool value);
    Modes Mode() const { return mMode; }
    // Clears the selection, whatever the old mode; for every mode but ValidationView it then recomputes the
    // hover focus and drops the validation tooltips.
    void SetMode(Modes mode);
    // Stores the shift that a click assigns; nothing is recomputed (call RecalculateHighlights).
    void SetActiveShift(const std::optional<Roster::Shift>& shift);
    const std::optional<Roster::Shift>& ActiveShift() const { return mActiveShift; }

    // ---- Filling and cell writes.
    // Rebuilds rows, columns, cell texts and cell caches from the loaded term; empties the markers, the focus
    // rows and the undo stack first. Writes nothing to the document.
    void InitializeDailyRoster();
    // Puts the shift into the cell's registrar-day (the shift's type picks the slot) and records the column's
    // registrar as its holder that day; without a shift, NonOT or OT empties that slot only.
    void AppendShift(qint64 row, qint64 column, const std::optional<Roster::Shift>& shift,
                     Roster::DailyAllocation::AllocationTypes slot);
    // Gives the column's registrar leave of that type on the row's day ("OFF" is stored with the term).
    void AppendLeave(qint64 row, qint64 column, const QString& leaveType);
    // Clears every cell (shifts and "OFF"; other leave stays) and raises ShiftsCleared with an empty list.
    void ResetRoster();
    // Recomputes the hover focus for the hovered cell and drops the validation tooltips.
    void RecalculateHighlights();
    // Validates the whole term, marks the offending cells and returns the report lines.
    QStringList ValidateRoster();
    // The registrar-day shown in the cell: the registrar's own object, looked up once and then cached.
    // OutOfBoundsException outside the grid.
    std::shared_ptr<Roster::DailyAllocation> ShiftAllocationAt(qint64 row, qint64 column);

    // ---- Edit menu. The page attaches these to Edit > Copy, Cut, Paste and Undo and asks the three
    // enablement tests whenever EditStateChanged is raised (and before a menu shows).
    bool CellsSelected() const;
    bool CanPaste() const;
    bool CanUndo() const { return !mRosterSnapshots.empty(); }
    bool EditCopyHandler();
    bool EditCutHandler();
    bool EditPasteHandler();
    bool EditUndoHandler();
    // Enables Copy, Paste and Undo by the tests above; a null action is left alone.
    void EnableMenuItems(QAction* editCopy, QAction* editPaste, QAction* editUndo) const;

    // The undo stack, oldest first; at most kMaxRosterSnapshots steps.
    const std::deque<RosterSnapshot>& RosterSnapshots() const { return mRosterSnapshots; }
    void ClearRosterSnapshots();

    // ---- List box services (rows and columns count from 0; x and y are viewport coordinates).
    qint64 RowCount() const { return static_cast<qint64>(mRowDates.size()); }
    qint64 ColumnCount() const { return mColumnCount; }
    qint64 LastRowIndex() const { return RowCount() - 1; }
    qint64 LastColumnIndex() const { return ColumnCount() - 1; }
    // The row's day; an invalid date outside the grid.
    QDate RowTagAt(qint64 row) const;
    QString CellValueAt(qint64 row, qint64 column) const;
    // What the cell draws: its text, elided at its end when wider than the column.
    QString ShownCellValueAt(qint64 row, qint64 column) const;
    void SetCellValueAt(qint64 row, qint64 column, const QString& text);
    QString CellTooltipAt(qint64 row, qint64 column) const;
    void SetCellTooltipAt(qint64 row, qint64 column, const QString& text);
    // Repaints that one cell (nothing for a cell outside the grid).
    void InvalidateCell(qint64 row, qint64 column);
    // Row and column under the point: -1 above or left of the cells, RowCount()/ColumnCount() or more below
    // or right of them.
    qint64 RowFromXY(int x, int y) const;
    qint64 ColumnFromXY(int x, int y) const;
    // The cell's rectangle in viewport coordinates (it may lie outside the visible area).
    QRect CellRect(qint64 row, qint64 column) const;
    int RowHeight() const { return kRowHeight; }
    int ColumnWidth() const { return mColumnWidth; }
    // Every column gets this width (the page's column-width slider).
    void SetColumnWidth(int width);
    qint64 HoverCellRow() const { return mHoverCellRow; }
    qint64 HoverCellColumn() const { return mHoverCellColumn; }

    // The wheel handler: answers true when it handled the turn, so that the grid does not scroll.
    void SetMouseWheelHandler(std::function<bool(int x, int y, int deltaX, int deltaY)> handler);

    // ---- Marker stores, read by the painting and by tests.
    const Roster::CellMarker* HighlightMarkerAt(qint64 row, qint64 column) const;
    const Roster::CellMarker* BorderMarkerAt(qint64 row, qint64 column) const;
    qsizetype HighlightMarkerCount() const { return static_cast<qsizetype>(mHighlightMarkers.size()); }
    qsizetype BorderMarkerCount() const { return static_cast<qsizetype>(mBorderMarkers.size()); }
    qsizetype TooltipMarkerCount() const { return static_cast<qsizetype>(mTooltipMarkers.size()); }
    const std::vector<qint64>& FocusRows() const { return mFocusRows; }

signals:
    // Raised after an assignment, a paste or an undo with the Shift_IDs concerned (duplicates kept; an
    // empty list means every shift).
    void ShiftsAssigned(const QList<qint64>& shiftIDs);
    // Raised after a clear or leave click, a cut or a reset.
    void ShiftsCleared(const QList<qint64>& shiftIDs);
    // The selection, the clipboard or the undo stack changed: Copy, Cut, Paste or Undo may change state.
    void EditStateChanged();
    // While a cell's background is painted, after the grid's own drawing (only when connected).
    void CellBackgroundPaint(QPainter* g, qint64 row, qint64 column);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The grid acts on no key: every key goes on to the page.
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    friend class Roster::CellMarker;
    friend class Roster::CellSnapshot;
    using MarkerStore = std::unordered_map<qint64, std::unique_ptr<Roster::CellMarker>>;

    static qint64 CellKey(qint64 row, qint64 column) { return (row << 32) | (column & 0xffffffff); }
    bool IsCell(qint64 row, qint64 column) const;
    qsizetype CellIndex(qint64 row, qint64 column) const { return row * mColumnCount + column; }

    // Fill and outline markers of the hover focus, the selection and the validation.
    void StoreMarker(MarkerStore& store, std::unique_ptr<Roster::CellMarker> marker);
    void ClearMarkerStores();
    void ClearTooltipMarkers();
    void SetRowFocus(qint64 row, qint64 column);
    void CreateCellHighlightBlock(const std::vector<qint64>& rows, qint64 column);
    void CreateCellActiveBlock(const std::vector<qint64>& rows, qint64 column);
    void CreateCellValidationHighlights(const std::vector<Roster::ValidationRecord>& records);
    void SelectCells();

    void SetCellSelectRowStart(qint64 value);
    void SetCellSelectColumnStart(qint64 value);
    void SetCellSelectRowEnd(qint64 value);
    void SetCellSelectColumnEnd(qint64 value);
    struct CellRange {
        qint64 top, bottom, left, right;
        bool IsEmpty() const { return top > bottom || left > right; }
    };
    // The selection ordered and clamped to the grid.
    CellRange SelectedRange() const;

    void PopulateDailyRoster();
    void RefreshCellText(qint64 row, qint64 column);
    // Every cell shows its registrar-day again (after a failed action put memory back).
    void RefreshCellTexts();
    // Runs one user action's changes as one write batch: each stored text is written once, at the end. When
    // anything fails, memory is put back as it was, the cells follow, and the error goes on.
    void WriteAction(const std::function<void()>& action);
    void AppendToRosterSnapshots(std::vector<Roster::CellSnapshot> snapshots);
    bool CanPasteShift(const std::optional<Roster::Shift>& shift, qint64 row, qint64 column);
    void PasteCells(QList<qint64>& ids, std::vector<Roster::CellSnapshot>& snapshots);
    void TakeSnapshot(std::vector<Roster::CellSnapshot>& snapshots, qint64 row, qint64 column);

    // Pointer handling.
    bool MouseDown(int x, int y);
    void MouseDragged(int x, int y);
    void MouseMoved(int x, int y);
    void MouseExit();
    void MouseReleased(int x, int y);
    void HoverUpdate(int x, int y);
    void FocusFollow(qint64 oldColumn);
    // False when the rule check refuses the click.
    bool ClickAssignShift(qint64 row, qint64 column, std::vector<Roster::CellSnapshot>& snapshots);
    void ShowRefusal(const QString& message);

    void UpdateScrollRanges();
    void PaintCell(QPainter& painter, qint64 row, qint64 column, const QRect& rect);
    // The text as drawn in a column; measured once per distinct text until the width or the font changes.
    const QString& ShownText(const QString& text) const;

    bool mAssignShiftBlocks = true;
    bool mValidateRules = true;
    Modes mMode = Modes::AssignShift;
    std::optional<Roster::Shift> mActiveShift;

    std::vector<QDate> mRowDates;
    std::vector<QColor> mRowColors;
    qint64 mColumnCount = 0;
    int mColumnWidth = kDefaultColumnWidth;
    std::vector<QString> mCellTexts;
    std::vector<std::shared_ptr<Roster::DailyAllocation>> mCellTags;
    std::unordered_map<qint64, QString> mCellTooltips;
    // Distinct cell texts and how they are drawn: the text itself, or its elided form.
    mutable QHash<QString, QString> mShownTexts;

    MarkerStore mHighlightMarkers;
    MarkerStore mBorderMarkers;
    std::vector<std::unique_ptr<Roster::CellMarker>> mTooltipMarkers;
    std::vector<qint64> mFocusRows;
    qint64 mHoverCellRow = -1;
    qint64 mHoverCellColumn = -1;

    qint64 mCellSelectRowStart = -1;
    qint64 mCellSelectColumnStart = -1;
    qint64 mCellSelectRowEnd = -1;
    qint64 mCellSelectColumnEnd = -1;

    // The grid's own clipboard: [row offset][column offset].
    std::vector<std::vector<Roster::DailyAllocation>> mCopiedCells;
    qint64 mCopiedCellsRowUb = -1;
    qint64 mCopiedCellsColumnUb = -1;

    std::deque<RosterSnapshot> mRosterSnapshots;
    bool mPressAccepted = false;
    bool mPaintSignalConnected = false;
    std::function<bool(int, int, int, int)> mMouseWheelHandler;

protected:
    void connectNotify(const QMetaMethod& signal) override;
};
