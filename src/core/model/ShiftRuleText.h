// The stored text of a shift rule (column Rule of table ShiftRules): writing it, reading it by key, and
// removing a shift together with the rules that name it.
#pragma once

#include <QString>
#include <optional>

namespace Roster {

// The numbers a rule text holds; 0 for a key that is missing or null, and all 0 for an empty text (a rule
// added but never saved).
struct ShiftRuleValues {
    qint64 Shift1 = 0;
    qint64 Shift2 = 0;
    qint64 Shift3 = 0;
    qint64 MinSumLevel = 0;

    bool NamesShift(qint64 shiftID) const {
        return Shift1 == shiftID || Shift2 == shiftID || Shift3 == shiftID;
    }
};

// Compact JSON with the keys in the order Shift1, Shift2 and, when given, MinSumLevel; numbers, never texts.
QString ShiftRuleText(qint64 shift1, qint64 shift2, std::optional<qint64> minSumLevel = std::nullopt);

// Reads the keys by name. Throws JSONException when a non-empty text is not a JSON object.
ShiftRuleValues ReadShiftRuleText(const QString& text);

// Deletes the shift and, in the same transaction, every rule whose text names it: shift ids are reused, so
// a later shift would otherwise inherit those rules. A rule text that cannot be read names nothing and
// stays. Drops the cached minimum-seniority rules. Throws DatabaseException, and then nothing is deleted.
void DeleteShiftWithRules(qint64 shiftID);

} // namespace Roster
