/*
 * Part of a scroll-area grid of fixed-height rows and equal-width columns. Cell texts sit in one
 * flat vector indexed by CellIndex, while tooltips and markers sit in maps keyed by CellKey.
 * Geometry is plain arithmetic from kRowHeight, mColumnWidth and the scroll values. Selection is
 * kept as a start and an end for rows and for columns; setting a start also resets its end. Every
 * change emits EditStateChanged, so menu actions can be re-enabled through EnableMenuItems.
 */
#include "ui/grid/RosterListBox.h"

#include "ui/controls/Fonts.h"

#include <QAction>
#include <QMetaMethod>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

RosterListBox::RosterListBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // With this attribute, Qt does not clear the viewport before painting, so the paint code must
    // cover the damaged area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(Fonts::SmallSystem());
    // Sets the scroll ranges for the empty grid before any content arrives.
    UpdateScrollRanges();
}

// The markers call back into the grid when they end, so they must go while it is whole.
RosterListBox::~RosterListBox() {
    ClearMarkerStores();
    ClearTooltipMarkers();
}

void RosterListBox::connectNotify(const QMetaMethod& signal) {
    // The flag is set on the first connection and never cleared here.
    if (signal == QMetaMethod::fromSignal(&RosterListBox::CellBackgroundPaint))
        mPaintSignalConnected = true;
    QAbstractScrollArea::connectNotify(signal);
}

// ---- Settings

void RosterListBox::SetAssignShiftBlocks(bool value) {
    mAssignShiftBlocks = value;
    // Re-applies the row focus at the hovered cell so the new setting takes effect without a mouse
    // move.
    SetRowFocus(mHoverCellRow, mHoverCellColumn);
}

void RosterListBox::SetValidateRules(bool value) {
    mValidateRules = value;
    SetRowFocus(mHoverCellRow, mHoverCellColumn);
}

void RosterListBox::SetMode(Modes mode) {
    mMode = mode;
    // Any mode change clears the selection, since a start of -1 also resets the end. Validation
    // view returns before the focus and tooltip-marker steps.
    SetCellSelectRowStart(-1);
    SetCellSelectColumnStart(-1);
    if (mode == Modes::ValidationView)
        return;
    SetRowFocus(mHoverCellRow, mHoverCellColumn);
    ClearTooltipMarkers();
}

void RosterListBox::SetActiveShift(const std::optional<Roster::Shift>& shift) {
    mActiveShift = shift;
}

// ---- Selection bounds

void RosterListBox::SetCellSelectRowStart(qint64 value) {
    mCellSelectRowStart = value;
    // A fresh start is a one-cell selection until the end is moved.
    SetCellSelectRowEnd(value);
}

void RosterListBox::SetCellSelectColumnStart(qint64 value) {
    mCellSelectColumnStart = value;
    SetCellSelectColumnEnd(value);
}

void RosterListBox::SetCellSelectRowEnd(qint64 value) {
    mCellSelectRowEnd = value;
    emit EditStateChanged();
}

void RosterListBox::SetCellSelectColumnEnd(qint64 value) {
    mCellSelectColumnEnd = value;
    emit EditStateChanged();
}

RosterListBox::CellRange RosterListBox::SelectedRange() const {
    CellRange range;
    // Worked example: start 5, end 2 with 4 rows gives rows 2 to 3. With nothing selected (-1),
    // top is 0 and bottom -1, an empty range.
    range.top = std::max<qint64>(0, std::min(mCellSelectRowStart, mCellSelectRowEnd));
    range.bottom = std::min(LastRowIndex(), std::max(mCellSelectRowStart, mCellSelectRowEnd));
    range.left = std::max<qint64>(0, std::min(mCellSelectColumnStart, mCellSelectColumnEnd));
    range.right = std::min(LastColumnIndex(), std::max(mCellSelectColumnStart, mCellSelectColumnEnd));
    return range;
}

bool RosterListBox::CellsSelected() const {
    return mCellSelectRowStart >= 0 && mCellSelectRowEnd >= 0 && mCellSelectColumnStart >= 0 &&
           mCellSelectColumnEnd >= 0;
}

bool RosterListBox::CanPaste() const {
    // Paste needs copied cells (non-negative upper bounds) and a selection start.
    return mCopiedCellsRowUb >= 0 && mCopiedCellsColumnUb >= 0 && mCellSelectRowStart >= 0 &&
           mCellSelectColumnStart >= 0;
}

void RosterListBox::EnableMenuItems(QAction* editCopy, QAction* editPaste, QAction* editUndo) const {
    if (editCopy)
        editCopy->setEnabled(CellsSelected());
    if (editPaste)
        editPaste->setEnabled(CanPaste());
    if (editUndo)
        editUndo->setEnabled(CanUndo());
}

void RosterListBox::ClearRosterSnapshots() {
    mRosterSnapshots.clear();
    emit EditStateChanged();
}

// ---- List box services

bool RosterListBox::IsCell(qint64 row, qint64 column) const {
    return row >= 0 && row < RowCount() && column >= 0 && column < mColumnCount;
}

