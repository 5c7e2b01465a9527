// Builders behind the Roster module's caches, and the rule dictionary shared by the Shift rule queries.
#pragma once

#include "core/base/Variant.h"
#include "core/model/Shift.h"

namespace Roster::Internal {

Dictionary BuildShiftDict(Shift::Types selector);
Dictionary BuildLeaveTypeDict();
Dictionary BuildPublicHolidayDict();
Dictionary BuildMinSumLevelDict();

// ShiftRuleDict, kept while the document is unchanged since it was read, so that rule queries in tight
// loops do not read and parse the rule table every time. Read only: never hand it to a caller.
Dictionary CachedShiftRules();

} // namespace Roster::Internal
