// Which registrars of the loaded term could take a shift on every one of some days: the test behind the
// grid's hover highlighting, the click-time check run for all registrars at once and without messages.
#pragma once

#include "core/model/Shift.h"

#include <QDate>
#include <vector>

namespace Roster {

// One flag per registrar, in grid column order. On each focus day: the shift must run (a public holiday
// is exempt) and be free; then per registrar participation (rules only), leave or "OFF", the two slots
// with the allowed-together rules, and minimum seniority (rules only). With rules on, a registrar holding
// any shift on one of the rest days is no candidate either.
std::vector<bool> ShiftCandidates(const std::vector<QDate>& focusDays, const Shift& shift, bool applyRules,
                                  const std::vector<QDate>& restDays);

} // namespace Roster
