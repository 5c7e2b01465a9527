// The Roster module's state: the current term and every cache, all dropped with the open document.
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/model/RosterInternal.h"
#include "core/model/Term.h"

#include <optional>

namespace Roster {

namespace {

// Holds everything kept for the open document: the current term with its participants, shifts,
// daily roster and Registrars, plus lazily built maps and reference dictionaries. An empty
// optional means the value is built at the next read; dropping a cache only resets it.
struct State {
    qint64 currentTermID = -1;
    std::shared_ptr<Term> currentTerm;
    VariantArray currentTermRegistrars;
    VariantArray currentTermShifts;
    std::shared_ptr<DailyRosterDictionary> dailyRoster;
    std::vector<std::shared_ptr<Registrar>> registrars;
    // regIndices indexes registrars by position, so LoadRegistrars resets it along with them.
    // shiftIndices follows currentTermShifts and is checked against it on use.
    std::optional<Dictionary> regIndices;
    std::optional<Dictionary> shiftIndices;

    std::optional<Dictionary> shiftDictAll;
    std::optional<Dictionary> leaveTypeDict;
    std::optional<Dictionary> publicHolidayDict;
    std::optional<Dictionary> minSumLevelDict;

    // Kept until whoever writes the rules drops it.
    std::optional<Dictionary> ruleMemo;

