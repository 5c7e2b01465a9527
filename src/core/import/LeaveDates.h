// Reading the dates text of an approved-leave line ("Mar 5th, 2020 - Mar 7th, 2020" and its shorter forms)
// into a first and a last day.
#pragma once

#include <QDate>
#include <QString>

namespace Import {

// SQL date texts; a text is empty where no date results.
struct LeaveDates {
    QString StartSQLDate;
    QString EndSQLDate;

    // Both days exist and the first is not after the last.
    bool IsSpan() const {
        return !StartSQLDate.isEmpty() && !EndSQLDate.isEmpty() && StartSQLDate <= EndSQLDate;
    }
};

// 1 to 12 for "jan" ... "dec" in any letter case, compared whole; 0 for anything else.
int MonthToInteger(const QString& text);

// A missing year is borrowed: the start's from the end, the end's from the start, and the year of today
// when neither has one. A start month after the end month moves the borrowed year so that the span runs
// forward. Without an end the last day is the first. A date that does not exist, and an end without a day,
// give an empty text; more than two dash-separated pieces give two.
LeaveDates ParseLeaveDates(const QString& text, const QDate& today);

} // namespace Import
