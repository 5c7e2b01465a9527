// The grid's own clipboard (copy, cut, paste of rectangles of registrar-days) and its undo stack.
#include "ui/grid/RosterListBox.h"

#include "core/model/DailyRoster.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/rules/SlotHolder.h"

namespace {

// True only for leave whose type is "OFF" in any letter case, so "off" and "Off" match too; any
// other leave type does not count.
bool IsOff(const Roster::DailyAllocation& allocation) {
    return allocation.OnLeave() &&
           allocation.LeaveType.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0;
}

// Adds every ID in order and keeps duplicates, which is why the ShiftsAssigned and ShiftsCleared
// lists can repeat an ID.
void Append(QList<qint64>& list, const std::vector<qint64>& ids) {
    list.append(QList<qint64>(ids.begin(), ids.end()));
}

} // namespace

// Returns true whether or not anything was copied. Outside SelectShifts mode, or with an empty
// selection, the old clipboard stays as it was.
bool RosterListBox::EditCopyHandler() {
    if (mMode != Modes::SelectShifts)
        return true;
    const CellRange range = SelectedRange();
    if (range.IsEmpty())
        return true;
    // The clipboard is rebuilt to the selection's shape. For example, rows 3 to 5 and columns 1 to
    // 2 give 3 rows of 2 DailyAllocation values each, with upper bounds 2 and 1. It holds values
    // rather than the grid's shared objects.
    mCopiedCells.assign(static_cast<std::size_t>(range.bottom - range.top + 1), {});
    for (qint64 i = 0; i <= range.bottom - range.top; ++i) {
        auto& copiedRow = mCopiedCells[static_cast<std::size_t>(i)];
        for (qint64 j = 0; j <= range.right - range.left; ++j)
            copiedRow.push_back(ShiftAllocationAt(range.top + i, range.left + j)->CloneShifts());
    }
    mCopiedCellsRowUb = range.bottom - range.top;
    mCopiedCellsColumnUb = range.right - range.left;
    emit EditStateChanged();
    return true;
}

// Unlike copy, this returns false when it does nothing, either outside SelectShifts mode or with
// an empty selection.
bool RosterListBox::EditCutHandler() {
    if (mMode != Modes::SelectShifts)
        return false;
    const CellRange range = SelectedRange();
    if (range.IsEmpty())
        return false;
    mCopiedCells.assign(static_cast<std::size_t>(range.bottom - range.top + 1), {});
    QList<qint64> ids;
    std::vector<Roster::CellSnapshot> snapshots;
    WriteAction([&] {
        for (qint64 row = range.top; row <= range.bottom; ++row) {
            const QDate day = RowTagAt(row);
            auto& copiedRow = mCopiedCells[static_cast<std::size_t>(row - range.top)];
            for (qint64 column = range.left; column <= range.right; ++column) {
                const std::shared_ptr<Roster::DailyAllocation> allocation = ShiftAllocationAt(row, column);
                copiedRow.push_back(allocation->CloneShifts());
                // The snapshot is taken before ClearAllocations, so undo brings back the cell as
                // it was before the cut.
                snapshots.emplace_back(this, row, column, allocation->CloneShifts());
                Append(ids, Roster::Reg(QStringLiteral("index"), column)->ClearAllocations(day));
                RefreshCellText(row, column);
            }
        }
    });
    mCopiedCellsRowUb = range.bottom - range.top;
    mCopiedCellsColumnUb = range.right - range.left;
    // The IDs are the ones that ClearAllocations returned for every cut cell.
    emit ShiftsCleared(ids);
    if (!snapshots.empty())
        AppendToRosterSnapshots(std::move(snapshots));
    emit EditStateChanged();
    return true;
}

// An empty slot always passes, so pasting an empty slot simply leaves that slot empty.
bool RosterListBox::CanPasteShift(const std::optional<Roster::Shift>& shift, qint64 row, qint64 column) {
    if (!shift)
        return true;
    const QDate day = RowTagAt(row);
    // A shift copied from another term has no slot in this one.
    if (!shift->HasData() || !Roster::HasCurrentTermShift(shift->Shift_ID()))
        return false;
    // The checks run in order: the shift must belong to this term, run on the target day, be
    // unheld that day, and the registrar must have no leave that day. PasteCells has already
    // cleared the target, so a shift that this registrar held there no longer counts as held.
    if (!shift->IsActiveOnDate(day))
        return false;
    if (Roster::HolderOf(day, *shift).IsHeld())
        return false;
    // ClearAllocations removes shifts and "OFF" but keeps other leave, so a registrar with such
    // leave refuses every pasted shift.
    return !Roster::Reg(QStringLiteral("index"), column)->OnLeave(day);
}

