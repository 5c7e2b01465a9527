#include "core/model/DailyRoster.h"

#include "core/base/Global.h"
#include "core/base/Json.h"
#include "core/model/DateText.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <optional>

namespace Roster {

void RosterDictionary::LoadDictionary(const Variant& source) {
    const Dictionary members = source.DictionaryValue();
    for (const auto& [key, value] : members)
        mData.Set(key, value);
}

QString RosterDictionary::ToJSON() const {
    return Json::Generate(Variant(mData));
}

Dictionary DailyRosterDictionary::Slot(const QDate& day, const Shift& shift) const {
    const VariantArray daySlots = mData.Value(DayKey(day)).ArrayValue();
    return daySlots.At(shift.CurrentTermIndex()).DictionaryValue();
}

std::shared_ptr<Registrar> DailyRosterDictionary::ShiftAssignment(const QDate& day,
                                                                  const Shift& shift) const {
    return ParticipantOrNull(AllocatedRegID(Slot(day, shift)));
}

void DailyRosterDictionary::SetShiftAssignment(const QDate& day, const Shift& shift,
                                               const Registrar* registrar) {
    const Variant holder = registrar ? Variant(registrar->Reg_ID()) : Variant();
    Dictionary slot = Slot(day, shift);
    const QString key = QStringLiteral("AllocatedReg");
    const Variant* stored = slot.Find(key);
    const std::optional<Variant> previous = stored ? std::optional<Variant>(*stored) : std::nullopt;
    slot.Set(key, holder);
    try {
        SaveDailyRosterChanges();
    } catch (...) {
        // Memory must not claim what the document does not hold.
        if (previous)
            slot.Set(key, *previous);
        else
            slot.Remove(key);
        throw;
    }
}

qint64 AllocatedRegID(const Dictionary& slot) {
    const Variant* holder = slot.Find(QStringLiteral("AllocatedReg"));
    return holder ? holder->IntegerValue() : 0;
}

std::shared_ptr<Registrar> ShiftAllocation::AllocatedReg() const {
    return ParticipantOrNull(AllocatedRegID(mData.DictionaryValue()));
}

Roster::Shift ShiftAllocation::Shift() const {
    return Roster::Shift(mData.DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue());
}

DailyRosterEntry::DailyRosterEntry(const Dictionary::Entry& entry) : Key(entry.first), Value(entry.second) {
    if (Value.IsNull())
        return;
    const VariantArray daySlots = Value.ArrayValue();
    ShiftAllocations.reserve(static_cast<std::size_t>(daySlots.Count()));
    for (const Variant& slot : daySlots)
        ShiftAllocations.emplace_back(slot);
}

QDate DailyRosterEntry::DateTimeValue() const {
    return ParseSQLDateText(Key.StringValue());
}
VariantArray DailyRosterEntry::ShiftArray() const {
    return Value.ArrayValue();
}
QString DailyRosterEntry::ShortDate() const {
    return Module_Global::ShortDate(DateTimeValue());
}
QString DailyRosterEntry::SQLDate() const {
    return Key.StringValue();
}

} // namespace Roster
