/*
 * Builds the roster documents the tests run on, straight into the database. The small term is
 * hand-written SQL plus JSON texts that give the stored form independently. LoadTerm loads a term
 * and files its daily roster into each holder's allocations. The large documents come from a
 * seeded generator inside one transaction, so every run inserts the same rows. Every builder ends
 * with the document marked unchanged. WriteCounter tallies row writes per table, and
 * FailTermWritesAfter uses triggers to make term updates fail once a budget is spent.
 */
#include "TermFixtures.h"

#include "Fixtures.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/Json.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <QSet>
#include <sqlite3.h>

namespace TermFixtures {

namespace Small {

// Day(0) is 2024-02-05, the first day of term 1, and Day(13) is 2024-02-18, its last.
QDate Day(int n) {
    return QDate(2024, 2, 5).addDays(n);
}

// Each day and shift appears at most once, so each slot in DailyRosterText has a single possible
// holder.
std::vector<Holder> StoredHolders() {
    return {
        {QStringLiteral("2024-02-05"), DayWard, Adams},
        {QStringLiteral("2024-02-05"), Theatre, Chen},
        {QStringLiteral("2024-02-06"), NightBlock, Chen},
        {QStringLiteral("2024-02-07"), Evening, Adams},
        {QStringLiteral("2024-02-07"), Theatre, Adams},
        {QStringLiteral("2024-02-08"), DayWard, Brown},
        {QStringLiteral("2024-02-10"), WeekendCall, Chen},
        {QStringLiteral("2024-02-12"), HolidayCover, Brown},
    };
}

// Written out by hand rather than with the program's JSON writer, so that tests compare against an
// independent rendering of the stored form.
QString DailyRosterText(const std::vector<Holder>& holders) {
    // Every day lists the same six slots in this order, whether they are held or not.
    const qint64 order[] = {DayWard, Evening, WeekendCall, NightBlock, HolidayCover, Theatre};
    QString text = QStringLiteral("{");
    // Fourteen days, Day(0) through Day(13), one key each, joined by commas with no spaces.
    for (int n = 0; n < 14; ++n) {
        const QString day = Day(n).toString(QStringLiteral("yyyy-MM-dd"));
        if (n > 0)
            text += QLatin1Char(',');
        text += QStringLiteral("\"%1\":[").arg(day);
        for (int k = 0; k < 6; ++k) {
            QString holder = QStringLiteral("null");
            // A matching slot writes the holder's registrar ID, for example "AllocatedReg":12; a
            // slot with no match stays null.
            for (const Holder& h : holders) {
                if (h.day == day && h.shiftID == order[k])
                    holder = QString::number(h.regID);
            }
            if (k > 0)
                text += QLatin1Char(',');
            text += QStringLiteral("{\"Shift_ID\":%1,\"AllocatedReg\":%2}").arg(order[k]).arg(holder);
        }
        text += QLatin1Char(']');
    }
    return text + QLatin1Char('}');
}

// Only three participants: Dunn (40) is a registrar but not part of term 1.
QString ParticipantsText() {
    return QStringLiteral(
        "[{\"LastName\":\"Adams\",\"FirstName\":\"Alice\",\"Level\":1,\"Transition\":\"start\",\"Notes\":"
        "\"\","
        "\"Reg_ID\":12,\"TermLeave\":{\"2024-02-10\":\"OFF\"}},"
        "{\"LastName\":\"Brown\",\"FirstName\":\"Ben\",\"Level\":3,\"Transition\":\"mid\",\"Notes\":\"Part-"
        "time\","
        "\"Reg_ID\":7,\"TermLeave\":{\"2024-02-06\":\"OFF\"}},"
        "{\"LastName\":\"Chen\",\"FirstName\":\"Cara\",\"Level\":5,\"Transition\":\"start\",\"Notes\":\"\","
        "\"Reg_ID\":30,\"TermLeave\":{}}]");
}

// The six Shifts rows of BuildSmallTermDocument in stored JSON form, listed in the order 1, 6, 2,
// 3, 4, 5.
QString ShiftsText() {
    return QStringLiteral(
        "[{\"Shift_ID\":1,\"Name\":\"Day "
        "Ward\",\"ShortName\":\"DW\",\"Type\":496,\"ShiftTime\":\"08:00-16:00\","
        "\"BlockStartDay\":0,\"Duration\":1,\"BlockDaysPre\":0,\"BlockDaysPost\":0,\"Participants\":31},"
        "{\"Shift_ID\":6,\"Name\":\"Evening\",\"ShortName\":\"EV\",\"Type\":496,\"ShiftTime\":\"16:00-22:"
        "00\","
        "\"BlockStartDay\":0,\"Duration\":1,\"BlockDaysPre\":0,\"BlockDaysPost\":0,\"Participants\":31},"
        "{\"Shift_ID\":2,\"Name\":\"Weekend Call\",\"ShortName\":\"WE\",\"Type\":12,\"ShiftTime\":\"\","
        "\"BlockStartDay\":7,\"Duration\":2,\"BlockDaysPre\":0,\"BlockDaysPost\":0,\"Participants\":31},"
        "{\"Shift_ID\":3,\"Name\":\"Night "
        "Block\",\"ShortName\":\"NB\",\"Type\":510,\"ShiftTime\":\"22:00-08:00\","
        "\"BlockStartDay\":2,\"Duration\":5,\"BlockDaysPre\":0,\"BlockDaysPost\":2,\"Participants\":28},"
        "{\"Shift_ID\":4,\"Name\":\"Holiday Cover\",\"ShortName\":\"PH\",\"Type\":2,\"ShiftTime\":\"\","
        "\"BlockStartDay\":0,\"Duration\":1,\"BlockDaysPre\":0,\"BlockDaysPost\":0,\"Participants\":30},"
        "{\"Shift_ID\":5,\"Name\":\"Theatre\",\"ShortName\":\"TH\",\"Type\":497,\"ShiftTime\":\"08:00-12:"
        "00\","
        "\"BlockStartDay\":0,\"Duration\":1,\"BlockDaysPre\":0,\"BlockDaysPost\":0,\"Participants\":31}]");
}

} // namespace Small

void BuildSmallTermDocument() {
    Fixtures::NewDocument();
    // Some leave reaches outside term 1: registrar 7's leave ends on the term's second day, and
    // one of registrar 12's rows lies wholly in January. Term 2 gets dates only.
    Fixtures::Exec({
        QStringLiteral(
            "INSERT INTO Registrars VALUES (12, 'Adams', 'Alice', 'AA', 1, 'start', NULL),"
            "(7, 'Brown', 'Ben', 'BB', 3, 'mid', 'Part-time'), (30, 'Chen', 'Cara', 'CC', 5, 'start', NULL),"
            "(40, 'Dunn', 'Dee', 'DD', 2, 'start', NULL)"),
        QStringLiteral("INSERT INTO Shifts VALUES (1, 'Day Ward', 'DW', 496, '08:00-16:00', 0, 1, 0, 0, 31),"
                       "(2, 'Weekend Call', 'WE', 12, '', 7, 2, 0, 0, 31),"
                       "(3, 'Night Block', 'NB', 510, '22:00-08:00', 2, 5, 0, 2, 28),"
                       "(4, 'Holiday Cover', 'PH', 2, '', 0, 1, 0, 0, 30),"
                       "(5, 'Theatre', 'TH', 497, '08:00-12:00', 0, 1, 0, 0, 31),"
                       "(6, 'Evening', 'EV', 496, '16:00-22:00', 0, 1, 0, 0, 31)"),
        QStringLiteral("INSERT INTO ShiftRules VALUES (1, 'MinSumLevel', "
                       "'{\"Shift1\":3,\"Shift2\":1,\"MinSumLevel\":4}'),"
                       "(2, 'AllowTogether', '{\"Shift1\":5,\"Shift2\":6}')"),
        QStringLiteral("INSERT INTO Leave VALUES (1, 7, 'Annual Leave', '2024-02-01', '2024-02-06'),"
                       "(2, 30, 'Conference', '2024-02-15', '2024-02-15'),"
                       "(3, 12, 'study leave', '2024-02-14', '2024-02-14'),"
                       "(4, 12, 'Annual Leave', '2024-01-01', '2024-01-31')"),
        QStringLiteral("INSERT INTO PublicHolidays VALUES (1, '2024-02-12', 'Founders Day'),"
                       "(2, '2024-02-17', 'Harvest Saturday')"),
        QStringLiteral("INSERT INTO Terms (Term_ID, Year, TermNo, StartDate, EndDate) VALUES "
                       "(1, 2024, 1, '2024-02-05', '2024-02-18'), (2, 2024, 2, '2024-02-19', '2024-03-03')"),
    });
    // Only term 1 receives the participants, shifts and daily roster texts, bound as parameters.
    Module_Database::DB().ExecuteSQL(
        QStringLiteral("UPDATE Terms SET Participants = ?, Shifts = ?, DailyRoster = ? WHERE Term_ID = 1"),
        {Small::ParticipantsText(), Small::ShiftsText(), Small::DailyRosterText(Small::StoredHolders())});
    Module_Database::SetChanged(false);
}

void LoadSmallTerm() {
    BuildSmallTermDocument();
    LoadTerm(Small::TermID);
}

void LoadTerm(qint64 termID) {
    // The steps run in this order: set the ID, drop what is loaded, load, then file the roster,
    // which needs the loaded daily roster.
    Roster::SetCurrentTermID(termID);
    Roster::DropCurrentTerm();
    Roster::LoadCurrentTerm();
    FileDailyRosterShifts();
}

void FileDailyRosterShifts() {
    const auto roster = Roster::CurrentTermDailyRoster();
    // Each holder gets the slot's shift added to that date's allocation, typed ByShiftType; empty
    // slots are skipped.
    for (const auto& entry : *roster) {
        const Roster::DailyRosterEntry day(entry);
        const QDate date = day.DateTimeValue();
        for (const Roster::ShiftAllocation& slot : day.ShiftAllocations) {
            if (const auto holder = slot.AllocatedReg())
                holder->Allocation(date)->AddShift(slot.Shift(),
                                                   Roster::DailyAllocation::AllocationTypes::ByShiftType);
        }
    }
}

// ---- The large term

namespace {

// A fixed pseudo-random sequence, so every run builds the same document.
class Sequence {
public:
    // A linear congruential step that wraps modulo 2^32 through unsigned arithmetic. The low 8
    // bits are dropped before reducing to [0, bound), because the low bits of such a generator
    // repeat with short periods.
    quint32 Next(quint32 bound) {
        mState = mState * 1664525u + 1013904223u;
        return (mState >> 8) % bound;
    }

private:
    // The fixed seed, together with the fixed order of Next calls, makes the document the same on
    // every run.
    quint32 mState = 20240129u;
};

struct LargeShift {
    qint64 id;
    const char* name;
    const char* shortName;
    qint64 type;
    qint64 blockStartDay;
    qint64 duration;
    qint64 post;
    qint64 participants;
};

// Participants is a bit mask of levels, one bit per level at bit level-1: 31 allows levels 1-5, 7
// allows 1-3, 28 allows 3-5, 30 allows 2-5 and 24 allows 4-5.
const LargeShift kLargeShifts[] = {
    {1, "Ward A", "WA", 496, 0, 1, 0, 31},       {2, "Ward B", "WB", 496, 0, 1, 0, 31},
    {3, "Ward C", "WC", 496, 0, 1, 0, 7},        {4, "Admissions", "AD", 496, 0, 1, 0, 30},
    {5, "Evening A", "EA", 496, 0, 1, 0, 31},    {6, "Evening B", "EB", 496, 0, 1, 0, 28},
    {7, "Weekend Day", "WD", 12, 7, 2, 0, 31},   {8, "Weekend Night", "WN", 12, 7, 2, 1, 28},
    {9, "Night A", "NA", 510, 2, 5, 2, 28},      {10, "Night B", "NB", 510, 2, 5, 2, 28},
    {11, "Night C", "NC", 510, 7, 2, 1, 24},     {12, "Holiday Day", "HD", 2, 0, 1, 0, 31},
    {13, "Holiday Night", "HN", 2, 0, 1, 0, 28}, {14, "Theatre", "TH", 497, 0, 1, 0, 31},
    {15, "Clinic", "CL", 497, 0, 1, 0, 31},
};

// Type 510 runs every day and type 2 only on holidays. Type 12 runs on weekend days that are not
// holidays, and any other type on weekdays that are not holidays. Days numbered 1 and 7 count as
// the weekend.
bool Runs(qint64 type, const QDate& day, const QSet<QString>& holidays) {
    const bool holiday = holidays.contains(Module_Global::SQLDate(day));
    const int weekday = Module_Global::DayOfWeek(day);
    const bool weekend = weekday == 1 || weekday == 7;
    switch (type) {
    case 510:
        return true;
    case 2:
        return holiday;
    case 12:
        return weekend && !holiday;
    default:
        return !weekend && !holiday;
    }
}

const char* const kLeaveNames[] = {"Annual Leave", "Study Leave", "ADO", "Exam Leave", "Conference", "RDO"};

// Registrar r is at level (r - 1) % 5 + 1.
qint64 LevelOf(qint64 regID) {
    // So registrar 1 is at level 1, 5 at 5, 6 at 1 and 60 at 5.
    return (regID - 1) % 5 + 1;
}

void InsertRegistrars(SQLiteDatabase& db, int count) {
    // IDs run 1..count. r = 7 gives Surname07, Given7, R7, level 2 and "start", and every third
    // registrar is "mid". RosterTerm builds participants with the same formulas, so they match
    // these rows.
    for (int r = 1; r <= count; ++r) {
        db.ExecuteSQL(QStringLiteral("INSERT INTO Registrars VALUES (?, ?, ?, ?, ?, ?, NULL)"),
                      {r, QStringLiteral("Surname%1").arg(r, 2, 10, QLatin1Char('0')),
                       QStringLiteral("Given%1").arg(r), QStringLiteral("R%1").arg(r), LevelOf(r),
                       r % 3 == 0 ? "mid" : "start"});
    }
}

// The shift rows as a term keeps them.
VariantArray InsertShiftsAndRules(SQLiteDatabase& db) {
    VariantArray shiftRows;
    for (const LargeShift& s : kLargeShifts) {
        // Each shift is inserted with an empty ShiftTime and BlockDaysPre 0, and mirrored with the
        // same values into a row for the terms' Shifts JSON.
        db.ExecuteSQL(
            QStringLiteral("INSERT INTO Shifts VALUES (?, ?, ?, ?, '', ?, ?, 0, ?, ?)"),
            {s.id, s.name, s.shortName, s.type, s.blockStartDay, s.duration, s.post, s.participants});
        Dictionary row;
        row.Set(QStringLiteral("Shift_ID"), s.id);
        row.Set(QStringLiteral("Name"), s.name);
        row.Set(QStringLiteral("ShortName"), s.shortName);
        row.Set(QStringLiteral("Type"), s.type);
        row.Set(QStringLiteral("ShiftTime"), "");
        row.Set(QStringLiteral("BlockStartDay"), s.blockStartDay);
        row.Set(QStringLiteral("Duration"), s.duration);
        row.Set(QStringLiteral("BlockDaysPre"), 0);
        row.Set(QStringLiteral("BlockDaysPost"), s.post);
        row.Set(QStringLiteral("Participants"), s.participants);
        shiftRows.Append(row);
    }
    // Rules are inserted without IDs; their Shift numbers are IDs from kLargeShifts.
    Fixtures::Exec({
        QStringLiteral("INSERT INTO ShiftRules (Type, Rule) VALUES "
                       "('MinSumLevel', '{\"Shift1\":9,\"Shift2\":1,\"MinSumLevel\":5}'),"
                       "('MinSumLevel', '{\"Shift1\":10,\"Shift2\":2,\"MinSumLevel\":4}'),"
                       "('AllowTogether', '{\"Shift1\":14,\"Shift2\":5}'),"
                       "('AllowTogether', '{\"Shift1\":15,\"Shift2\":6}'),"
                       "('EquivalentShifts', '{\"Shift1\":1,\"Shift2\":2,\"Shift3\":3}')"),
    });
    return shiftRows;
}

QSet<QString> InsertHolidays(SQLiteDatabase& db) {
    const QStringList dates = {QStringLiteral("2024-01-26"), QStringLiteral("2024-03-29"),
                               QStringLiteral("2024-04-01"), QStringLiteral("2024-04-25"),
                               QStringLiteral("2024-06-10")};
    QSet<QString> holidays;
    for (const QString& date : dates) {
        // Runs looks up each day's Module_Global::SQLDate in the returned set, so these strings
        // match only when written in that same form.
        db.ExecuteSQL(QStringLiteral("INSERT INTO PublicHolidays (SQLDate, Name) VALUES (?, ?)"),
                      {date, QStringLiteral("Holiday ") + date});
        holidays.insert(date);
    }
    return holidays;
}

// Registrar to the Julian day numbers on which he or she is away.
using AwayDays = QHash<qint64, QSet<qint64>>;

// Leave rows of random registrars starting within [first - 10, first - 10 + spread) days, some of them
// reaching over a term's ends.
void InsertLeave(SQLiteDatabase& db, Sequence& random, int rows, int registrars, const QDate& first,
                 int spread, AwayDays& away) {
    for (int i = 0; i < rows; ++i) {
        // Draws happen in the order registrar, start, length, leave name. Any change in that order
        // or count alters every later row.
        const qint64 reg = 1 + random.Next(static_cast<quint32>(registrars));
        // The start offset lies in [-10, spread - 10). With first 2024-01-29 and a draw of 3, the
        // leave starts 2024-01-22.
        const QDate start =
            first.addDays(static_cast<qint64>(random.Next(static_cast<quint32>(spread))) - 10);
        // Leave lasts 1 to 10 days inclusive. A length draw of 4 ends it on 2024-01-26, and five
        // days are marked away.
        const QDate end = start.addDays(random.Next(10));
        db.ExecuteSQL(
            QStringLiteral("INSERT INTO Leave (Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES (?, ?, ?, ?)"),
            {reg, kLeaveNames[random.Next(6)], Module_Global::SQLDate(start), Module_Global::SQLDate(end)});
        for (QDate d = start; d <= end; d = d.addDays(1))
            away[reg].insert(d.toJulianDay());
    }
}

// Sets up a term with the registrars firstReg .. firstReg + count - 1: two "OFF" days each on days without
// leave, and every second slot of a running shift held by the next registrar who is free that day and may
// take it.
void RosterTerm(SQLiteDatabase& db, LargeTermInfo& info, qint64 year, qint64 termNo, qint64 firstReg,
                const VariantArray& shiftRows, const QSet<QString>& holidays, AwayDays away) {
    // The inclusive last day: a 182-day term from 2010-01-04 ends on 2010-07-04.
    const QDate lastDay = info.firstDay.addDays(info.days - 1);
    VariantArray participants;
    // away is a copy, so the OFF days added below stay out of the caller's map and out of other
    // terms.
    for (qint64 r = firstReg; r < firstReg + info.registrars; ++r) {
        Dictionary termLeave;
        for (int k = 0; k < 2; ++k) {
            // OFF days sit at index ((r - firstReg + 1) * 7 + k * 61) mod days. In a 182-day term
            // the first registrar gets days 7 and 68, and the 26th gets days 0 and 61.
            const QDate day = info.firstDay.addDays(((r - firstReg + 1) * 7 + k * 61) % info.days);
            // A day already away is skipped and not counted. In a 61-day term both picks land on
            // the same day, so the second is always skipped.
            if (away[r].contains(day.toJulianDay()))
                continue;
            termLeave.Set(Module_Global::SQLDate(day), "OFF");
            // Marking the day away keeps the roster below from giving it a slot.
            away[r].insert(day.toJulianDay());
            ++info.offDays;
        }
        Dictionary participant;
        participant.Set(QStringLiteral("LastName"),
                        QStringLiteral("Surname%1").arg(r, 2, 10, QLatin1Char('0')));
        participant.Set(QStringLiteral("FirstName"), QStringLiteral("Given%1").arg(r));
        participant.Set(QStringLiteral("Level"), LevelOf(r));
        participant.Set(QStringLiteral("Transition"), r % 3 == 0 ? "mid" : "start");
        participant.Set(QStringLiteral("Notes"), "");
        participant.Set(QStringLiteral("Reg_ID"), r);
        participant.Set(QStringLiteral("TermLeave"), termLeave);
        participants.Append(participant);
    }

    Dictionary dailyRoster;
    // One rotating cursor serves the whole term and advances on every try, so holders cycle
    // through the registrars rather than always starting from the first.
    int next = 0;
    for (int n = 0; n < info.days; ++n) {
        const QDate day = info.firstDay.addDays(n);
        QSet<qint64> busy;
        VariantArray daySlots;
        for (int k = 0; k < info.shifts; ++k) {
            const LargeShift& shift = kLargeShifts[k];
            Variant holder;
            // Only slots where the day index plus the shift index is even are filled, like a
            // checkerboard: day 0 tries shifts 0, 2, 4…, day 1 shifts 1, 3, 5…. A slot is filled
            // only when its shift runs that day.
            if ((n + k) % 2 == 0 && Runs(shift.type, day, holidays)) {
                // At most one pass over all registrars is made. If none is free, present and of an
                // allowed level, the slot keeps an empty holder.
                for (int tries = 0; tries < info.registrars; ++tries) {
                    const qint64 reg = firstReg + next % info.registrars;
                    ++next;
                    // Level 3 is bit 4, so registrar 8 may take Ward C (mask 7) but not Night C
                    // (mask 24).
                    const qint64 levelBit = qint64(1) << (LevelOf(reg) - 1);
                    if (busy.contains(reg) || away[reg].contains(day.toJulianDay()) ||
                        (shift.participants & levelBit) == 0)
                        continue;
                    holder = reg;
                    busy.insert(reg);
                    ++info.assignedSlots;
                    break;
                }
            }
            Dictionary slot;
            slot.Set(QStringLiteral("Shift_ID"), shift.id);
            slot.Set(QStringLiteral("AllocatedReg"), holder);
            daySlots.Append(slot);
        }
        dailyRoster.Set(Module_Global::SQLDate(day), daySlots);
    }

    // Nine columns, with the eighth left NULL; participants, shifts and roster go in as JSON text.
    db.ExecuteSQL(QStringLiteral("INSERT INTO Terms VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?)"),
                  {info.termID, year, termNo, Module_Global::SQLDate(info.firstDay),
                   Module_Global::SQLDate(lastDay), Json::Generate(participants), Json::Generate(shiftRows),
                   Json::Generate(dailyRoster)});
}

// The registrars, shifts with their rules, and holidays that every generated document starts from.
struct ReferenceRows {
    VariantArray shiftRows;
    QSet<QString> holidays;
};

// Registrars go in first, then shifts with rules, then holidays; none of these calls draws from
// the sequence.
ReferenceRows InsertReferenceData(SQLiteDatabase& db, int registrars) {
    InsertRegistrars(db, registrars);
    ReferenceRows rows;
    rows.shiftRows = InsertShiftsAndRules(db);
    rows.holidays = InsertHolidays(db);
    return rows;
}

} // namespace

// A single term starting 2024-01-29 with 60 registrars and all 15 shifts. Its 200 leave rows are
// spread over 200 days from 2024-01-19. The term ID keeps LargeTermInfo's default.
LargeTermInfo BuildLargeTermDocument(int days) {
    LargeTermInfo info;
    info.firstDay = QDate(2024, 1, 29);
    info.days = days;
    info.registrars = 60;
    info.shifts = 15;
    info.leaveRows = 200;

    SQLiteDatabase& db = Fixtures::NewDocument();
    // All inserts go in one transaction, which is committed before the changed flag is cleared.
    Transaction batch(db);
    Sequence random;
    const ReferenceRows reference = InsertReferenceData(db, info.registrars);
    AwayDays away;
    // Leave is drawn before rostering so that the roster can avoid those days.
    InsertLeave(db, random, info.leaveRows, info.registrars, info.firstDay, 200, away);
    RosterTerm(db, info, 2024, 1, 1, reference.shiftRows, reference.holidays, away);
    batch.Commit();
    Module_Database::SetChanged(false);
    return info;
}

LargeDocumentInfo BuildLargeDocument() {
    LargeDocumentInfo document;
    SQLiteDatabase& db = Fixtures::NewDocument();
    Transaction batch(db);
    Sequence random;
    const ReferenceRows reference = InsertReferenceData(db, document.registrars);
    // Forty consecutive half-year terms from 2010 on; leave spread over all of them.
    const QDate first(2010, 1, 4);
    // Each term lasts 182 days: term 0 starts 2010-01-04 and term 1 starts 2010-07-05.
    constexpr int kTermDays = 182;
    AwayDays away;
    // Leave is spread over the whole span of all the terms, starting ten days before the first.
    InsertLeave(db, random, document.leaveRows, document.registrars, first, document.terms * kTermDays, away);
    for (int t = 0; t < document.terms; ++t) {
        LargeTermInfo info;
        info.termID = t + 1;
        info.firstDay = first.addDays(static_cast<qint64>(t) * kTermDays);
        info.days = kTermDays;
        info.registrars = 60;
        info.shifts = 15;
        const qint64 year = info.firstDay.year();
        // TermNo alternates 1, 2, and the year is that of each term's first day.
        const qint64 termNo = t % 2 + 1;
        // Terms 5, 13, 21, … are rostered, and rosteredTerm keeps the last of them. firstReg = 1 +
        // t * 50 gives term 5 registrars 251-310 and term 13 registrars 651-710.
        if (t % 8 == 5) {
            // A different group of sixty registrars for each rostered term.
            RosterTerm(db, info, year, termNo, 1 + static_cast<qint64>(t) * 50, reference.shiftRows,
                       reference.holidays, away);
            document.rosteredTermIDs.push_back(info.termID);
            document.rosteredTerm = info;
        } else {
            // Other terms get dates only, with no participants, shifts or roster.
            db.ExecuteSQL(QStringLiteral("INSERT INTO Terms (Term_ID, Year, TermNo, StartDate, EndDate) "
                                         "VALUES (?, ?, ?, ?, ?)"),
                          {info.termID, year, termNo, Module_Global::SQLDate(info.firstDay),
                           Module_Global::SQLDate(info.firstDay.addDays(kTermDays - 1))});
        }
    }
    batch.Commit();
    Module_Database::SetChanged(false);
    return document;
}

// ---- Write counting and failing writes

WriteCounter::WriteCounter() : mConnection(Module_Database::DB().Handle()) {
    // SQLite calls OnUpdate with this object for each row inserted, updated or deleted through the
    // document's connection. This replaces any update hook set before.
    sqlite3_update_hook(mConnection, &WriteCounter::OnUpdate, this);
}

WriteCounter::~WriteCounter() {
    // Removes the hook, so SQLite stops calling into this counter once it is gone.
    sqlite3_update_hook(mConnection, nullptr, nullptr);
}

int WriteCounter::Total() const {
    int total = 0;
    for (int count : mCounts)
        total += count;
    return total;
}

void WriteCounter::OnUpdate(void* self, int, const char*, const char* table, long long) {
    static_cast<WriteCounter*>(self)->mCounts[QString::fromUtf8(table)] += 1;
}

// The budget lives in the document itself. A BEFORE UPDATE trigger on Terms aborts with 'simulated
// write failure' once Remaining is 0 or less, and an AFTER UPDATE trigger takes one off for each
// updated row. With allowed = 2, two term row updates pass and the third fails; with 0 the first
// one fails. Calling again resets the budget, IF NOT EXISTS keeps one copy of each trigger, and
// only updates of Terms are limited.
void FailTermWritesAfter(int allowed) {
    Fixtures::Exec({
        QStringLiteral("CREATE TABLE IF NOT EXISTS TestWriteBudget (Remaining INTEGER)"),
        QStringLiteral("DELETE FROM TestWriteBudget"),
        QStringLiteral("INSERT INTO TestWriteBudget VALUES (%1)").arg(allowed),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS TestFailTermWrites BEFORE UPDATE ON Terms "
                       "WHEN (SELECT Remaining FROM TestWriteBudget) <= 0 "
                       "BEGIN SELECT RAISE(ABORT, 'simulated write failure'); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS TestCountTermWrites AFTER UPDATE ON Terms "
                       "BEGIN UPDATE TestWriteBudget SET Remaining = Remaining - 1; END"),
    });
}

} // namespace TermFixtures
