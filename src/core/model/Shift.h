// Roster::Shift: a typed view over one shift's row dictionary (the cached table row, or the term's copy).
#pragma once

#include "core/base/Variant.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <optional>

namespace Roster {

class Shift {
public:
    // Day masks; 511 only selects every shift in ShiftDict and is never a shift's type.
    enum class Types : qint64 {
        None = 0,
        PublicHoliday = 2,
        Weekend = 12,
        Weekday = 496,
        NonOT = 497,
        NightShift = 510,
        AllShifts = 511
    };

    // The table row wins over the term's copy, so that edits show at once; a shift deleted from the
    // table reads the copy kept in the term. Found nowhere: every property read throws NilObjectException.
    explicit Shift(qint64 shiftID);

    bool HasData() const { return mData.has_value(); }
    // The very row dictionary this shift views.
    const Dictionary& Data() const;

    qint64 Shift_ID() const;
    QString Name() const;
    QString ShortName() const;
    Types Type() const;
    QString ShiftTime() const;
    qint64 BlockStartDay() const;
    qint64 Duration() const;
    qint64 BlockDaysPre() const;
    qint64 BlockDaysPost() const;
    qint64 Participants() const;

    QColor ShiftColor() const;
    QString EquivalentShiftGroup() const;

    bool AllowTogether(const Shift& other) const;
    qint64 MinSumLevel(const Shift& other) const;
    // Position of this shift's slot in every day of the daily roster; KeyNotFoundException when the shift
    // is not in the current term's shift set.
    qint64 CurrentTermIndex() const;
    // False for an invalid (null) date.
    bool IsActiveOnDate(const QDate& date) const;
    // The same for a day of that ShiftDayType, for callers that ask about many shifts of one day.
    bool IsActiveOnDayType(qint64 dayType) const;
    // The same for a shift of that type, for callers that read the type once for many days.
    static bool IsActiveOnDayType(Types type, qint64 dayType);

private:
    // A member the row lacks, or one holding a list or an object (a damaged term copy), reads as null, as
    // a NULL column of the table does.
    Variant Field(const char* key) const;
    qint64 IntegerField(const char* key) const;
    QString TextField(const char* key) const;

    std::optional<Dictionary> mData;
    qint64 mID = 0;
};

} // namespace Roster
