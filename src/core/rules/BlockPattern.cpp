/*
 * Finds where a day's weekday falls in a shift block's repeating weekday pattern.
 */
#include "core/rules/BlockPattern.h"

#include "core/base/Global.h"

namespace Roster {

qint64 PositionInBlock(const QDate& day, qint64 blockStartDay, qint64 length) {
    if (length == 1)
        return 0;
    const int weekday = Module_Global::DayOfWeek(day);
    for (qint64 l = 0; l < length; ++l) {
        // Start 6 plus offset 1 gives 0, read as 7 (Saturday). The second % 7 keeps negative sums
        // in range.
        qint64 patternDay = ((blockStartDay + l) % 7 + 7) % 7;
        if (patternDay == 0)
            patternDay = 7;
        if (patternDay == weekday)
            return l;
    }
    return -1;
}

} // namespace Roster
