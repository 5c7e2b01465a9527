/*
 * Converts between QDate and SQL date text, throwing an exception instead of passing on empty
 * text, unparseable text or an invalid date.
 */
#include "core/model/DateText.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"

namespace Roster {

QDate ParseSQLDateText(const QString& text) {
    // Empty text is caught before parsing so it gets its own message.
    if (text.isEmpty())
        throw InvalidArgumentException(QStringLiteral("Empty date text"));
    QDate date = Module_Global::FromSQLDate(text);
    if (!date.isValid())
        throw InvalidArgumentException(QStringLiteral("Not a date: ") + text);
    return date;
}

QString DayKey(const QDate& day) {
    if (!day.isValid())
        throw NilObjectException(QStringLiteral("No day given"));
    return Module_Global::SQLDate(day);
}

} // namespace Roster
