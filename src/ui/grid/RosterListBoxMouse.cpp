// Pointer handling: the hovered cell and its focus, the selection drag, and the click that assigns, clears
// or marks "OFF".
#include "ui/grid/RosterListBox.h"

#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/rules/BlockPattern.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

void RosterListBox::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class untouched.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Remembered so that the drag and the release act only for a press that landed on a cell.
    mPressAccepted = MouseDown(pos.x(), pos.y());
    event->accept();
}

void RosterListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // With the left button held this is a drag; otherwise it is a plain hover.
    if (event->buttons() & Qt::LeftButton) {
        if (mPressAccepted)
            MouseDragged(pos.x(), pos.y());
    } else {
        MouseMoved(pos.x(), pos.y());
    }
    event->accept();
}

void RosterListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (!mPressAccepted)
        return;
    // Reset before the release is handled, so the next press starts fresh.
    mPressAccepted = false;
    const QPoint pos = event->position().toPoint();
    MouseReleased(pos.x(), pos.y());
}

void RosterListBox::wheelEvent(QWheelEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QPoint delta = event->angleDelta();
    // An installed handler may take the wheel. When it returns false, or when none is set, the
    // scroll area scrolls instead.
    const bool handled = mMouseWheelHandler && mMouseWheelHandler(pos.x(), pos.y(), delta.x(), delta.y());
    if (handled)
        event->accept();
    else
        QAbstractScrollArea::wheelEvent(event);
    // After the scroll, so that the focus follows the cell that is now under the pointer.
    const qint64 oldColumn = mHoverCellColumn;
    HoverUpdate(pos.x(), pos.y());
    FocusFollow(oldColumn);
}

void RosterListBox::keyPressEvent(QKeyEvent* event) {
    // Ignored, so Qt passes key presses on to the parent widget.
    event->ignore();
}

bool RosterListBox::MouseDown(int x, int y) {
    const qint64 row = RowFromXY(x, y);
    const qint64 column = ColumnFromXY(x, y);
    // In select mode the press sets the selection anchor at the pressed cell and redraws the
    // selection at once.
    if (mMode == Modes::SelectShifts) {
        SetCellSelectRowStart(row);
        SetCellSelectColumnStart(column);
        SelectCells();
    }
    // The result becomes mPressAccepted.
    return IsCell(row, column);
}

void RosterListBox::MouseDragged(int x, int y) {
    const qint64 row = RowFromXY(x, y);
    const qint64 column = ColumnFromXY(x, y);
    HoverUpdate(x, y);
    if (mMode == Modes::SelectShifts) {
        // Each axis is redrawn only when its end changes, so a move within one cell redraws
        // nothing, while a diagonal step into a new cell redraws twice.
        if (mCellSelectRowEnd != row) {
            SetCellSelectRowEnd(row);
            SelectCells();
        }
        if (mCellSelectColumnEnd != column) {
            SetCellSelectColumnEnd(column);
            SelectCells();
        }
    }
    emit MouseDrag(x, y);
}

void RosterListBox::MouseMoved(int x, int y) {
    const qint64 oldColumn = mHoverCellColumn;
    HoverUpdate(x, y);
    FocusFollow(oldColumn);
}

void RosterListBox::MouseExit() {
    mHoverCellRow = -1;
    mHoverCellColumn = -1;
    // Only the hover modes own these markers, so a selection or a validation result survives the
    // pointer leaving.
    if (mMode == Modes::AssignShift || mMode == Modes::ClearShifts || mMode == Modes::AssignLeave) {
        ClearMarkerStores();
        ClearTooltipMarkers();
        // Forgotten too, so that coming back to the same rows builds the marks again.
        mFocusRows.clear();
    }
}

void RosterListBox::HoverUpdate(int x, int y) {
    qint64 row = RowFromXY(x, y);
    qint64 column = ColumnFromXY(x, y);
    // Past the last row or column the hover becomes -1. SetRowFocus then builds no focus, and
    // CreateCellActiveBlock draws no outline.
    if (row > LastRowIndex())
        row = -1;
    if (column > LastColumnIndex())
        column = -1;
    mHoverCellRow = row;
    mHoverCellColumn = column;
}

void RosterListBox::FocusFollow(qint64 oldColumn) {
    if (mMode != Modes::AssignShift && mMode != Modes::ClearShifts && mMode != Modes::AssignLeave)
        return;
    // A row outside the current focus rebuilds both fills and outline. A move to another column
    // within the focused rows only moves the outline, because the fills do not depend on the
    // hovered column.
    if (std::find(mFocusRows.begin(), mFocusRows.end(), mHoverCellRow) == mFocusRows.end()) {
        SetRowFocus(mHoverCellRow, mHoverCellColumn);
        ClearTooltipMarkers();
    } else if (mHoverCellColumn != oldColumn) {
        CreateCellActiveBlock(mFocusRows, mHoverCellColumn);
    }
}

