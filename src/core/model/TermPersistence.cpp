// Loading a term's roster texts into the module state, and writing them back after each change (or once at
// the end of a write batch).
#include "core/base/Exceptions.h"
#include "core/base/Json.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/model/RosterInternal.h"

#include <QSet>
#include <vector>

namespace Roster {

namespace {

VariantArray ParseArrayOfObjects(const Variant& text) {
    const VariantArray array = Json::Parse(text.StringValue()).ArrayValue();
    for (const Variant& element : array)
        element.DictionaryValue();
    return array;
}

// Every reader of a day takes a slot's shift from one of two places: the slot's own Shift_ID (the grid's
// fill, the validation) or the slot's place in the term's shift list (the slot lookup, the by-shift export).
// They agree only when each day lists every shift of the term once, in the term's order. The term's set-up
// writes its shift list and every day from one list, and nothing reorders either afterwards, so a day of any
// other shape was damaged outside the program: it is refused with the term rather than read two ways.
void CheckDaySlots(const DailyRosterDictionary& roster, const VariantArray& shifts) {
    std::vector<qint64> termShifts;
    QSet<qint64> known;
    for (const Variant& shift : shifts) {
        const qint64 shiftID = shift.DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue();
        if (known.contains(shiftID))
            throw InvalidArgumentException(QStringLiteral("The term lists shift %1 twice").arg(shiftID));
        known.insert(shiftID);
        termShifts.push_back(shiftID);
    }
    for (const auto& [day, daySlots] : roster) {
        if (!daySlots.IsArray() || daySlots.ArrayValue().Count() < shifts.Count())
            throw OutOfBoundsException(QStringLiteral("The roster of %1 lacks a slot for a shift of the term")
                                           .arg(day.StringValue()));
        QSet<qint64> listed;
        std::size_t place = 0;
        for (const Variant& slot : daySlots.ArrayValue()) {
            const qint64 shiftID = slot.DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue();
            if (!known.contains(shiftID))
                throw KeyNotFoundException(
                    QStringLiteral("The roster of %1 holds shift %2, which is not a shift of the term")
                        .arg(day.StringValue())
                        .arg(shiftID));
            if (listed.contains(shiftID))
                throw InvalidArgumentException(QStringLiteral("The roster of %1 holds shift %2 twice")
                                                   .arg(day.StringValue())
                                                   .arg(shiftID));
            listed.insert(shiftID);
            // Every slot so far was a different shift of the term, so the term has a shift at this place.
            if (shiftID != termShifts[place++])
                throw InvalidArgumentException(
                    QStringLiteral("The roster of %1 lists the term's shifts in another order than the term")
                        .arg(day.StringValue()));
        }
    }
}

void Refill(VariantArray target, const VariantArray& source) {
    target.Clear();
    for (const Variant& element : source)
        target.Append(element);
}

// A term that has no row any more must not look saved.
void WriteTermColumn(const QString& column, const QString& text) {
    SQLiteDatabase& db = Module_Database::DB();
    const qint64 termID = CurrentTermID();
    db.ExecuteSQL(QStringLiteral("UPDATE Terms SET %1 = ? WHERE Term_ID = ?").arg(column), {text, termID});
    if (db.Changes() == 0)
        throw DatabaseException(
            QStringLiteral("The term (Term_ID %1) is not in the document; the change was not saved")
                .arg(termID));
    Module_Database::SetChanged(true);
}

const DailyRosterDictionary& LoadedRoster() {
    const std::shared_ptr<DailyRosterDictionary> roster = CurrentTermDailyRoster();
    if (!roster)
        throw NilObjectException(QStringLiteral("No daily roster is loaded"));
    return *roster;
}

QString StoredRosterText(qint64 termID) {
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT DailyRoster FROM Terms WHERE Term_ID = ? "), {termID});
    return rows.IsEmpty() ? QString() : rows.rows.front()[0].StringValue();
}

} // namespace

void LoadCurrentTerm() {
    DropCurrentTermRegIndices();
    DropCurrentTermShiftIndices();
    const qint64 termID = CurrentTermID();
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT Participants, Shifts, ShiftRules, DailyRoster, "
                       "StartDate, EndDate FROM Terms WHERE Term_ID = ?"),
        {termID});
    if (rows.IsEmpty())
        throw KeyNotFoundException(
            QStringLiteral("The term (Term_ID %1) is not in the document").arg(termID));
    const auto& row = rows.rows.front();
    // Every text is read before the state changes, so an unreadable term leaves the loaded one in place.
    const VariantArray participants = ParseArrayOfObjects(row[0]);
    const VariantArray shifts = ParseArrayOfObjects(row[1]);
    const QString rosterText = row[3].StringValue();
    Variant parsed = Internal::TakeParsedRoster(termID, rosterText);
    if (parsed.IsNull())
        parsed = Json::Parse(rosterText);
    auto roster = std::make_shared<DailyRosterDictionary>();
    roster->LoadDictionary(parsed);
    CheckDaySlots(*roster, shifts);

    Refill(CurrentTermRegistrars(), participants);
    Refill(CurrentTermShifts(), shifts);
    SetCurrentTermDailyRoster(roster);
    Internal::LoadRegistrars(Registrar::ReadTermLeave(row[4].StringValue(), row[5].StringValue()));
}

void SaveDailyRosterChanges() {
    LoadedRoster();
    if (Internal::DeferTermWrite(Internal::TermText::DailyRoster))
        return;
    WriteTermColumn(QStringLiteral("DailyRoster"), LoadedRoster().ToJSON());
}

void SaveRegistrarTermLeaveChanges() {
    if (Internal::DeferTermWrite(Internal::TermText::Participants))
        return;
    WriteTermColumn(QStringLiteral("Participants"), Json::Generate(Variant(CurrentTermRegistrars())));
}

void Internal::WriteTermTexts(bool dailyRoster, bool participants) {
    if (!dailyRoster && !participants)
        return;
    Transaction transaction(Module_Database::DB());
    if (dailyRoster)
        WriteTermColumn(QStringLiteral("DailyRoster"), LoadedRoster().ToJSON());
    if (participants)
        WriteTermColumn(QStringLiteral("Participants"), Json::Generate(Variant(CurrentTermRegistrars())));
    transaction.Commit();
}

Dictionary TermRoster(qint64 termID) {
    const QString text = StoredRosterText(termID);
    // Empty text is never written; it means no roster, like NULL.
    if (text.isEmpty())
        return {};
    return Json::Parse(text).DictionaryValue();
}

bool TermHasRoster(qint64 termID) {
    const QString text = StoredRosterText(termID);
    if (text.isEmpty())
        return false;
    const Variant parsed = Json::Parse(text);
    const bool any = parsed.DictionaryValue().Count() > 0;
    Internal::KeepParsedRoster(termID, text, parsed);
    return any;
}

} // namespace Roster
