/*
 * Keeps the term's daily roster as a dictionary from SQL date text to arrays of slot records,
 * where position i belongs to the shift with term index i. An assignment is written into a slot
 * record, the whole roster saved, and cached per-shift coverage counts adjusted; a failed or
 * rolled-back save undoes the slot and drops the counts. ShiftCoverage fills those counts lazily
 * from every day of the roster, and the view classes read one day or one slot.
 */
#include "core/model/DailyRoster.h"

#include "core/base/Global.h"
#include "core/base/Json.h"
#include "core/model/DateText.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/model/WriteBatch.h"

#include <optional>

namespace Roster {

void RosterDictionary::LoadDictionary(const Variant& source) {
    // DictionaryValue is read before the loop, so a source holding no dictionary throws before any
    // member is set.
    const Dictionary members = source.DictionaryValue();
    for (const auto& [key, value] : members)
        mData.Set(key, value);
}

QString RosterDictionary::ToJSON() const {
    return Json::Generate(Variant(mData));
}

Dictionary DailyRosterDictionary::Slot(const QDate& day, const Shift& shift) const {
    const VariantArray daySlots = mData.Value(DayKey(day)).ArrayValue();
    // DayKey throws for an invalid day; the day's slot array is indexed by the shift's term index.
    return daySlots.At(shift.CurrentTermIndex()).DictionaryValue();
}

std::shared_ptr<Registrar> DailyRosterDictionary::ShiftAssignment(const QDate& day,
                                                                  const Shift& shift) const {
    return ParticipantOrNull(AllocatedRegID(Slot(day, shift)));
}

bool DailyRosterDictionary::IsHeld(const QDate& day, const Shift& shift) const {
    return AllocatedRegID(Slot(day, shift)) > 0;
}

void DailyRosterDictionary::SetShiftAssignment(const QDate& day, const Shift& shift,
                                               const Registrar* registrar) {
    // Without a registrar the slot stores null, which the counts and AllocatedRegID read as
    // nobody.
    const Variant holder = registrar ? Variant(registrar->Reg_ID()) : Variant();
    Dictionary slot = Slot(day, shift);
    const QString key = QStringLiteral("AllocatedReg");
    const Variant* stored = slot.Find(key);
    const std::optional<Variant> previous = stored ? std::optional<Variant>(*stored) : std::nullopt;
    slot.Set(key, holder);
    // Counts change only once they exist and only for a day the shift runs on: replacing holder 7
    // by 9 adds 0, clearing holder 7 adds -1, filling an empty slot adds 1.
    if (!mCoverage.empty() && shift.IsActiveOnDate(day)) {
        const bool wasHeld = previous && previous->IntegerValue() > 0;
        mCoverage[static_cast<std::size_t>(shift.CurrentTermIndex())].Allocated +=
            (holder.IntegerValue() > 0 ? 1 : 0) - (wasHeld ? 1 : 0);
    }
    // Memory must not claim what the document does not hold.
    auto restore = [this, slot, key, previous]() mutable {
        // Puts the earlier value back, or removes the member when there was none, then drops the
        // counts, which were already adjusted for the new holder.
        if (previous)
            slot.Set(key, *previous);
        else
            slot.Remove(key);
        DropCoverage();
    };
    try {
        SaveDailyRosterChanges();
    } catch (...) {
        restore();
        throw;
    }
    // The same undo is handed to OnWriteBatchRollback so it can run when the write batch rolls
    // back after this save.
    OnWriteBatchRollback(restore);
}

DailyRosterDictionary::Coverage DailyRosterDictionary::ShiftCoverage(const Shift& shift) const {
    const qint64 index = shift.CurrentTermIndex();
    // Empty counts mean not yet counted or dropped; a term without shifts therefore recounts on
    // every call.
    if (mCoverage.empty()) {
        const VariantArray termShifts = CurrentTermShifts();
        std::vector<Shift> shifts;
        for (const Variant& entry : termShifts)
            shifts.emplace_back(entry.DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue());
        // Each shift's type is read once, when a day first asks for it, not once per day.
        std::vector<std::optional<Shift::Types>> types(shifts.size());
        std::vector<Coverage> coverage(shifts.size());
        for (const Dictionary::Entry& entry : mData) {
            // Each key is parsed as a date to find its day type; a key that is not SQL date text
            // throws here.
            const qint64 dayType = ShiftDayType(ParseSQLDateText(entry.first.StringValue()));
            const VariantArray daySlots = entry.second.ArrayValue();
            // A day with fewer slots than the term has shifts is counted only for the slots it
            // has.
            for (std::size_t i = 0; i < shifts.size() && i < static_cast<std::size_t>(daySlots.Count());
                 ++i) {
                if (!types[i])
                    types[i] = shifts[i].Type();
                if (!Shift::IsActiveOnDayType(*types[i], dayType))
                    continue;
                ++coverage[i].Total;
                // A slot without AllocatedReg is read as null and so counts as unheld.
                const qint64 holder = daySlots.At(static_cast<qsizetype>(i))
                                          .DictionaryValue()
                                          .Lookup(QStringLiteral("AllocatedReg"), Variant())
                                          .IntegerValue();
                if (holder > 0)
                    ++coverage[i].Allocated;
            }
        }
        mCoverage = std::move(coverage);
    }
    // Returns a copy of the entry at the shift's term index.
    return mCoverage.at(static_cast<std::size_t>(index));
}

qint64 AllocatedRegID(const Dictionary& slot) {
    const Variant* holder = slot.Find(QStringLiteral("AllocatedReg"));
    // A slot record without the member gives 0.
    return holder ? holder->IntegerValue() : 0;
}

std::shared_ptr<Registrar> ShiftAllocation::AllocatedReg() const {
    return ParticipantOrNull(AllocatedRegID());
}

qint64 ShiftAllocation::AllocatedRegID() const {
    return Roster::AllocatedRegID(mData.DictionaryValue());
}

Roster::Shift ShiftAllocation::Shift() const {
    return Roster::Shift(mData.DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue());
}

DailyRosterEntry::DailyRosterEntry(const Dictionary::Entry& entry) : Key(entry.first), Value(entry.second) {
    // A null day value gives a day with no slot views.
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
    // The key text itself, without the date parsing that DateTimeValue does.
    return Key.StringValue();
}

} // namespace Roster
