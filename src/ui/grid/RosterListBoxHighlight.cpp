// The grid's markers: the hover focus with its candidate fills and outline, the rectangle selection and the
// validation highlights. Every marker repaints its own cell when it is made and when it goes.
#include "ui/grid/RosterListBox.h"

#include "core/base/Global.h"
#include "core/model/Roster.h"
#include "core/rules/BlockPattern.h"
#include "core/rules/RosterValidation.h"
#include "core/rules/ShiftCandidates.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRosterGrid)

using Roster::CellMarker;
using MarkerTypes = Roster::CellMarker::MarkerTypes;

namespace {

QColor Colour(quint32 ttrrggbb) {
    return Module_Global::ColorFromTransparencyARGB(ttrrggbb);
}

const QColor kCandidateGreyFill = Colour(0xDD333333);
const QColor kCandidateOutline = Colour(0x4400FF00);
const QColor kNoCandidateOutline = Colour(0xDD333333);
const QColor kClearOutline = Colour(0x44FF0000);
const QColor kLeaveOutline = Colour(0x00E6BEFF);
const QColor kSelectionFill = Colour(0xDD333333);
const QColor kSelectionBorder = Colour(0x330000FF);
const QColor kValidationFill = Colour(0x33FF0000);

// The outline of a vertical run of cells, by position in the run.
MarkerTypes RunBorder(std::size_t index, std::size_t count) {
    // A run of one cell is closed on all four sides. For three cells, index 0 gets an open bottom,
    // index 1 only its left and right sides and index 2 an open top, so the three outlines join
    // into one box.
    if (count == 1)
        return MarkerTypes::BorderAll;
    if (index == 0)
        return MarkerTypes::BorderOpenBottom;
    return index + 1 == count ? MarkerTypes::BorderOpenTop : MarkerTypes::BorderLeftRight;
}

// The horizontal counterpart of RunBorder: the left end is open to the right, the right end is
// open to the left, and each cell between keeps only top and bottom. SelectCells calls it only
// when left and right differ, so a lone cell never reaches it.
MarkerTypes RowRunBorder(qint64 column, qint64 left, qint64 right) {
    if (column == left)
        return MarkerTypes::BorderOpenRight;
    return column == right ? MarkerTypes::BorderOpenLeft : MarkerTypes::BorderTopBottom;
}

// The border of a box cell, or Tooltip (meaning none) for an interior cell.
MarkerTypes BoxBorder(qint64 row, qint64 column, const qint64 top, qint64 bottom, qint64 left, qint64 right) {
    // Corners take precedence over edges, so a cell on both the top row and the left column gets
    // BorderTopLeft. Tooltip is not a border type, which lets it stand for "no border";
    // SelectCells turns it into no outline marker.
    const bool isTop = row == top, isBottom = row == bottom, isLeft = column == left,
               isRight = column == right;
    if (isTop)
        return isLeft    ? MarkerTypes::BorderTopLeft
               : isRight ? MarkerTypes::BorderTopRight
                         : MarkerTypes::BorderTop;
    if (isBottom)
        return isLeft    ? MarkerTypes::BorderBottomLeft
               : isRight ? MarkerTypes::BorderBottomRight
                         : MarkerTypes::BorderBottom;
    if (isLeft)
        return MarkerTypes::BorderLeft;
    return isRight ? MarkerTypes::BorderRight : MarkerTypes::Tooltip;
}

} // namespace

void RosterListBox::StoreMarker(MarkerStore& store, std::unique_ptr<CellMarker> marker) {
    // The new marker is shown before the one it replaces goes, as a replaced marker must.
    std::unique_ptr<CellMarker>& slot = store[CellKey(marker->Row, marker->Column)];
    // One marker per cell key: the old marker is held in replaced until the function returns, so
    // it is destroyed only after the new one is in the slot.
    std::unique_ptr<CellMarker> replaced = std::move(slot);
    slot = std::move(marker);
}

void RosterListBox::ClearMarkerStores() {
    // Each store is swapped into a local and emptied there, so the member maps are already empty
    // while the markers are destroyed and repaint their cells.
    MarkerStore highlights;
    highlights.swap(mHighlightMarkers);
    highlights.clear();
    MarkerStore borders;
    borders.swap(mBorderMarkers);
    borders.clear();
}

