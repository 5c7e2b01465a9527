#include "core/import/LeaveDates.h"

#include "core/base/Global.h"
#include "core/import/ImportLog.h"

#include <QRegularExpression>

namespace Import {

namespace {

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;

// Hyphen, en dash and em dash all separate the first day from the last.
const QRegularExpression& Separator() {
    static const QRegularExpression re(QStringLiteral("[-\u2013\u2014]"));
    return re;
}

// Month, blank, day with its letter suffix, then an optional comma and blank. The suffix must be letters,
// so that "Mar 2020" is not read as the 20th.
const QRegularExpression& StartPattern() {
    static const QRegularExpression re(QStringLiteral("^(\\w{3}) (\\d+)(?:st|nd|rd|th),? ?"), kCaseless);
    return re;
}

const QRegularExpression& DayPattern() {
    static const QRegularExpression re(QStringLiteral("(\\d+)(?:st|nd|rd|th)"), kCaseless);
    return re;
}

const QRegularExpression& MonthPattern() {
    static const QRegularExpression re(QStringLiteral("(\\w{3}) "), kCaseless);
    return re;
}

const QRegularExpression& YearPattern() {
    static const QRegularExpression re(QStringLiteral("\\d{4}"));
    return re;
}

// 0 for digits that do not fit, which no date accepts.
int Number(const QString& digits) {
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : 0;
}

int FindYear(const QString& text) {
    const QRegularExpressionMatch match = YearPattern().match(text);
    return match.hasMatch() ? Number(match.captured(0)) : 0;
}

// Empty for a date that does not exist or whose year does not fit the four digits of SQL date text (a year
// borrowed across a new year can reach 10000).
QString DateText(int year, int month, int day) {
    const QDate date(year, month, day);
    return date.isValid() && year <= 9999 ? Module_Global::SQLDate(date) : QString();
}

} // namespace

int MonthToInteger(const QString& text) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString lower = text.toLower();
    for (int month = 0; month < 12; ++month) {
        if (lower == QLatin1String(kMonths[month]))
            return month + 1;
    }
    return 0;
}

LeaveDates ParseLeaveDates(const QString& text, const QDate& today) {
    const QStringList pieces = text.split(Separator());
    if (pieces.size() > 2)
        return {};
    const QString startPart = pieces.first().trimmed();
    const QString endPart = pieces.size() == 2 ? pieces.at(1).trimmed() : QString();

    int startYear = 0;
    int startMonth = 0;
    int startDay = 0;
    const QRegularExpressionMatch start = StartPattern().match(startPart);
    if (start.hasMatch()) {
        startMonth = MonthToInteger(start.captured(1));
        startDay = Number(start.captured(2));
        startYear = FindYear(startPart.mid(start.capturedEnd(0)));
        if (startYear == 0)
            qCDebug(lcImport) << "no start year";
    }

    bool endDayFound = false;
    int endDay = 0;
    int endMonth = startMonth;
    int endYear = 0;
    if (!endPart.isEmpty()) {
        const QRegularExpressionMatch day = DayPattern().match(endPart);
        if (day.hasMatch()) {
            endDay = Number(day.captured(1));
            endDayFound = true;
        }
        const QRegularExpressionMatch month = MonthPattern().match(endPart);
        if (month.hasMatch())
            endMonth = MonthToInteger(month.captured(1));
        endYear = FindYear(endPart);
    }
    if (endDayFound && endMonth == 0)
        endMonth = startMonth;

    // A borrowed year keeps the span running forward across a new year.
    if (startYear == 0 && !endDayFound) {
        startYear = today.year();
    } else if (startYear == 0) {
        if (endYear == 0)
            endYear = today.year();
        startYear = startMonth > endMonth ? endYear - 1 : endYear;
    } else if (endYear == 0) {
        endYear = endMonth < startMonth ? startYear + 1 : startYear;
    }

    LeaveDates result;
    result.StartSQLDate = DateText(startYear, startMonth, startDay);
    // An end that is there but names no day ("2021", "tbc", "Apr 2020") cannot be read; only a missing
    // end makes a one-day leave.
    if (endDayFound)
        result.EndSQLDate = DateText(endYear, endMonth, endDay);
    else if (endPart.isEmpty())
        result.EndSQLDate = result.StartSQLDate;
    return result;
}

} // namespace Import
