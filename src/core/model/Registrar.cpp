/*
 * Builds a Registrar from its participant dictionary and the term's rows of table Leave, and keeps
 * its leave in step with the document. Leave rows come from one query for a term's dates, either
 * given or taken from TermDict for the current term. LoadLeave clips each row to the term and
 * stores it under "Leave". The constructor then replays "Leave" and the stored "OFF" days into the
 * registrar-days without saving. Only a user's "OFF" through AllocateLeave writes the participants
 * text, and it registers an undo with the enclosing write batch.
 */
#include "core/model/Registrar.h"

#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/DateText.h"
#include "core/model/ReferenceData.h"
#include "core/model/Roster.h"
#include "core/model/WriteBatch.h"

namespace Roster {

namespace {

const QString kTermLeave = QStringLiteral("TermLeave");
const QString kLeave = QStringLiteral("Leave");

bool IsOff(const QString& leaveType) {
    return leaveType.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0;
}

} // namespace

Registrar::TermLeave Registrar::ReadTermLeave(const QString& termStart, const QString& termEnd) {
    TermLeave leave{termStart, termEnd, {}};
    // Selects the rows that overlap the term: those already running on its first day, plus those
    // starting inside it. A row ending before termStart or starting after termEnd is left out.
    // Dates are compared as texts, so this relies on the SQL date texts sorting like the dates
    // they name.
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral(
            "SELECT Reg_fID, Type, StartSQLDate, EndSQLDate FROM Leave WHERE ((StartSQLDate <= ? "
            "AND EndSQLDate >= ?) OR (StartSQLDate >= ? AND StartSQLDate <= ?)) ORDER By Leave_ID"),
        {termStart, termStart, termStart, termEnd});
    // Groups the rows by registrar; row[1..3] become the Type, StartSQLDate and EndSQLDate that
    // LoadLeave reads as row[0..2].
    for (const auto& row : rows.rows)
        leave.Rows[row[0].IntegerValue()].push_back({row[1], row[2], row[3]});
    return leave;
}

namespace {

Registrar::TermLeave CurrentTermLeave() {
    const Dictionary term = TermDict().Value(CurrentTermID()).DictionaryValue();
    return Registrar::ReadTermLeave(term.Value(QStringLiteral("StartDate")).StringValue(),
                                    term.Value(QStringLiteral("EndDate")).StringValue());
}

} // namespace

Registrar::Registrar(const Dictionary& participant, qint64 columnIndex)
    : Registrar(participant, columnIndex, CurrentTermLeave()) {}

Registrar::Registrar(const Dictionary& participant, qint64 columnIndex, const TermLeave& leaveRows)
    : ColumnIndex(columnIndex), mData(participant) {
    // LoadLeave must come first: it replaces "Leave" with this term's rows before the loop below
    // replays them.
    LoadLeave(leaveRows);
    const VariantArray leave = mData.Value(kLeave).ArrayValue();
    for (const Variant& element : leave) {
        const Dictionary entry = element.DictionaryValue();
        const QDate first = ParseSQLDateText(entry.Value(QStringLiteral("StartSQLDate")).StringValue());
        const QDate last = ParseSQLDateText(entry.Value(QStringLiteral("EndSQLDate")).StringValue());
        const QString type = entry.Value(QStringLiteral("Type")).StringValue();
        // Marks every day from first to last inclusive; an entry whose end precedes its start
        // marks none.
        for (QDate day = first; day <= last; day = day.addDays(1))
            AllocateLeave(day, type, false);
    }
    if (!mData.HasKey(kTermLeave))
        mData.Set(kTermLeave, Dictionary());
    // Only a user's change writes: the stored "OFF" days are already in the document.
    const Dictionary offDays = TermLeaveDays();
    // Runs after the leave replay, so an "OFF" stored for a day that a leave row already covers
    // does nothing and the leave type stays.
    for (const Variant& key : offDays.Keys())
        AllocateLeave(ParseSQLDateText(key.StringValue()), offDays.Value(key).StringValue(), false);
}

Dictionary Registrar::TermLeaveDays() {
    return mData.Value(kTermLeave).DictionaryValue();
}

void Registrar::LoadLeave(const TermLeave& termLeave) {
    const QString& termStart = termLeave.TermStart;
    const QString& termEnd = termLeave.TermEnd;
    const Dictionary leaveTypes = LeaveTypeDict();
    VariantArray leave;
    static const std::vector<std::vector<Variant>> kNone;
    const auto own = termLeave.Rows.find(Reg_ID());
    // A registrar without rows iterates the empty kNone, so "Leave" ends up an empty array.
    for (const auto& row : own == termLeave.Rows.end() ? kNone : own->second) {
        // A leave name that reads as a number is stored as one; it is still a name.
        const QString type = row[0].StringValue();
        const QString start = row[1].StringValue();
        const QString end = row[2].StringValue();
        Dictionary entry;
        // Clips the row to the term: a leave running from before termStart to after termEnd is
        // stored as termStart..termEnd and also sets AbsentForTerm.
        entry.Set(QStringLiteral("StartSQLDate"), start > termStart ? start : termStart);
        entry.Set(QStringLiteral("EndSQLDate"), end < termEnd ? end : termEnd);
        // Stores the leave's short name from LeaveTypeDict, or the name itself when the type is
        // not listed there.
        entry.Set(QStringLiteral("Type"), leaveTypes.Lookup(type, type).StringValue());
        leave.Append(entry);
        if (start <= termStart && end >= termEnd)
            AbsentForTerm = true;
    }
    mData.Set(kLeave, leave);
}

