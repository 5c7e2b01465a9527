// Pasted approved-leave text turned into preview rows: each line reshaped into short name, dates and leave
// type, the registrar found by short name and the dates read into a first and a last day.
#pragma once

#include "core/import/LeaveDates.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class SQLiteDatabase;

namespace Import {

// A line copied from the staff portal's approved-leave list ("ABCMar 5th, 2020 - Mar 7th, 2020Approved
// Annual LeaveRegistrar") becomes short name, TAB, dates, TAB, leave type; any other line is returned
// as it stands.
QString ReshapeLeaveLine(const QString& line);

// Short name to Reg_ID, compared as ShortNameKey compares (blanks around a name and letter case do not
// count). Of two names that compare equal the one read last wins.
class RegistrarIndex {
public:
    static RegistrarIndex Read(SQLiteDatabase& db);
    void Add(const QString& shortName, qint64 regID);
    std::optional<qint64> Find(const QString& shortName) const;

private:
    QHash<QString, qint64> mIDs;
};

enum class LeaveStatus { Valid, DatesInvalid, NameInvalid };
// "valid", "dates invalid", "name invalid".
QString StatusText(LeaveStatus status);

struct LeaveRow {
    QString ShortName;
    QString Dates;
    QString LeaveType;
    LeaveStatus Status = LeaveStatus::NameInvalid;
    // 0 for a name that was not found (the table gives positive IDs only).
    qint64 RegID = 0;
    // Set on valid rows only.
    LeaveDates Span;
};

// One row per line of the text, in order; an empty text gives none. A line that does not hold exactly
// three fields after reshaping gives a row with empty texts. today stands in for a missing year.
std::vector<LeaveRow> ParseLeaveText(const QString& text, const RegistrarIndex& registrars,
                                     const QDate& today);

} // namespace Import
