// The weekday pattern of a shift's block: which weekdays, in which order, a block of a given length covers.
#pragma once

#include <QDate>

namespace Roster {

// Position of the day's weekday in the block that starts on blockStartDay (1 Sunday ... 7 Saturday, 0 read
// as Saturday) and runs for length days: the first position when the pattern repeats, -1 when the weekday
// is not in it (always for a length below 1). A length of 1 puts every day at position 0.
qint64 PositionInBlock(const QDate& day, qint64 blockStartDay, qint64 length);

} // namespace Roster
