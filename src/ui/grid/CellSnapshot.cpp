/*
 * Restores one roster cell from a saved DailyAllocation. Clear finds the day from the row tag,
 * clears that column's allocations through the registrar and refreshes the cell text. Reapply
 * writes back the saved leave and shifts, then refreshes again. Both return Shift_IDs, and Restore
 * joins them, the cleared IDs first.
 */
#include "ui/grid/CellSnapshot.h"

#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "ui/grid/RosterListBox.h"

namespace Roster {

CellSnapshot::CellSnapshot(RosterListBox* listBox, qint64 row, qint64 column, DailyAllocation allocation)
    : ParentListBox(listBox), mRow(row), mColumn(column), mAllocation(std::move(allocation)) {}

std::vector<qint64> CellSnapshot::Restore() {
    // Clearing comes first so the reapplied shifts do not sit beside the ones now in the cell.
    std::vector<qint64> ids = Clear();
    const std::vector<qint64> reapplied = Reapply();
    ids.insert(ids.end(), reapplied.begin(), reapplied.end());
    return ids;
}

std::vector<qint64> CellSnapshot::Clear() {
    const QDate day = ParentListBox->RowTagAt(mRow);
    std::vector<qint64> ids = Reg(QStringLiteral("index"), mColumn)->ClearAllocations(day);
    ParentListBox->RefreshCellText(mRow, mColumn);
    return ids;
}

std::vector<qint64> CellSnapshot::Reapply() {
    std::vector<qint64> ids;
    // A rest day written beside a held shift holds both, and both come back.
    if (mAllocation.OnLeave() &&
        mAllocation.LeaveType.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        ParentListBox->AppendLeave(mRow, mColumn, QStringLiteral("OFF"));
    // NonOT goes in before OT; only shift IDs are returned, never the leave entry.
    if (mAllocation.NonOT) {
        ParentListBox->AppendShift(mRow, mColumn, mAllocation.NonOT, DailyAllocation::AllocationTypes::NonOT);
        ids.push_back(mAllocation.NonOT->Shift_ID());
    }
    if (mAllocation.OT) {
        ParentListBox->AppendShift(mRow, mColumn, mAllocation.OT, DailyAllocation::AllocationTypes::OT);
        ids.push_back(mAllocation.OT->Shift_ID());
    }
    ParentListBox->RefreshCellText(mRow, mColumn);
    return ids;
}

} // namespace Roster
