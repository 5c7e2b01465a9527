// Builders behind the Roster module's caches, and the rule dictionary shared by the Shift rule queries.
#pragma once

#include "core/base/Variant.h"
#include "core/model/Registrar.h"
#include "core/model/Shift.h"

namespace Roster::Internal {

Dictionary BuildShiftDict(Shift::Types selector);
Dictionary BuildLeaveTypeDict();
Dictionary BuildPublicHolidayDict();
Dictionary BuildMinSumLevelDict();

// ShiftRuleDict, read once and kept until DropCachedShiftRules (or another document), so that rule queries
// in tight loops do not read and parse the rule table every time. Read only: never hand it to a caller.
Dictionary CachedShiftRules();

// Rebuilds Registrars() from CurrentTermRegistrars() with the term's leave already read.
void LoadRegistrars(const Registrar::TermLeave& leave);

enum class TermText { DailyRoster, Participants };
// Inside a WriteBatch: notes the text for the batch's write and answers true. Outside one: false.
bool DeferTermWrite(TermText text);
// Writes the named texts of the current term in one transaction; each write sets Changed.
void WriteTermTexts(bool dailyRoster, bool participants);

// The parsed daily roster of TermHasRoster's last answer, taken (once) when the same text of the same term
// is loaded next; an empty Variant otherwise.
Variant TakeParsedRoster(qint64 termID, const QString& text);
void KeepParsedRoster(qint64 termID, const QString& text, const Variant& parsed);

} // namespace Roster::Internal
