// The term's daily roster: SQL date text to the day's shift slots {"Shift_ID", "AllocatedReg"}, with views
// of one day (DailyRosterEntry) and of one slot (ShiftAllocation).
#pragma once

#include "core/base/Variant.h"
#include "core/model/Shift.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace Roster {

class Registrar;

// A dictionary filled from a parsed JSON object and written back as compact JSON, in key order.
class RosterDictionary {
public:
    qsizetype Count() const { return mData.Count(); }
    bool HasKey(const Variant& key) const { return mData.HasKey(key); }
    std::vector<Variant> Keys() const { return mData.Keys(); }
    // KeyNotFoundException for a missing key.
    const Variant& Value(const Variant& key) const { return mData.Value(key); }
    Variant Lookup(const Variant& key, const Variant& defaultValue) const {
        return mData.Lookup(key, defaultValue);
    }
    void SetValue(const Variant& key, const Variant& value) { mData.Set(key, value); }
    auto begin() const { return mData.begin(); }
    auto end() const { return mData.end(); }
    const Dictionary& AsDictionary() const { return mData; }

    // Copies every member of the source in its order (the same values, not copies), keeping keys the source
    // lacks. NilObjectException or TypeMismatchException, with nothing copied, when it holds no dictionary.
    void LoadDictionary(const Variant& source);
    QString ToJSON() const;

protected:
    Dictionary mData;
};

class DailyRosterDictionary : public RosterDictionary {
public:
    // Of the days of the roster, those on which the shift runs, and how many of them have a holder.
    struct Coverage {
        qint64 Total = 0;
        qint64 Allocated = 0;
    };

    // The slot record of the shift on the day. KeyNotFoundException for a day outside the roster or a shift
    // outside the term's shift set, OutOfBoundsException for a short day list.
    Dictionary Slot(const QDate& day, const Shift& shift) const;
    // The registrar holding the shift on the day; null for nobody (null, 0, negative or missing) and for a
    // holder who is no participant.
    std::shared_ptr<Registrar> ShiftAssignment(const QDate& day, const Shift& shift) const;
    // Whether anybody holds the shift on the day (a positive Reg_ID), a participant or not.
    bool IsHeld(const QDate& day, const Shift& shift) const;
    // Records the holder (null for nobody) and saves the whole roster. When the save fails the slot is put
    // back as it was and the error propagates.
    void SetShiftAssignment(const QDate& day, const Shift& shift, const Registrar* registrar);
    // Counted for every term shift at the first call, then kept in step by SetShiftAssignment (a holder is
    // a positive Reg_ID). KeyNotFoundException for a shift outside the term's shift set.
    Coverage ShiftCoverage(const Shift& shift) const;
    // The next ShiftCoverage counts afresh.
    void DropCoverage() const { mCoverage.clear(); }

private:
    mutable std::vector<Coverage> mCoverage;
};

// The Reg_ID that a slot record holds. A slot without the member is read as one holding null: nobody.
qint64 AllocatedRegID(const Dictionary& slot);

// A view of one slot record; reads the record anew on every access.
class ShiftAllocation {
public:
    explicit ShiftAllocation(const Variant& slot) : mData(slot) {}
    // The holder, read as ShiftAssignment reads it.
    std::shared_ptr<Registrar> AllocatedReg() const;
    // The stored Reg_ID of the holder; 0 or less when nobody holds the slot.
    qint64 AllocatedRegID() const;
    Roster::Shift Shift() const;

private:
    Variant mData;
};

// A view of one day of the roster, made from one step of its iteration.
class DailyRosterEntry {
public:
    explicit DailyRosterEntry(const Dictionary::Entry& entry);

    Variant Key;
    Variant Value;
    // Position i is the slot of the shift with term index i.
    std::vector<ShiftAllocation> ShiftAllocations;

    // InvalidArgumentException when the key is not SQL date text.
    QDate DateTimeValue() const;
    VariantArray ShiftArray() const;
    QString ShortDate() const;
    QString SQLDate() const;
};

} // namespace Roster
