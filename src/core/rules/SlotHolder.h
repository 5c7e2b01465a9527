// Who holds a shift on a day, read so that a holder who is not a participant of the term (a damaged or
// hand-edited document) still counts as a holder without stopping the caller.
#pragma once

#include "core/model/Registrar.h"
#include "core/model/Shift.h"

#include <QDate>
#include <memory>

namespace Roster {

struct SlotHolder {
    // The stored Reg_ID; 0 when nobody holds the slot.
    qint64 Reg_ID = 0;
    // Null when nobody holds it or the holder is not a participant.
    std::shared_ptr<Registrar> Holder;

    bool IsHeld() const { return Reg_ID > 0; }
};

// KeyNotFoundException for a day outside the roster or a shift outside the term's shift set: such a shift
// has no slot that anybody could take.
SlotHolder HolderOf(const QDate& day, const Shift& shift);
// A seniority partner outside the term's shift set (or unknown altogether) is held by nobody.
SlotHolder PartnerHolderOf(const QDate& day, qint64 shiftID);

} // namespace Roster
