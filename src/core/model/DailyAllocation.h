// Roster::DailyAllocation: one registrar-day (leave or "OFF", the non-OT slot and the OT slot) and its cell
// text.
#pragma once

#include "core/model/Shift.h"

#include <QDate>
#include <QString>
#include <optional>

namespace Roster {

class DailyAllocation {
public:
    // The slot named when a shift is filed or a slot emptied.
    enum class AllocationTypes : qint64 { NonOT = 0, OT = 1, ByShiftType = 2 };

    DailyAllocation() = default;
    explicit DailyAllocation(const QDate& date) : ShiftDate(date) {}

    // The leave short name, the leave's own type text, or "OFF"; empty when not on leave.
    QString LeaveType;
    // Only a shift of type NonOT (497) fills NonOT; every other type fills OT.
    std::optional<Shift> NonOT;
    std::optional<Shift> OT;
    // Invalid in a copy made by CloneShifts.
    QDate ShiftDate;

    bool OnLeave() const { return mOnLeave; }
    // Setting False also empties LeaveType; setting True leaves it for the caller to set.
    void SetOnLeave(bool onLeave);
    // SQL date text of ShiftDate; empty without a date.
    QString ShiftSQLDate() const;

    // A shift goes into the slot its type selects (the slot argument is not consulted). Without a shift,
    // NonOT or OT empties that slot and ByShiftType changes nothing.
    void AddShift(const std::optional<Shift>& shift, AllocationTypes slot);
    // An undated copy carrying what the grid can put back on a day: "OFF" leave and both shifts.
    DailyAllocation CloneShifts() const;
    // Leave, non-OT shift, OT shift joined by "/"; "Leave" for leave without a type.
    QString ToString() const;

private:
    bool mOnLeave = false;
};

} // namespace Roster
