// Reading the document's reference tables into dictionaries: shifts, registrars, terms, leave types,
// public holidays and shift rules.
#include "core/model/ReferenceData.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "core/model/RosterInternal.h"
#include "core/model/ShiftRuleText.h"

namespace Roster {

namespace {

// A NULL column reads as 0 into an integer entry and as empty text into a text entry.
Variant Integer(const Variant& column) {
    return column.IntegerValue();
}
Variant Text(const Variant& column) {
    return column.StringValue();
}

} // namespace

// Reads table Shifts into a dictionary keyed by Shift_ID, in Shift_ID order, each value holding
// all ten columns with Shift_ID included. AllShifts selects every row, None every row whose Type
// is not 497, and any other selector the rows whose Type equals the selector's number.
Dictionary Internal::BuildShiftDict(Shift::Types selector) {
    QString condition;
    if (selector == Shift::Types::AllShifts)
        condition = QStringLiteral("TRUE ");
    else if (selector == Shift::Types::None)
        condition = QStringLiteral("Type <> 497 ");
    else
        condition = QStringLiteral("Type = %1 ").arg(static_cast<qint64>(selector));
    // Each condition ends in a blank because ORDER BY is appended straight after it.
    RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT Shift_ID, Name, ShortName, Type, ShiftTime, BlockStartDay, Duration, "
                       "BlockDaysPre, BlockDaysPost, Participants FROM Shifts WHERE ") +
        condition + QStringLiteral("ORDER BY Shift_ID"));
    Dictionary result;
    for (const auto& row : rows.rows) {
        Dictionary shift;
        shift.Set(QStringLiteral("Shift_ID"), Integer(row[0]));
        shift.Set(QStringLiteral("Name"), Text(row[1]));
        shift.Set(QStringLiteral("ShortName"), Text(row[2]));
        shift.Set(QStringLiteral("Type"), Integer(row[3]));
        shift.Set(QStringLiteral("ShiftTime"), Text(row[4]));
        shift.Set(QStringLiteral("BlockStartDay"), Integer(row[5]));
        shift.Set(QStringLiteral("Duration"), Integer(row[6]));
        shift.Set(QStringLiteral("BlockDaysPre"), Integer(row[7]));
        shift.Set(QStringLiteral("BlockDaysPost"), Integer(row[8]));
        shift.Set(QStringLiteral("Participants"), Integer(row[9]));
        result.Set(Integer(row[0]), shift);
    }
    return result;
}

// Registrars keyed by Reg_ID in Reg_ID order; the ID serves only as the key and is not repeated in
// the record.
Dictionary RegistrarDict() {
    RowSet rows = Module_Database::DB().SelectSQL(QStringLiteral(
        "SELECT Reg_ID, LastName, FirstName, Level, Transition, Notes FROM Registrars WHERE TRUE "
        "ORDER BY Reg_ID"));
    Dictionary result;
    for (const auto& row : rows.rows) {
        Dictionary registrar;
        registrar.Set(QStringLiteral("LastName"), Text(row[1]));
        registrar.Set(QStringLiteral("FirstName"), Text(row[2]));
        registrar.Set(QStringLiteral("Level"), Integer(row[3]));
        registrar.Set(QStringLiteral("Transition"), Text(row[4]));
        registrar.Set(QStringLiteral("Notes"), Text(row[5]));
        result.Set(Integer(row[0]), registrar);
    }
    return result;
}

// Terms keyed by Term_ID the same way, with the start and end dates kept as stored text.
Dictionary TermDict() {
    RowSet rows = Module_Database::DB().SelectSQL(QStringLiteral(
        "SELECT Term_ID, Year, TermNo, StartDate, EndDate FROM Terms WHERE TRUE ORDER BY Term_ID"));
    Dictionary result;
    for (const auto& row : rows.rows) {
        Dictionary term;
        term.Set(QStringLiteral("Year"), Integer(row[1]));
        term.Set(QStringLiteral("TermNo"), Integer(row[2]));
        term.Set(QStringLiteral("StartDate"), Text(row[3]));
        term.Set(QStringLiteral("EndDate"), Text(row[4]));
        result.Set(Integer(row[0]), term);
    }
    return result;
}

Dictionary Internal::BuildLeaveTypeDict() {
    RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT LeaveName, LeaveShortName FROM LeaveTypes WHERE TRUE"));
    Dictionary result;
    // Maps each LeaveName to its LeaveShortName; the query has no ORDER BY.
    for (const auto& row : rows.rows)
        result.Set(Text(row[0]), Text(row[1]));
    return result;
}

Dictionary Internal::BuildPublicHolidayDict() {
    RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT PubHol_ID, SQLDate, Name FROM PublicHolidays WHERE TRUE ORDER BY SQLDate"));
    Dictionary result;
    // Keyed by the holiday's SQLDate text, with its name as the value.
    for (const auto& row : rows.rows)
        result.Set(Text(row[1]), Text(row[2]));
    return result;
}