QDate RosterListBox::RowTagAt(qint64 row) const {
    // Outside the rows, returns an invalid QDate.
    if (row < 0 || row >= RowCount())
        return {};
    return mRowDates[static_cast<std::size_t>(row)];
}

QString RosterListBox::CellValueAt(qint64 row, qint64 column) const {
    if (!IsCell(row, column))
        return {};
    return mCellTexts[static_cast<std::size_t>(CellIndex(row, column))];
}

QString RosterListBox::ShownCellValueAt(qint64 row, qint64 column) const {
    if (!IsCell(row, column))
        return {};
    return ShownText(mCellTexts[static_cast<std::size_t>(CellIndex(row, column))]);
}

void RosterListBox::SetCellValueAt(qint64 row, qint64 column, const QString& text) {
    // Cells outside the grid are ignored silently, not reported.
    if (!IsCell(row, column))
        return;
    QString& stored = mCellTexts[static_cast<std::size_t>(CellIndex(row, column))];
    if (stored == text)
        return;
    stored = text;
    InvalidateCell(row, column);
}

QString RosterListBox::CellTooltipAt(qint64 row, qint64 column) const {
    const auto found = mCellTooltips.find(CellKey(row, column));
    return found == mCellTooltips.end() ? QString() : found->second;
}

void RosterListBox::SetCellTooltipAt(qint64 row, qint64 column, const QString& text) {
    if (!IsCell(row, column))
        return;
    // An empty text removes the entry, so the map holds only non-empty tooltips.
    if (text.isEmpty())
        mCellTooltips.erase(CellKey(row, column));
    else
        mCellTooltips[CellKey(row, column)] = text;
}

QRect RosterListBox::CellRect(qint64 row, qint64 column) const {
    // Viewport coordinates, offset by the scroll values.
    const int x = static_cast<int>(column) * mColumnWidth - horizontalScrollBar()->value();
    const int y = static_cast<int>(row) * kRowHeight - verticalScrollBar()->value();
    return QRect(x, y, mColumnWidth, kRowHeight);
}

void RosterListBox::InvalidateCell(qint64 row, qint64 column) {
    if (!IsCell(row, column))
        return;
    const QRect rect = CellRect(row, column);
    // Off-screen cells cause no repaint.
    if (rect.intersects(viewport()->rect()))
        viewport()->update(rect);
}

qint64 RosterListBox::RowFromXY(int /*x*/, int y) const {
    const int content = y + verticalScrollBar()->value();
    // There is no upper bound: points past the last row give an index that IsCell rejects.
    return y < 0 || content < 0 ? -1 : content / kRowHeight;
}

qint64 RosterListBox::ColumnFromXY(int x, int /*y*/) const {
    const int content = x + horizontalScrollBar()->value();
    return x < 0 || content < 0 ? -1 : content / mColumnWidth;
}

void RosterListBox::SetColumnWidth(int width) {
    // Widths below 1 become 1, which keeps ColumnFromXY's division valid; the shown-text cache is
    // emptied only when the width really changes.
    if (std::max(1, width) != mColumnWidth)
        mShownTexts.clear();
    mColumnWidth = std::max(1, width);
    UpdateScrollRanges();
    viewport()->update();
}

void RosterListBox::SetMouseWheelHandler(std::function<bool(int, int, int, int)> handler) {
    mMouseWheelHandler = std::move(handler);
}

const Roster::CellMarker* RosterListBox::HighlightMarkerAt(qint64 row, qint64 column) const {
    const auto found = mHighlightMarkers.find(CellKey(row, column));
    return found == mHighlightMarkers.end() ? nullptr : found->second.get();
}

const Roster::CellMarker* RosterListBox::BorderMarkerAt(qint64 row, qint64 column) const {
    const auto found = mBorderMarkers.find(CellKey(row, column));
    return found == mBorderMarkers.end() ? nullptr : found->second.get();
}

// ---- Scrolling

void RosterListBox::UpdateScrollRanges() {
    const QSize area = viewport()->size();
    const int contentHeight = static_cast<int>(RowCount()) * kRowHeight;
    const int contentWidth = static_cast<int>(mColumnCount) * mColumnWidth;
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(kRowHeight);
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    // One column per arrow click, where the vertical step is one row.
    horizontalScrollBar()->setSingleStep(mColumnWidth);
}

void RosterListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void RosterListBox::scrollContentsBy(int dx, int dy) {
    // Moves the existing pixels and lets Qt repaint only the strip that is exposed.
    viewport()->scroll(dx, dy);
}

bool RosterListBox::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Leave:
        // Leaving the viewport ends hover handling through MouseExit.
        MouseExit();
        break;
    case QEvent::ToolTip: {
        const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
        // Looks up the tooltip map for the cell under the point; a point off the cells finds
        // nothing and hides the tip.
        const QString tip = CellTooltipAt(RowFromXY(pos.x(), pos.y()), ColumnFromXY(pos.x(), pos.y()));
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, viewport());
        }
        // Handled in both cases, so the base class shows no tooltip of its own.
        return true;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