void Registrar::AllocateLeave(const QDate& date, const QString& leaveType) {
    AllocateLeave(date, leaveType, true);
}

// Every leave type marks the registrar-day, but only "OFF" (any case) is kept in "TermLeave" under
// the day's key; other types live in "Leave" alone. termLeave shares its contents with mData's
// "TermLeave", so setting it updates the participant. That is also why the restore clears it and
// refills it from the Clone taken beforehand.
void Registrar::AllocateLeave(const QDate& date, const QString& leaveType, bool save) {
    const QString key = DayKey(date);
    std::shared_ptr<DailyAllocation> day = Allocation(date);
    const bool off = IsOff(leaveType);
    // Returns before anything changes, so re-marking a leave day as "OFF" neither alters its type
    // nor saves.
    if (off && day->OnLeave())
        return;
    const bool wasOnLeave = day->OnLeave();
    const QString previousType = day->LeaveType;
    day->SetOnLeave(true);
    day->LeaveType = leaveType;
    if (!off)
        return;
    if (!mData.HasKey(kTermLeave))
        mData.Set(kTermLeave, Dictionary());
    Dictionary termLeave = TermLeaveDays();
    const Dictionary previousTermLeave = termLeave.Clone();
    termLeave.Set(key, leaveType);
    if (!save)
        return;
    // mutable because the captured termLeave copy is modified; the lambda puts back the day's
    // flag, its old type and the previous "OFF" days.
    auto restore = [day, wasOnLeave, previousType, termLeave, previousTermLeave]() mutable {
        day->SetOnLeave(wasOnLeave);
        day->LeaveType = previousType;
        termLeave.Clear();
        for (const auto& [k, v] : previousTermLeave)
            termLeave.Set(k, v);
    };
    try {
        SaveRegistrarTermLeaveChanges();
    } catch (...) {
        restore();
        throw;
    }
    // Registered only after a successful save, so that a later failure in the same write batch
    // undoes this change too.
    OnWriteBatchRollback(restore);
}

QString Registrar::LeaveType(const QString& sqlDate) const {
    const VariantArray leave = mData.Value(kLeave).ArrayValue();
    // The first entry in Leave_ID order whose inclusive range holds the date wins. With entries
    // A..C and then B..D, any date from B to C gives the first entry's type.
    for (const Variant& element : leave) {
        const Dictionary entry = element.DictionaryValue();
        if (entry.Value(QStringLiteral("StartSQLDate")).StringValue() <= sqlDate &&
            sqlDate <= entry.Value(QStringLiteral("EndSQLDate")).StringValue())
            return entry.Value(QStringLiteral("Type")).StringValue();
    }
    return {};
}

QString Registrar::FirstName() const {
    return mData.Value(QStringLiteral("FirstName")).StringValue();
}
void Registrar::SetFirstName(const QString& value) {
    mData.Set(QStringLiteral("FirstName"), value);
}
QString Registrar::LastName() const {
    return mData.Value(QStringLiteral("LastName")).StringValue();
}
void Registrar::SetLastName(const QString& value) {
    mData.Set(QStringLiteral("LastName"), value);
}
QString Registrar::Notes() const {
    return mData.Value(QStringLiteral("Notes")).StringValue();
}
void Registrar::SetNotes(const QString& value) {
    mData.Set(QStringLiteral("Notes"), value);
}
qint64 Registrar::Level() const {
    return mData.Value(QStringLiteral("Level")).IntegerValue();
}
void Registrar::SetLevel(qint64 value) {
    mData.Set(QStringLiteral("Level"), value);
}
qint64 Registrar::Reg_ID() const {
    return mData.Value(QStringLiteral("Reg_ID")).IntegerValue();
}
QString Registrar::FullName() const {
    return LastName() + QStringLiteral(", ") + FirstName();
}

// Levels 1 to 5 become one bit each: level 3 gives 1 << 2 = 4, which must be set in the shift's
// participant mask. Any other level yields bits 0.
bool Registrar::IsParticipantIn(const Shift& shift) const {
    const qint64 level = Level();
    const qint64 bit = level >= 1 && level <= 5 ? qint64(1) << (level - 1) : 0;
    return IsParticipant(bit, shift.Participants());
}

} // namespace Roster
