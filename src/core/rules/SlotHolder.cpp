/*
 * Reads slot holders from the loaded daily roster, throwing NilObjectException when none is
 * loaded.
 */
#include "core/rules/SlotHolder.h"

#include "core/base/Exceptions.h"
#include "core/model/DailyRoster.h"
#include "core/model/Roster.h"

namespace Roster {

namespace {

DailyRosterDictionary& LoadedDailyRoster() {
    const auto roster = CurrentTermDailyRoster();
    if (!roster)
        throw NilObjectException(QStringLiteral("No daily roster is loaded"));
    return *roster;
}

} // namespace

SlotHolder HolderOf(const QDate& day, const Shift& shift) {
    SlotHolder result;
    result.Reg_ID = AllocatedRegID(LoadedDailyRoster().Slot(day, shift));
    // A stored ID of 0 or below is no holder and reads as 0.
    if (result.Reg_ID > 0)
        result.Holder = ParticipantOrNull(result.Reg_ID);
    else
        result.Reg_ID = 0;
    return result;
}

SlotHolder PartnerHolderOf(const QDate& day, qint64 shiftID) {
    // Called for its throw: a missing roster fails even for an unknown partner.
    LoadedDailyRoster();
    if (!HasCurrentTermShift(shiftID))
        return {};
    return HolderOf(day, Shift(shiftID));
}

} // namespace Roster