bool RosterListBox::EditPasteHandler() {
    if (!CanPaste())
        return true;
    QList<qint64> ids;
    std::vector<Roster::CellSnapshot> snapshots;
    WriteAction([&] { PasteCells(ids, snapshots); });
    emit ShiftsAssigned(ids);
    if (!snapshots.empty())
        AppendToRosterSnapshots(std::move(snapshots));
    return true;
}

// The paste is anchored at the selection's start corner, not at its top-left. Cells that would
// fall past the last row or column are skipped. For example, a 3-row clipboard anchored at the
// last row pastes only its first row.
void RosterListBox::PasteCells(QList<qint64>& ids, std::vector<Roster::CellSnapshot>& snapshots) {
    for (qint64 r = 0; r <= mCopiedCellsRowUb; ++r) {
        const qint64 row = mCellSelectRowStart + r;
        if (row > LastRowIndex())
            continue;
        const QDate day = RowTagAt(row);
        for (qint64 c = 0; c <= mCopiedCellsColumnUb; ++c) {
            const qint64 column = mCellSelectColumnStart + c;
            if (column > LastColumnIndex())
                continue;
            // Each target is snapshotted, cleared and only then refilled, so the pasted cell
            // replaces what was there rather than adding to it.
            TakeSnapshot(snapshots, row, column);
            Append(ids, Roster::Reg(QStringLiteral("index"), column)->ClearAllocations(day));
            const Roster::DailyAllocation& source =
                mCopiedCells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            // An "OFF" source becomes "OFF" leave. Any other source, including other leave,
            // contributes only its NonOT and OT slots.
            if (IsOff(source)) {
                AppendLeave(row, column, QStringLiteral("OFF"));
            } else {
                using Slot = Roster::DailyAllocation::AllocationTypes;
                for (const auto& [shift, slot] :
                     {std::pair(source.NonOT, Slot::NonOT), std::pair(source.OT, Slot::OT)}) {
                    if (!CanPasteShift(shift, row, column))
                        continue;
                    AppendShift(row, column, shift, slot);
                    // IDs come from both the clear and each pasted shift, so one cell can add the
                    // same ID twice.
                    if (shift)
                        ids.append(shift->Shift_ID());
                }
            }
            RefreshCellText(row, column);
        }
    }
}

// The stack holds at most kMaxRosterSnapshots steps. When it is full, the oldest step is dropped,
// so with a limit of 10 the eleventh action removes the first.
void RosterListBox::AppendToRosterSnapshots(std::vector<Roster::CellSnapshot> snapshots) {
    if (mRosterSnapshots.size() >= static_cast<std::size_t>(kMaxRosterSnapshots))
        mRosterSnapshots.pop_front();
    mRosterSnapshots.push_back({std::move(snapshots)});
    emit EditStateChanged();
}

bool RosterListBox::EditUndoHandler() {
    // Only the newest step is undone.
    if (mRosterSnapshots.empty())
        return true;
    RosterSnapshot& step = mRosterSnapshots.back();
    QList<qint64> ids;
    // Every cell of the step is emptied before any is refilled: a shift that the action moved from one cell
    // to another of the same day is then never recorded for two registrars at once.
    WriteAction([&] {
        for (Roster::CellSnapshot& snapshot : step.CellSnapshotArray)
            Append(ids, snapshot.Clear());
        for (Roster::CellSnapshot& snapshot : step.CellSnapshotArray)
            Append(ids, snapshot.Reapply());
    });
    // Only an undo that was written is used up: after a failed write the user can try it again.
    mRosterSnapshots.pop_back();
    emit EditStateChanged();
    // Raised with the IDs of both the emptied and the refilled cells, even though the undo also
    // clears.
    emit ShiftsAssigned(ids);
    return true;
}
