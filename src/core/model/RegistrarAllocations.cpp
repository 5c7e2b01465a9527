// The registrar's day-by-day allocations, kept in step with the daily roster and the "OFF" days.
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/DateText.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <optional>

namespace Roster {

namespace {

DailyRosterDictionary& LoadedDailyRoster() {
    const std::shared_ptr<DailyRosterDictionary> roster = CurrentTermDailyRoster();
    if (!roster)
        throw NilObjectException(QStringLiteral("No daily roster is loaded"));
    return *roster;
}

qint64 DayNumber(const QDate& day) {
    if (!day.isValid())
        throw NilObjectException(QStringLiteral("No day given"));
    return day.toJulianDay();
}

} // namespace

std::shared_ptr<DailyAllocation> Registrar::Allocation(const QDate& day) {
    std::shared_ptr<DailyAllocation>& entry = mAllocations[DayNumber(day)];
    if (!entry)
        entry = std::make_shared<DailyAllocation>(day);
    return entry;
}

void Registrar::SetAllocation(const QDate& day, std::shared_ptr<DailyAllocation> value) {
    mAllocations[DayNumber(day)] = std::move(value);
}

bool Registrar::OnLeave(const QDate& day) {
    return Allocation(day)->OnLeave();
}

void Registrar::AllocateShift(const QDate& day, const Shift& shift) {
    if (!shift.IsActiveOnDate(day))
        return;
    FileShift(day, shift);
}

void Registrar::FileShift(const QDate& day, const Shift& shift) {
    std::shared_ptr<DailyAllocation> allocation = Allocation(day);
    std::optional<Shift>& slot = shift.Type() == Shift::Types::NonOT ? allocation->NonOT : allocation->OT;
    const std::optional<Shift> previous = slot;
    slot = shift;
    try {
        LoadedDailyRoster().SetShiftAssignment(day, shift, this);
    } catch (...) {
        slot = previous;
        throw;
    }
}

std::vector<qint64> Registrar::ClearAllocations(const QDate& day) {
    std::vector<qint64> removed;
    std::shared_ptr<DailyAllocation> allocation = Allocation(day);
    const bool clearOff = allocation->OnLeave() &&
                          allocation->LeaveType.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0;
    if (!clearOff && !allocation->NonOT && !allocation->OT)
        return removed;

    // Everything needed to put memory back as it was, should a write fail.
    const DailyAllocation before = *allocation;
    Dictionary termLeave = mData.Lookup(QStringLiteral("TermLeave"), Dictionary()).DictionaryValue();
    const Dictionary termLeaveBefore = termLeave.Clone();
    struct SlotBefore {
        Dictionary slot;
        Variant holder;
    };
    std::vector<SlotBefore> slotsBefore;
    const bool wasChanged = Module_Database::Changed();

    Transaction savepoint(Module_Database::DB());
    try {
        if (clearOff) {
            allocation->SetOnLeave(false);
            const QString key = DayKey(day);
            if (termLeave.HasKey(key))
                termLeave.Remove(key);
            SaveRegistrarTermLeaveChanges();
        }
        for (std::optional<Shift>* held : {&allocation->NonOT, &allocation->OT}) {
            if (!*held)
                continue;
            const Shift shift = **held;
            removed.push_back(shift.Shift_ID());
            DailyRosterDictionary& roster = LoadedDailyRoster();
            Dictionary slot = roster.Slot(day, shift);
            const Variant holder = slot.Lookup(QStringLiteral("AllocatedReg"), Variant());
            // Another registrar's assignment of the shift is not ours to clear.
            const qint64 holderID = AllocatedRegID(slot);
            if (holderID <= 0 || holderID == Reg_ID()) {
                slotsBefore.push_back({slot, holder});
                roster.SetShiftAssignment(day, shift, nullptr);
            }
            held->reset();
        }
        savepoint.Commit();
    } catch (...) {
        *allocation = before;
        termLeave.Clear();
        for (const auto& [key, value] : termLeaveBefore)
            termLeave.Set(key, value);
        for (const SlotBefore& entry : slotsBefore) {
            Dictionary slot = entry.slot;
            slot.Set(QStringLiteral("AllocatedReg"), entry.holder);
        }
        if (!wasChanged)
            Module_Database::SetChanged(false);
        throw;
    }
    return removed;
}

double Registrar::TotalAllocations(const Shift& shift) const {
    const bool nonOT = shift.Type() == Shift::Types::NonOT;
    const qint64 id = shift.Shift_ID();
    qint64 count = 0;
    for (const auto& [dayNumber, allocation] : mAllocations) {
        const std::optional<Shift>& slot = nonOT ? allocation->NonOT : allocation->OT;
        if (slot && slot->Shift_ID() == id)
            ++count;
    }
    return static_cast<double>(count);
}

} // namespace Roster