void RosterListBox::ClearTooltipMarkers() {
    // The same swap-then-clear for the tooltip markers, which live in a vector and so may hold
    // several markers for one cell.
    std::vector<std::unique_ptr<CellMarker>> tooltips;
    tooltips.swap(mTooltipMarkers);
    tooltips.clear();
}

// ---- Hover focus

void RosterListBox::SetRowFocus(qint64 row, qint64 column) {
    qCDebug(lcRosterGrid, "RosterListBox.SetRowFocus");
    // The old focus is dropped first. A row outside the grid, or a mode other than the three
    // below, leaves it empty, and the two calls at the end then only remove the previous markers.
    mFocusRows.clear();
    if (row >= 0 && row < RowCount()) {
        switch (mMode) {
        case Modes::AssignShift: {
            // Without an active shift (a term without shifts) nothing can be assigned, so nothing is focused.
            if (!mActiveShift)
                break;
            // Example: a three-day block hovered on the row at position 1 of its block gives rows
            // row-1 to row+1. Rows before the first row or past the last are left out, so a block
            // at the grid's edge is only partly focused. A negative position means the day lies in
            // no block, and nothing is focused.
            const qint64 length = mAssignShiftBlocks ? mActiveShift->Duration() : 1;
            const qint64 position =
                length == 1 ? 0
                            : Roster::PositionInBlock(RowTagAt(row), mActiveShift->BlockStartDay(), length);
            if (position < 0)
                break;
            for (qint64 r = row - position; r < row - position + length; ++r) {
                if (r >= 0 && r <= LastRowIndex())
                    mFocusRows.push_back(r);
            }
            break;
        }
        case Modes::ClearShifts:
        case Modes::AssignLeave:
            mFocusRows.push_back(row);
            break;
        default:
            break;
        }
    }
    // The order matters: CreateCellActiveBlock picks its AssignShift outline colour by looking for
    // a fill on the first focus row, so the fills must exist first.
    CreateCellHighlightBlock(mFocusRows, column);
    CreateCellActiveBlock(mFocusRows, column);
}

void RosterListBox::CreateCellHighlightBlock(const std::vector<qint64>& rows, qint64 /*column*/) {
    qCDebug(lcRosterGrid, "RosterListBox.CreateCellHighlightBlock");
    {
        // The old fills go whether or not new ones follow.
        MarkerStore dropped;
        dropped.swap(mHighlightMarkers);
    }
    if (rows.empty() || mMode != Modes::AssignShift || !mActiveShift)
        return;

    const Roster::Shift& shift = *mActiveShift;
    std::vector<QDate> focusDays;
    focusDays.reserve(rows.size());
    for (qint64 row : rows)
        focusDays.push_back(RowTagAt(row));
    std::vector<QDate> restDays;
    const qint64 post = shift.BlockDaysPost();
    // Rest days are the rows just after the block, passed only when rules are checked and the
    // focus is a real block of two or more rows. Example: focus rows 10 to 12, BlockDaysPost 2,
    // last row 13: only row 13's day is passed, because row 14 lies outside the grid.
    if (mValidateRules && rows.size() >= 2 && post >= 1) {
        for (qint64 r = rows.back() + 1; r <= rows.back() + post && r <= LastRowIndex(); ++r)
            restDays.push_back(RowTagAt(r));
    }
    // The result is read as one flag per column: each true entry is a registrar column that is a
    // candidate for the focused days.
    const std::vector<bool> candidates = Roster::ShiftCandidates(focusDays, shift, mValidateRules, restDays);

    const Roster::Shift::Types type = shift.Type();
    // Weekend and public-holiday shifts fill their candidates grey; every other shift uses its own
    // colour.
    const QColor colour = type == Roster::Shift::Types::Weekend || type == Roster::Shift::Types::PublicHoliday
                              ? kCandidateGreyFill
                              : shift.ShiftColor();
    for (std::size_t column = 0; column < candidates.size(); ++column) {
        if (!candidates[column])
            continue;
        // Each candidate column gets a fill on every focus row, so the block shows as one coloured
        // run per column.
        for (qint64 row : rows)
            StoreMarker(mHighlightMarkers,
                        std::make_unique<CellMarker>(this, row, static_cast<qint64>(column),
                                                     MarkerTypes::Highlight, colour));
    }
}

