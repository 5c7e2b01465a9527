// Roster::CellSnapshot: the undo record of one grid cell, the registrar-day as it was before a user action.
#pragma once

#include "core/model/DailyAllocation.h"

#include <vector>

class RosterListBox;

namespace Roster {

class CellSnapshot {
public:
    // The allocation is a CloneShifts copy taken before the cell changed.
    CellSnapshot(RosterListBox* listBox, qint64 row, qint64 column, DailyAllocation allocation);

    qint64 Row() const { return mRow; }
    qint64 Column() const { return mColumn; }
    const DailyAllocation& Allocation() const { return mAllocation; }

    // Puts the cell back: clears the registrar-day, then re-applies the saved "OFF" and shifts. Returns the
    // Shift_IDs taken away followed by those put back.
    std::vector<qint64> Restore();
    // The two halves of Restore, for undoing several cells of one day: every cell of a step is cleared
    // before any is re-applied, so that a shift moved between two cells is never held twice.
    std::vector<qint64> Clear();
    std::vector<qint64> Reapply();

private:
    RosterListBox* ParentListBox;
    qint64 mRow = -1;
    qint64 mColumn = -1;
    DailyAllocation mAllocation;
};

} // namespace Roster