// Groups the rules of the three known types, matched without case, into arrays under
// "MinSumLevel", "AllowTogether" and "EquivalentShifts"; all three keys are present even when an
// array is empty. Each record holds Rule_ID, Shift1 and Shift2, plus MinSumLevel or Shift3 by
// type, and rules of any other type are left out.
Dictionary ShiftRuleDict() {
    RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT Rule_ID, Type, Rule FROM ShiftRules WHERE TRUE ORDER BY Rule_ID"));
    const QString minSumLevel = QStringLiteral("MinSumLevel");
    const QString allowTogether = QStringLiteral("AllowTogether");
    const QString equivalentShifts = QStringLiteral("EquivalentShifts");
    VariantArray minSumLevelRules, allowTogetherRules, equivalentRules;
    for (const auto& row : rows.rows) {
        const QString type = row[1].StringValue();
        const QString ruleText = row[2].StringValue();
        auto is = [&](const QString& tag) { return type.compare(tag, Qt::CaseInsensitive) == 0; };
        if (!is(minSumLevel) && !is(allowTogether) && !is(equivalentShifts))
            continue;
        // A rule added on the Shift Rules page but never saved has no text yet.
        if (ruleText.isEmpty())
            continue;
        // Read as the Shift Rules page reads it; a text that is no rule object names no shift.
        ShiftRuleValues stored;
        try {
            stored = ReadShiftRuleText(ruleText);
        } catch (const JSONException&) {
            continue;
        }
        Dictionary record;
        record.Set(QStringLiteral("Rule_ID"), Integer(row[0]));
        record.Set(QStringLiteral("Shift1"), stored.Shift1);
        record.Set(QStringLiteral("Shift2"), stored.Shift2);
        if (is(minSumLevel)) {
            record.Set(minSumLevel, stored.MinSumLevel);
            minSumLevelRules.Append(record);
        } else if (is(allowTogether)) {
            allowTogetherRules.Append(record);
        } else {
            // Only EquivalentShifts reaches this branch, since other types were skipped above.
            record.Set(QStringLiteral("Shift3"), stored.Shift3);
            equivalentRules.Append(record);
        }
    }
    Dictionary result;
    result.Set(minSumLevel, minSumLevelRules);
    result.Set(allowTogether, allowTogetherRules);
    result.Set(equivalentShifts, equivalentRules);
    return result;
}

// Builds two kinds of entry from the MinSumLevel rules: a shift ID maps to the array of its
// partner IDs, and "s1:s2" text maps to the level. A rule with Shift1 3, Shift2 5 and level 4
// gives 3 → [5], 5 → [3], "3:5" → 4 and "5:3" → 4.
Dictionary Internal::BuildMinSumLevelDict() {
    Dictionary lookup;
    const VariantArray rules = ShiftRuleDict().Value(QStringLiteral("MinSumLevel")).ArrayValue();
    auto partners = [&](qint64 shift) {
        const Variant* list = lookup.Find(shift);
        // A shift with no partner yet starts from an empty array.
        return list ? list->ArrayValue() : VariantArray();
    };
    for (const Variant& entry : rules) {
        Dictionary rule = entry.DictionaryValue();
        qint64 s1 = rule.Value(QStringLiteral("Shift1")).IntegerValue();
        qint64 s2 = rule.Value(QStringLiteral("Shift2")).IntegerValue();
        qint64 level = rule.Value(QStringLiteral("MinSumLevel")).IntegerValue();
        VariantArray first = partners(s1);
        first.Append(s2);
        lookup.Set(s1, first);
        // For a shift paired with itself this is the list just stored.
        VariantArray second = partners(s2);
        // A shift 3 paired with itself ends with the list [3, 3].
        second.Append(s1);
        lookup.Set(s2, second);
        // Both orders are keyed, so either order of the pair finds the level.
        lookup.Set(QStringLiteral("%1:%2").arg(s1).arg(s2), level);
        lookup.Set(QStringLiteral("%1:%2").arg(s2).arg(s1), level);
    }
    return lookup;
}

// ---- Shift types and day types

Shift::Types IntegerToShiftType(qint64 value) {
    // The five listed values come back as the enum value of the same number; every other value, 0
    // included, becomes None.
    switch (value) {
    case 2:
    case 12:
    case 496:
    case 497:
    case 510:
        return static_cast<Shift::Types>(value);
    default:
        return Shift::Types::None;
    }
}

// True when every bit set in bits is also set in mask: bits 5 with mask 7 gives true, with mask 4
// gives false (5 & 4 is 4); bits 0 gives true for any mask.
bool IsParticipant(qint64 bits, qint64 mask) {
    return (bits & mask) == bits;
}

qint64 ShiftDayType(const QDate& date) {
    // An invalid date throws before any holiday lookup.
    if (!date.isValid())
        throw NilObjectException(QStringLiteral("No date given"));
    // A public holiday gives 2 whatever its weekday, since this test comes first.
    if (PublicHolidayDict().HasKey(Module_Global::SQLDate(date)))
        return 2;
    int weekday = Module_Global::DayOfWeek(date);
    // Day of week 1 or 7 gives 12, every other day 496.
    return weekday == 1 || weekday == 7 ? 12 : 496;
}

} // namespace Roster
