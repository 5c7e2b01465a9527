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

std::shared_ptr<Registrar> ParticipantOrNull(qint64 regID) {
    if (regID <= 0)
        return nullptr;
    const Variant* column = CurrentTermRegIndices().Find(regID);
    if (!column)
        return nullptr;
    return Reg(QStringLiteral("index"), column->IntegerValue());
}

SlotHolder HolderOf(const QDate& day, const Shift& shift) {
    SlotHolder result;
    result.Reg_ID = LoadedDailyRoster().Slot(day, shift).Value(QStringLiteral("AllocatedReg")).IntegerValue();
    if (result.Reg_ID > 0)
        result.Holder = ParticipantOrNull(result.Reg_ID);
    else
        result.Reg_ID = 0;
    return result;
}

SlotHolder PartnerHolderOf(const QDate& day, qint64 shiftID) {
    LoadedDailyRoster();
    if (!HasCurrentTermShift(shiftID))
        return {};
    return HolderOf(day, Shift(shiftID));
}

} // namespace Roster
