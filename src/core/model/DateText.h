// SQL date text as the model reads it: strict, and an error rather than an invalid date.
#pragma once

#include <QDate>
#include <QString>

namespace Roster {

// InvalidArgumentException for empty text or text that is not "yyyy-MM-dd".
QDate ParseSQLDateText(const QString& text);
// NilObjectException for an invalid (null) date; the SQL date text otherwise.
QString DayKey(const QDate& day);

} // namespace Roster
