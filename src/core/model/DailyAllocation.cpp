/*
 * Holds one registrar-day's leave flag, leave text and two shift slots, builds its grid cell text,
 * and makes undated copies that the grid can put back on a day.
 */
#include "core/model/DailyAllocation.h"

#include "core/base/Global.h"

namespace Roster {

void DailyAllocation::SetOnLeave(bool onLeave) {
    mOnLeave = onLeave;
    if (!onLeave)
        LeaveType.clear();
}

QString DailyAllocation::ShiftSQLDate() const {
    return ShiftDate.isValid() ? Module_Global::SQLDate(ShiftDate) : QString();
}

void DailyAllocation::AddShift(const std::optional<Shift>& shift, AllocationTypes slot) {
    // The slot argument matters only without a shift, where NonOT or OT empties that slot.
    if (shift) {
        if (shift->Type() == Shift::Types::NonOT)
            NonOT = shift;
        else
            OT = shift;
        return;
    }
    if (slot == AllocationTypes::NonOT)
        NonOT.reset();
    else if (slot == AllocationTypes::OT)
        OT.reset();
}

DailyAllocation DailyAllocation::CloneShifts() const {
    DailyAllocation copy;
    // Leave other than "OFF" (compared without case) is not carried, and "off" is copied as "OFF".
    if (mOnLeave && LeaveType.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) {
        copy.SetOnLeave(true);
        copy.LeaveType = QStringLiteral("OFF");
    }
    // Each shift in the copy is rebuilt from its Shift_ID alone.
    if (NonOT)
        copy.NonOT = Shift(NonOT->Shift_ID());
    if (OT)
        copy.OT = Shift(OT->Shift_ID());
    return copy;
}

QString DailyAllocation::ToString() const {
    QString text;
    // Leave "AL" with NonOT "D" and OT "E" gives "AL/D/E"; no leave and only OT "E" gives "E".
    if (mOnLeave)
        text = LeaveType.isEmpty() ? QStringLiteral("Leave") : LeaveType;
    // The separator depends only on whether text precedes it.
    for (const std::optional<Shift>* slot : {&NonOT, &OT}) {
        if (!*slot)
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('/');
        text += (*slot)->ShortName();
    }
    return text;
}

} // namespace Roster