    // TermHasRoster's parsed text, for the load that usually follows.
    qint64 parsedRosterTerm = -1;
    QString parsedRosterText;
    Variant parsedRoster;
};

// A function-local static made at the first call, so the hook registered below can use it whatever
// the order of static initialisation.
State& S() {
    static State state;
    return state;
}

// Nothing of a document may answer for the next one.
void DropDocumentState() {
    // currentTermID returns to -1, the value meaning no term. Both the rule memo and the parsed
    // roster memo go as well, so the next document rebuilds each cache from its own tables.
    State& s = S();
    s.currentTermID = -1;
    s.currentTerm.reset();
    s.currentTermRegistrars.Clear();
    s.currentTermShifts.Clear();
    s.dailyRoster.reset();
    s.registrars.clear();
    s.regIndices.reset();
    s.shiftIndices.reset();
    s.shiftDictAll.reset();
    s.leaveTypeDict.reset();
    s.publicHolidayDict.reset();
    s.minSumLevelDict.reset();
    s.ruleMemo.reset();
    s.parsedRosterTerm = -1;
    s.parsedRosterText.clear();
    s.parsedRoster = Variant();
}

// The comma expression registers DropDocumentState during static initialisation and stores true;
// the flag exists only to make that call run.
[[maybe_unused]] const bool gHookRegistered =
    (Module_Database::AddDocumentReplacedHook(&DropDocumentState), true);

// Builds a lazy value and installs it only once it is complete, so a failed build raises again next time.
template <typename Build> const Dictionary& Lazy(std::optional<Dictionary>& slot, Build build) {
    // The returned reference points into the slot; the public getters copy it into their
    // Dictionary results.
    if (!slot)
        slot = build();
    return *slot;
}

qint64 ShiftIDOf(const Variant& entry) {
    return entry.DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue();
}

} // namespace

// ---- Current term

qint64 CurrentTermID() {
    return S().currentTermID;
}
void SetCurrentTermID(qint64 termID) {
    S().currentTermID = termID;
}

std::shared_ptr<Term> CurrentTerm() {
    State& s = S();
    if (!s.currentTerm)
        s.currentTerm = std::make_shared<Term>(s.currentTermID);
    return s.currentTerm;
}

void DropCurrentTerm() {
    S().currentTerm.reset();
}

VariantArray CurrentTermRegistrars() {
    return S().currentTermRegistrars;
}
VariantArray CurrentTermShifts() {
    return S().currentTermShifts;
}

std::shared_ptr<DailyRosterDictionary> CurrentTermDailyRoster() {
    return S().dailyRoster;
}

void SetCurrentTermDailyRoster(std::shared_ptr<DailyRosterDictionary> roster) {
    S().dailyRoster = std::move(roster);
}

const std::vector<std::shared_ptr<Registrar>>& Registrars() {
    return S().registrars;
}

void LoadRegistrars() {
    const VariantArray participants = S().currentTermRegistrars;
    // An empty participant list needs no leave, so the term's row is not even looked up.
    if (participants.Count() == 0) {
        Internal::LoadRegistrars({});
        return;
    }
    // The leave query is bounded by the term's own StartDate and EndDate; a missing row throws
    // before any registrar is rebuilt.
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT StartDate, EndDate FROM Terms WHERE Term_ID = ?"), {CurrentTermID()});
    if (rows.IsEmpty())
        throw KeyNotFoundException(
            QStringLiteral("The term (Term_ID %1) is not in the document").arg(CurrentTermID()));
    Internal::LoadRegistrars(
        Registrar::ReadTermLeave(rows.rows.front()[0].StringValue(), rows.rows.front()[1].StringValue()));
}

void Internal::LoadRegistrars(const Registrar::TermLeave& leave) {
    State& s = S();
    s.registrars.clear();
    // The map must never outlive the registrars it indexes.
    s.regIndices.reset();
    const VariantArray participants = s.currentTermRegistrars;
    // Each Registrar gets grid column i and keeps the participant dictionary at that position.
    for (qsizetype i = 0; i < participants.Count(); ++i)
        s.registrars.push_back(std::make_shared<Registrar>(participants.At(i).DictionaryValue(), i, leave));
}

std::shared_ptr<Registrar> Reg(const QString& mode, qint64 n) {
    State& s = S();
    if (mode.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
        if (n <= 0)
            return nullptr;
        // Value on the lazily built Reg_ID map throws for a non-participant; at() throws if a
        // stored index lies beyond the registrars.
        qint64 index = CurrentTermRegIndices().Value(n).IntegerValue();
        return s.registrars.at(static_cast<std::size_t>(index));
    }
    if (mode.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0) {
        // Unlike the "id" mode, a column out of range is an error, never null.
        if (n < 0 || n >= static_cast<qint64>(s.registrars.size()))
            throw OutOfBoundsException(QStringLiteral("No registrar in column %1").arg(n));
        return s.registrars[static_cast<std::size_t>(n)];
    }
    return nullptr;
}

std::shared_ptr<Registrar> ParticipantOrNull(qint64 regID) {
    if (regID <= 0)
        return nullptr;
    // Find rather than Value, so a Reg_ID outside the map gives null instead of throwing.
    const Variant* column = CurrentTermRegIndices().Find(regID);
    return column ? Reg(QStringLiteral("index"), column->IntegerValue()) : nullptr;
}

Dictionary CurrentTermRegIndices() {
    State& s = S();
    return Lazy(s.regIndices, [&] {
        // Maps each registrar's Reg_ID to its position in Registrars(), read from the Registrar
        // objects themselves.
        Dictionary map;
        for (std::size_t i = 0; i < s.registrars.size(); ++i)
            map.Set(s.registrars[i]->Reg_ID(), static_cast<qint64>(i));
        return map;
    });
}

void DropCurrentTermRegIndices() {
    S().regIndices.reset();
}

Dictionary CurrentTermShiftIndices() {
    State& s = S();
    return Lazy(s.shiftIndices, [&] {
        // Keyed by the Shift_ID of each entry of CurrentTermShifts, valued by that entry's
        // position.
        Dictionary map;
        for (qsizetype i = 0; i < s.currentTermShifts.Count(); ++i)
            map.Set(ShiftIDOf(s.currentTermShifts.At(i)), static_cast<qint64>(i));
        return map;
    });
}

void DropCurrentTermShiftIndices() {
    S().shiftIndices.reset();
}

namespace {

// The map is checked against the array on every use: a hit must point at the shift itself, and a miss is
// confirmed by a scan. A map left over from another shift list is rebuilt instead of being used.
qint64 FindCurrentTermShift(qint64 shiftID) {
    // There are three outcomes. A map hit whose position still holds that Shift_ID is returned. A
    // miss that a full scan confirms gives -1. Anything else drops the map and answers from a
    // rebuilt one: the map saying 7 is at 2 while position 2 now holds shift 9, or the scan
    // finding a shift the map lacks.
    State& s = S();
    const VariantArray& shifts = s.currentTermShifts;
    if (const Variant* found = CurrentTermShiftIndices().Find(shiftID)) {
        qint64 index = found->IntegerValue();
        if (index >= 0 && index < shifts.Count() && ShiftIDOf(shifts.At(index)) == shiftID)
            return index;
    } else {
        bool present = false;
        for (const Variant& entry : shifts)
            present = present || ShiftIDOf(entry) == shiftID;
        if (!present)
            return -1;
    }
    s.shiftIndices.reset();
    const Variant* rebuilt = CurrentTermShiftIndices().Find(shiftID);
    return rebuilt ? rebuilt->IntegerValue() : -1;
}

} // namespace

qint64 CurrentTermShiftIndex(qint64 shiftID) {
    qint64 index = FindCurrentTermShift(shiftID);
    if (index < 0)
        throw KeyNotFoundException(QStringLiteral("Shift %1 is not in the term's shift set").arg(shiftID));
    return index;
}

bool HasCurrentTermShift(qint64 shiftID) {
    return FindCurrentTermShift(shiftID) >= 0;
}

// ---- Cached reference data

Dictionary ShiftDict(Shift::Types selector) {
    // Only the AllShifts selection is cached; every other selector reads the shift table again.
    if (selector != Shift::Types::AllShifts)
        return Internal::BuildShiftDict(selector);
    return Lazy(S().shiftDictAll, [&] { return Internal::BuildShiftDict(selector); });
}

void DropShiftDictAll() {
    S().shiftDictAll.reset();
}

Dictionary LeaveTypeDict() {
    // The builder is passed as a function pointer; Lazy calls it only when the slot is empty.
    return Lazy(S().leaveTypeDict, &Internal::BuildLeaveTypeDict);
}
void DropLeaveTypeDict() {
    S().leaveTypeDict.reset();
}

Dictionary PublicHolidayDict() {
    return Lazy(S().publicHolidayDict, &Internal::BuildPublicHolidayDict);
}
void DropPublicHolidayDict() {
    S().publicHolidayDict.reset();
}

Dictionary MinSumLevelDict() {
    return Lazy(S().minSumLevelDict, &Internal::BuildMinSumLevelDict);
}
void DropMinSumLevelDict() {
    S().minSumLevelDict.reset();
}

Dictionary Internal::CachedShiftRules() {
    // Uses the public ShiftRuleDict as its builder, so the memo holds what a fresh read gave when
    // it was built.
    return Lazy(S().ruleMemo, &ShiftRuleDict);
}

void DropCachedShiftRules() {
    S().ruleMemo.reset();
}

// One-shot: the memo is cleared whether or not it matches, so a parsed roster serves at most one
// load. After Keep(5, text), a Take(5, other) returns an empty Variant, and a following Take(5,
// text) gets nothing either.
Variant Internal::TakeParsedRoster(qint64 termID, const QString& text) {
    State& s = S();
    Variant parsed;
    if (s.parsedRosterTerm == termID && s.parsedRosterText == text)
        parsed = s.parsedRoster;
    s.parsedRosterTerm = -1;
    s.parsedRosterText.clear();
    s.parsedRoster = Variant();
    return parsed;
}

// Replaces any earlier memo; only one term's text is kept at a time.
void Internal::KeepParsedRoster(qint64 termID, const QString& text, const Variant& parsed) {
    State& s = S();
    s.parsedRosterTerm = termID;
    s.parsedRosterText = text;
    s.parsedRoster = parsed;
}

} // namespace Roster
