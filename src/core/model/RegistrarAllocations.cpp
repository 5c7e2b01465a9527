// The registrar's day-by-day allocations, kept in step with the daily roster and the "OFF" days.
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/DateText.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/model/WriteBatch.h"

#include <optional>

namespace Roster {

namespace {

// Every roster write goes through here, so a term without a loaded daily roster fails with
// NilObjectException before anything is assigned.
DailyRosterDictionary& LoadedDailyRoster() {
    const std::shared_ptr<DailyRosterDictionary> roster = CurrentTermDailyRoster();
    if (!roster)
        throw NilObjectException(QStringLiteral("No daily roster is loaded"));
    return *roster;
}

// An invalid date throws before any map lookup, so no registrar-day is ever keyed by one.
qint64 DayNumber(const QDate& day) {
    if (!day.isValid())
        throw NilObjectException(QStringLiteral("No day given"));
    return day.toJulianDay();
}

// Parity marks the slot: Shift_ID 7 gives key 15 for NonOT and 14 for OT, so the two slots of one
// shift never share a count.
qint64 SlotKey(qint64 shiftID, bool nonOT) {
    return shiftID * 2 + (nonOT ? 1 : 0);
}

} // namespace

std::shared_ptr<DailyAllocation> Registrar::Allocation(const QDate& day) {
    // operator[] inserts an empty pointer for a new day; taking a reference lets the new
    // registrar-day be installed in the map itself.
    std::shared_ptr<DailyAllocation>& entry = mAllocations[DayNumber(day)];
    if (!entry)
        entry = std::make_shared<DailyAllocation>(day);
    return entry;
}

std::shared_ptr<DailyAllocation> Registrar::FindAllocation(const QDate& day) const {
    const auto found = mAllocations.find(DayNumber(day));
    return found == mAllocations.end() ? nullptr : found->second;
}

void Registrar::SetAllocation(const QDate& day, std::shared_ptr<DailyAllocation> value) {
    mAllocations[DayNumber(day)] = std::move(value);
}

bool Registrar::OnLeave(const QDate& day) {
    return Allocation(day)->OnLeave();
}

// Moves the counts with the slot: the old shift's count drops and the new one's rises, so putting
// the same shift back nets to zero. Empty slots and shifts without data are not counted, matching
// RecountAllocations.
void Registrar::PutSlot(DailyAllocation& day, bool nonOT, const std::optional<Shift>& shift) {
    std::optional<Shift>& slot = nonOT ? day.NonOT : day.OT;
    if (slot && slot->HasData())
        --mSlotCounts[SlotKey(slot->Shift_ID(), nonOT)];
    slot = shift;
    if (slot && slot->HasData())
        ++mSlotCounts[SlotKey(slot->Shift_ID(), nonOT)];
}

void Registrar::PutDay(DailyAllocation& day, const DailyAllocation& value) {
    PutSlot(day, true, value.NonOT);
    PutSlot(day, false, value.OT);
    // The slots were already assigned through PutSlot, so their counts moved; this assignment then
    // copies the rest of the day, leave included.
    day = value;
}

void Registrar::AllocateShift(const QDate& day, const Shift& shift) {
    if (!shift.IsActiveOnDate(day))
        return;
    FileShift(day, shift);
}

void Registrar::FileShift(const QDate& day, const Shift& shift) {
    std::shared_ptr<DailyAllocation> allocation = Allocation(day);
    // Any type other than NonOT is filed in the OT slot.
    const bool nonOT = shift.Type() == Shift::Types::NonOT;
    const std::optional<Shift> previous = nonOT ? allocation->NonOT : allocation->OT;
    // Memory changes first; should the roster refuse the assignment, restore puts the previous
    // slot back and the exception goes on.
    PutSlot(*allocation, nonOT, shift);
    auto restore = [this, allocation, nonOT, previous] { PutSlot(*allocation, nonOT, previous); };
    try {
        LoadedDailyRoster().SetShiftAssignment(day, shift, this);
    } catch (...) {
        restore();
        throw;
    }
    // Also undone when a later write in the same batch fails.
    OnWriteBatchRollback(restore);
}

void Registrar::EmptySlot(const QDate& day, DailyAllocation::AllocationTypes slot) {
    if (slot == DailyAllocation::AllocationTypes::ByShiftType)
        return;
    std::shared_ptr<DailyAllocation> allocation = Allocation(day);
    const bool nonOT = slot == DailyAllocation::AllocationTypes::NonOT;
    const std::optional<Shift> previous = nonOT ? allocation->NonOT : allocation->OT;
    // Nothing reaches the document, yet the change is still registered with the write batch, so a
    // batch rollback refills the slot.
    PutSlot(*allocation, nonOT, std::nullopt);
    OnWriteBatchRollback([this, allocation, nonOT, previous] { PutSlot(*allocation, nonOT, previous); });
}

std::vector<qint64> Registrar::ClearAllocations(const QDate& day) {
    std::vector<qint64> removed;
    std::shared_ptr<DailyAllocation> allocation = Allocation(day);
    // Only "OFF" is cleared and other leave types stay. A day with neither "OFF" nor a shift
    // returns an empty list without writing anything.
    const bool clearOff = allocation->OnLeave() &&
                          allocation->LeaveType.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0;
    if (!clearOff && !allocation->NonOT && !allocation->OT)
        return removed;

    // Everything needed to put memory back as it was, should a write fail.
    const DailyAllocation before = *allocation;
    // When "TermLeave" is missing this is a fresh dictionary, so the removal below touches nothing
    // stored.
    Dictionary termLeave = mData.Lookup(QStringLiteral("TermLeave"), Dictionary()).DictionaryValue();
    const Dictionary termLeaveBefore = termLeave.Clone();
    auto restore = [this, allocation, before, termLeave, termLeaveBefore]() mutable {
        PutDay(*allocation, before);
        termLeave.Clear();
        for (const auto& [key, value] : termLeaveBefore)
            termLeave.Set(key, value);
    };
    struct SlotBefore {
        Dictionary slot;
        Variant holder;
    };
    std::vector<SlotBefore> slotsBefore;
    // SaveRegistrarTermLeaveChanges sets Changed; remembering the old flag lets a failure leave an
    // unchanged document marked unchanged.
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
        // NonOT first, which fixes the order of the returned Shift_IDs.
        for (const bool nonOT : {true, false}) {
            const std::optional<Shift> held = nonOT ? allocation->NonOT : allocation->OT;
            if (!held)
                continue;
            const Shift shift = *held;
            removed.push_back(shift.Shift_ID());
            DailyRosterDictionary& roster = LoadedDailyRoster();
            // slot shares its contents with the roster's day, so the failure path can write the
            // old AllocatedReg back into it.
            Dictionary slot = roster.Slot(day, shift);
            const Variant holder = slot.Lookup(QStringLiteral("AllocatedReg"), Variant());
            // Another registrar's assignment of the shift is not ours to clear.
            const qint64 holderID = AllocatedRegID(slot);
            if (holderID <= 0 || holderID == Reg_ID()) {
                slotsBefore.push_back({slot, holder});
                roster.SetShiftAssignment(day, shift, nullptr);
            }
            // The registrar's own slot is emptied even when another registrar holds the roster
            // assignment.
            PutSlot(*allocation, nonOT, std::nullopt);
        }
        savepoint.Commit();
    } catch (...) {
        // Puts back the registrar-day, the "OFF" days and each roster holder cleared so far.
        restore();
        for (const SlotBefore& entry : slotsBefore) {
            Dictionary slot = entry.slot;
            slot.Set(QStringLiteral("AllocatedReg"), entry.holder);
        }
        if (!wasChanged)
            Module_Database::SetChanged(false);
        throw;
    }
    // Registered only after the commit, so a failure later in the batch undoes the cleared day as
    // well.
    OnWriteBatchRollback(restore);
    return removed;
}

// Counts afresh over every registrar-day, in the slot the shift's type selects, matching on
// Shift_ID alone.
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

qint64 Registrar::AllocationCount(const Shift& shift) const {
    // A shift never counted has no key and gives 0.
    const auto found = mSlotCounts.find(SlotKey(shift.Shift_ID(), shift.Type() == Shift::Types::NonOT));
    return found == mSlotCounts.end() ? 0 : found->second;
}

// Rebuilds the counts from scratch with PutSlot's rule: one for each slot that holds a shift with
// data.
void Registrar::RecountAllocations() {
    mSlotCounts.clear();
    for (const auto& [dayNumber, allocation] : mAllocations) {
        for (const bool nonOT : {true, false}) {
            const std::optional<Shift>& slot = nonOT ? allocation->NonOT : allocation->OT;
            if (slot && slot->HasData())
                ++mSlotCounts[SlotKey(slot->Shift_ID(), nonOT)];
        }
    }
}

} // namespace Roster