// ---- The click

void RosterListBox::TakeSnapshot(std::vector<Roster::CellSnapshot>& snapshots, qint64 row, qint64 column) {
    // Stores a clone of the cell's shifts as they stand before the write. Each cell a click
    // changes gets one snapshot.
    snapshots.emplace_back(this, row, column, ShiftAllocationAt(row, column)->CloneShifts());
}

void RosterListBox::ShowRefusal(const QString& message) {
    // Shown 50 pixels left of and 15 pixels below the pointer.
    QToolTip::showText(QCursor::pos() + QPoint(-50, 15), message, viewport());
}

void RosterListBox::MouseReleased(int x, int y) {
    const qint64 row = RowFromXY(x, y);
    const qint64 column = ColumnFromXY(x, y);
    // A release outside every cell has no day or registrar to act on.
    if (!IsCell(row, column))
        return;
    std::vector<Roster::CellSnapshot> snapshots;
    switch (mMode) {
    case Modes::AssignShift: {
        // Without an active shift there is nothing to assign.
        if (!mActiveShift)
            break;
        bool accepted = false;
        // The assignment runs inside WriteAction. accepted becomes true only when the clicked day
        // passes its block check.
        WriteAction([&] { accepted = ClickAssignShift(row, column, snapshots); });
        // Also when no day of the block passed its own check.
        if (accepted)
            emit ShiftsAssigned({mActiveShift->Shift_ID()});
        // Refocused after the write, so the fills reflect the new assignments.
        SetRowFocus(row, column);
        break;
    }
    case Modes::ClearShifts:
    case Modes::AssignLeave: {
        // The snapshot is taken before WriteAction clears the day.
        TakeSnapshot(snapshots, row, column);
        std::vector<qint64> ids;
        WriteAction([&] {
            // Everything the registrar in this column holds on the row's day is removed. The
            // returned ids are what ShiftsCleared reports.
            ids = Roster::Reg(QStringLiteral("index"), column)->ClearAllocations(RowTagAt(row));
            if (mMode == Modes::AssignLeave)
                AppendLeave(row, column, QStringLiteral("OFF"));
            else
                RefreshCellText(row, column);
        });
        if (!ids.empty())
            emit ShiftsCleared(QList<qint64>(ids.begin(), ids.end()));
        SetRowFocus(row, column);
        break;
    }
    default:
        break;
    }
    // The click's snapshots are handed on in one batch, and only when at least one cell changed.
    if (!snapshots.empty())
        AppendToRosterSnapshots(std::move(snapshots));
    emit MouseUp(x, y);
}

bool RosterListBox::ClickAssignShift(qint64 row, qint64 column,
                                     std::vector<Roster::CellSnapshot>& snapshots) {
    const Roster::Shift& shift = *mActiveShift;
    const std::shared_ptr<Roster::Registrar> registrar = Roster::Reg(QStringLiteral("index"), column);
    const QDate day = RowTagAt(row);
    const bool blocks = mAssignShiftBlocks;
    QString message;
    // The clicked day is checked first with the block flag. A refusal ends the click with nothing
    // changed, and the message is shown only if the check produced one.
    if (!registrar->CanAcceptShift(day, shift, blocks, mValidateRules, message)) {
        if (!message.isEmpty())
            ShowRefusal(message);
        return false;
    }
    const qint64 length = blocks ? shift.Duration() : 1;
    // Example: a three-day block clicked on its last day (position 2) at row 12 gives a blockStart
    // two days earlier and rows 10 to 12.
    const qint64 position = length == 1 ? 0 : Roster::PositionInBlock(day, shift.BlockStartDay(), length);
    const QDate blockStart = day.addDays(-position);
    const qint64 startRow = row - position;
    for (qint64 j = 0; j < length; ++j) {
        const qint64 r = startRow + j;
        if (r < 0 || r > LastRowIndex())
            continue;
        // Each day is checked again on its own, without the block flag. A day that fails is
        // skipped while the rest of the block is still assigned.
        if (!registrar->CanAcceptShift(blockStart.addDays(j), shift, false, mValidateRules))
            continue;
        TakeSnapshot(snapshots, r, column);
        AppendShift(r, column, shift, Roster::DailyAllocation::AllocationTypes::ByShiftType);
    }
    const qint64 post = shift.BlockDaysPost();
    // In block mode the rest days get "OFF" without any check. In the example above, a
    // BlockDaysPost of 2 marks rows 13 and 14.
    if (blocks && post >= 1) {
        for (qint64 k = length; k < length + post; ++k) {
            const qint64 r = startRow + k;
            if (r < 0 || r > LastRowIndex())
                continue;
            TakeSnapshot(snapshots, r, column);
            AppendLeave(r, column, QStringLiteral("OFF"));
        }
    }
    return true;
}