void RosterListBox::CreateCellActiveBlock(const std::vector<qint64>& rows, qint64 column) {
    qCDebug(lcRosterGrid, "RosterListBox.CreateCellActiveBlock");
    {
        MarkerStore dropped;
        dropped.swap(mBorderMarkers);
    }
    // A hover outside the columns drops the outline but keeps the fills built by
    // CreateCellHighlightBlock.
    if (rows.empty() || column < 0 || column >= mColumnCount)
        return;
    QColor colour;
    switch (mMode) {
    case Modes::AssignShift:
        // The candidate outline colour is used when the hovered column already carries a fill;
        // otherwise the no-candidate colour is used.
        colour = HighlightMarkerAt(rows.front(), column) ? kCandidateOutline : kNoCandidateOutline;
        break;
    case Modes::ClearShifts:
        colour = kClearOutline;
        break;
    case Modes::AssignLeave:
        colour = kLeaveOutline;
        break;
    default:
        return;
    }
    // The outline runs down the focus rows as one vertical box shaped by RunBorder.
    for (std::size_t i = 0; i < rows.size(); ++i)
        StoreMarker(mBorderMarkers,
                    std::make_unique<CellMarker>(this, rows[i], column, RunBorder(i, rows.size()), colour));
}

void RosterListBox::RecalculateHighlights() {
    // Rebuilds the focus for the cell last stored by HoverUpdate, then drops the validation
    // tooltips.
    SetRowFocus(mHoverCellRow, mHoverCellColumn);
    ClearTooltipMarkers();
}

// ---- Rectangle selection

void RosterListBox::SelectCells() {
    // Every earlier fill and outline goes first, including focus and validation fills. Tooltip
    // markers stay.
    ClearMarkerStores();
    const CellRange range = SelectedRange();
    if (range.IsEmpty())
        return;
    // Every selected cell gets a fill, but only cells on the edge get an outline marker, so the
    // selection reads as one framed shape.
    const auto mark = [this](qint64 row, qint64 column, std::optional<MarkerTypes> border) {
        StoreMarker(mHighlightMarkers,
                    std::make_unique<CellMarker>(this, row, column, MarkerTypes::Highlight, kSelectionFill));
        if (border)
            StoreMarker(mBorderMarkers,
                        std::make_unique<CellMarker>(this, row, column, *border, kSelectionBorder));
    };
    // A single cell takes this branch and gets BorderAll from RunBorder with a count of 1.
    if (range.left == range.right) {
        const auto count = static_cast<std::size_t>(range.bottom - range.top + 1);
        for (qint64 row = range.top; row <= range.bottom; ++row)
            mark(row, range.left, RunBorder(static_cast<std::size_t>(row - range.top), count));
    } else if (range.top == range.bottom) {
        for (qint64 column = range.left; column <= range.right; ++column)
            mark(range.top, column, RowRunBorder(column, range.left, range.right));
    } else {
        for (qint64 row = range.top; row <= range.bottom; ++row) {
            for (qint64 column = range.left; column <= range.right; ++column) {
                const MarkerTypes border =
                    BoxBorder(row, column, range.top, range.bottom, range.left, range.right);
                mark(row, column, border == MarkerTypes::Tooltip ? std::nullopt : std::optional(border));
            }
        }
    }
}

// ---- Validation

QStringList RosterListBox::ValidateRoster() {
    // The qualified call reaches the namespace function, not this member.
    const Roster::ValidationReport report = Roster::ValidateRoster();
    CreateCellValidationHighlights(report.Records);
    return report.Lines;
}

void RosterListBox::CreateCellValidationHighlights(const std::vector<Roster::ValidationRecord>& records) {
    ClearMarkerStores();
    ClearTooltipMarkers();
    for (const Roster::ValidationRecord& record : records) {
        // Records that point outside the grid are skipped without notice.
        if (!IsCell(record.Row, record.Column))
            continue;
        // Two records on one cell leave a single fill, because StoreMarker keeps one marker per
        // key. They still leave two tooltip markers, because the vector keeps both.
        StoreMarker(mHighlightMarkers, std::make_unique<CellMarker>(this, record.Row, record.Column,
                                                                    MarkerTypes::Highlight, kValidationFill));
        mTooltipMarkers.push_back(
            std::make_unique<CellMarker>(this, record.Row, record.Column, record.ErrorMessage));
    }
}
