// The Roster module's reference data from the open document: shift types and day types, and the
// dictionaries of shifts, registrars, terms, leave types, public holidays and shift rules.
#pragma once

#include "core/base/Variant.h"
#include "core/model/Shift.h"

#include <QDate>

namespace Roster {

// 2, 12, 496, 497 and 510 map to themselves, every other value (511 included) to None.
Shift::Types IntegerToShiftType(qint64 value);
// True when every bit of bits is set in mask.
bool IsParticipant(qint64 bits, qint64 mask);
// 2 for a public holiday (also on a weekend), 12 for Saturday or Sunday, 496 otherwise.
// NilObjectException for an invalid date.
qint64 ShiftDayType(const QDate& date);

// Shift_ID to the shift's row dictionary (ten columns), in Shift_ID order. AllShifts selects every shift
// and is cached (the same dictionary until DropShiftDictAll); None selects every shift but the non-OT
// ones; any other value the shifts of exactly that type, read afresh.
Dictionary ShiftDict(Shift::Types selector);
void DropShiftDictAll();

// Built afresh on every read; the caller owns the result.
// Reg_ID to {"LastName", "FirstName", "Level", "Transition", "Notes"}.
Dictionary RegistrarDict();
// Term_ID to {"Year", "TermNo", "StartDate", "EndDate"}.
Dictionary TermDict();
// {"MinSumLevel": [...], "AllowTogether": [...], "EquivalentShifts": [...]} of rule records.
Dictionary ShiftRuleDict();

// Cached until dropped (and whenever the document is replaced).
// LeaveName to LeaveShortName.
Dictionary LeaveTypeDict();
void DropLeaveTypeDict();
// SQL date text to holiday name.
Dictionary PublicHolidayDict();
void DropPublicHolidayDict();
// Integer Shift_ID to its partner list (a partner once per rule), and "a:b" to the pair's minimum level.
Dictionary MinSumLevelDict();
void DropMinSumLevelDict();
// The rules that the shift rule queries (AllowTogether, MinSumLevel, EquivalentShiftGroup) read once; every
// writer of table ShiftRules drops them.
void DropCachedShiftRules();

} // namespace Roster
