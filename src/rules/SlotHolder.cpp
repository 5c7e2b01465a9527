/*
 * Finds who holds a shift slot on a given day in the current term's daily roster. The slot's
 * "AllocatedReg" ID is resolved to a registrar through the term's index table.
 */
#include "rules/SlotHolder.h"

#include "model/DailyRoster.h"
#include "model/Roster.h"
#include "shell/Exceptions.h"

namespace Roster {

std::shared_ptr<Registrar> ParticipantOrNull(qint64 regID) {
    // IDs of 0 or below mean no registrar.
    if (regID <= 0)
        return nullptr;
    const Variant* column = CurrentTermRegIndices().Find(regID);
    // An ID that is not indexed for the current term gives null too.
    if (!column)
        return nullptr;
    return Reg(QStringLiteral("index"), column->IntegerValue());
}

SlotHolder HolderOf(const QDate& day, qint64 shiftID) {
    auto roster = CurrentTermDailyRoster();
    if (!roster)
        throw NilObjectException(QStringLiteral("No daily roster is loaded"));
    SlotHolder result;
    // An unknown shift gives the default result without reading the roster.
    if (!HasCurrentTermShift(shiftID))
        return result;
    result.Reg_ID = roster->Slot(day, Shift(shiftID)).Value(QStringLiteral("AllocatedReg")).IntegerValue();
    // Holder can still be null for a positive Reg_ID that is not in the term's index.
    if (result.Reg_ID > 0)
        result.Holder = ParticipantOrNull(result.Reg_ID);
    else
        result.Reg_ID = 0;
    return result;
}

} // namespace Roster
