/*
 * Gives typed reads of one shift's row dictionary, found first in the document's shift table and
 * otherwise in the current term's shift list, and answers pairwise rule questions from the cached
 * shift-rule dictionary. Each property read goes through Data, so a shift found nowhere throws on
 * first use rather than at construction. Rule lookups walk one named rule list and stop at the
 * first matching record. The day checks combine the shift's type mask with a day type.
 */
#include "core/model/Shift.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/model/ReferenceData.h"
#include "core/model/Roster.h"
#include "core/model/RosterInternal.h"

#include <algorithm>

namespace Roster {

namespace {

// Walks one rule list of the rule dictionary; stops at the first record for which visit answers true.
template <typename Visit> void ForEachRule(const QString& type, Visit visit) {
    const VariantArray rules = Internal::CachedShiftRules().Value(type).ArrayValue();
    for (const Variant& rule : rules) {
        // Returning true from visit ends the walk, so callers get the first matching rule in list
        // order, not the last.
        if (visit(rule.DictionaryValue()))
            return;
    }
}

qint64 RuleValue(const Dictionary& rule, const char* key) {
    return rule.Value(QString::fromLatin1(key)).IntegerValue();
}

} // namespace

// The id is stored before any lookup, so the NilObjectException thrown by Data can name it even
// when no row is found.
Shift::Shift(qint64 shiftID) : mID(shiftID) {
    const Dictionary all = ShiftDict(Types::AllShifts);
    if (const Variant* row = all.Find(shiftID)) {
        mData = row->DictionaryValue();
        return;
    }
    // The term copy is searched linearly by its Shift_ID member and the first entry with that id
    // is used; no match leaves mData empty.
    const VariantArray termShifts = CurrentTermShifts();
    for (const Variant& entry : termShifts) {
        Dictionary shift = entry.DictionaryValue();
        if (shift.Value(QStringLiteral("Shift_ID")).IntegerValue() == shiftID) {
            mData = shift;
            return;
        }
    }
}

const Dictionary& Shift::Data() const {
    if (!mData)
        throw NilObjectException(QStringLiteral("Shift %1 is in neither the document nor the term").arg(mID));
    return *mData;
}

Variant Shift::Field(const char* key) const {
    const Variant* value = Data().Find(QString::fromLatin1(key));
    return value && !value->IsDictionary() && !value->IsArray() ? *value : Variant();
}
qint64 Shift::IntegerField(const char* key) const {
    return Field(key).IntegerValue();
}
QString Shift::TextField(const char* key) const {
    return Field(key).StringValue();
}

// The id is the key under which the row was found, so it needs no lookup.
qint64 Shift::Shift_ID() const {
    // Called only for its check, so a shift found nowhere throws here as every other property read
    // does.
    Data();
    return mID;
}

QString Shift::Name() const {
    return TextField("Name");
}
QString Shift::ShortName() const {
    return TextField("ShortName");
}
Shift::Types Shift::Type() const {
    return IntegerToShiftType(IntegerField("Type"));
}
QString Shift::ShiftTime() const {
    return TextField("ShiftTime");
}
qint64 Shift::BlockStartDay() const {
    return IntegerField("BlockStartDay");
}
// A stored value beyond what the shift editor offers is read as the nearest one it offers, so that a
// damaged or foreign document cannot make a block of millions of days. A duration below one stays "no
// block at all", which the check refuses.
qint64 Shift::Duration() const {
    // Example: a stored 40 reads as 7 and a stored -2 as 0.
    return std::clamp<qint64>(IntegerField("Duration"), 0, 7);
}
qint64 Shift::BlockDaysPre() const {
    return std::clamp<qint64>(IntegerField("BlockDaysPre"), 0, 6);
}
qint64 Shift::BlockDaysPost() const {
    return std::clamp<qint64>(IntegerField("BlockDaysPost"), 0, 6);
}
qint64 Shift::Participants() const {
    return IntegerField("Participants");
}

QColor Shift::ShiftColor() const {
    quint32 rgb = 0x000000;
    // Type() throws for a shift with no row, so no colour is built for a missing shift; a type
    // outside these cases keeps the zero colour.
    switch (Type()) {
    case Types::Weekday:
        rgb = 0xBFEF45;
        break;
    case Types::Weekend:
        rgb = 0xFFD8B1;
        break;
    case Types::PublicHoliday:
        rgb = 0xFFE119;
        break;
    case Types::NightShift:
        rgb = 0xF032E6;
        break;
    case Types::NonOT:
        rgb = 0x91E7DB;
        break;
    default:
        break;
    }
    // Transparency 180 on every type.
    return Module_Global::ColorFromTransparencyARGB(0xB4000000u | rgb);
}

QString Shift::EquivalentShiftGroup() const {
    // The default names the shift alone, so a shift outside every EquivalentShifts rule forms its
    // own group; for shift 5 that is "Single5".
    QString group = QStringLiteral("Single%1").arg(Shift_ID());
    ForEachRule(QStringLiteral("EquivalentShifts"), [&](const Dictionary& rule) {
        qint64 id = Shift_ID();
        if (RuleValue(rule, "Shift1") != id && RuleValue(rule, "Shift2") != id &&
            RuleValue(rule, "Shift3") != id)
            return false;
        // The first rule naming the shift in any of its three slots decides: shift 5 in rule 12
        // gives "Group12", and later rules naming 5 are not read.
        group = QStringLiteral("Group%1").arg(RuleValue(rule, "Rule_ID"));
        return true;
    });
    return group;
}

namespace {

// Order-blind match on Shift1 and Shift2 only, with Shift3 not consulted; a rule with Shift1 4 and
// Shift2 9 pairs both (4, 9) and (9, 4).
bool Pairs(const Dictionary& rule, qint64 a, qint64 b) {
    qint64 s1 = RuleValue(rule, "Shift1");
    qint64 s2 = RuleValue(rule, "Shift2");
    return (s1 == b && s2 == a) || (s2 == b && s1 == a);
}

} // namespace

bool Shift::AllowTogether(const Shift& other) const {
    bool allowed = false;
    ForEachRule(QStringLiteral("AllowTogether"), [&](const Dictionary& rule) {
        // Each rule overwrites allowed and the walk stops at the first true, so the result is true
        // exactly when some rule pairs the two shifts.
        allowed = Pairs(rule, Shift_ID(), other.Shift_ID());
        return allowed;
    });
    return allowed;
}

qint64 Shift::MinSumLevel(const Shift& other) const {
    // Stays 0 when no rule pairs the two shifts; otherwise it is the first pairing rule's
    // MinSumLevel, whichever order the shifts are given in.
    qint64 level = 0;
    ForEachRule(QStringLiteral("MinSumLevel"), [&](const Dictionary& rule) {
        if (!Pairs(rule, Shift_ID(), other.Shift_ID()))
            return false;
        level = RuleValue(rule, "MinSumLevel");
        return true;
    });
    return level;
}

qint64 Shift::CurrentTermIndex() const {
    return CurrentTermShiftIndex(Shift_ID());
}

bool Shift::IsActiveOnDate(const QDate& date) const {
    // Checked before Type is read, so an invalid date answers false even for a shift with no row.
    if (!date.isValid())
        return false;
    // A night shift runs whatever the day, so the holidays need not be read for it.
    if (Type() == Types::NightShift)
        return true;
    return IsActiveOnDayType(ShiftDayType(date));
}

bool Shift::IsActiveOnDayType(qint64 dayType) const {
    return IsActiveOnDayType(Type(), dayType);
}

bool Shift::IsActiveOnDayType(Types type, qint64 dayType) {
    switch (type) {
    case Types::NightShift:
        return true;
    case Types::PublicHoliday:
        return dayType == static_cast<qint64>(Types::PublicHoliday);
    case Types::NonOT:
        // Equality rather than the mask test: NonOT (497) under the mask test would need bit 1 as
        // well as every Weekday bit, so a dayType of 496 would fail it.
        return dayType == static_cast<qint64>(Types::Weekday);
    default: {
        const qint64 mask = static_cast<qint64>(type);
        // Active only when the day type carries every bit of the shift's mask: Weekend (12) is
        // active for a dayType of 12 or 14, but not for 4.
        return (mask & dayType) == mask;
    }
    }
}

} // namespace Roster
