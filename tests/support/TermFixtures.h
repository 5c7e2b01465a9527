// Term documents for tests and benchmarks: a small hand-made term and a generated large one, plus helpers
// to load a term into the Roster module, count document writes and make writes fail.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

struct sqlite3;

namespace TermFixtures {

// The small term: Term_ID 1, Monday 2024-02-05 to Sunday 2024-02-18 (14 days).
namespace Small {
constexpr qint64 TermID = 1;
// A second term of the document, never set up (NULL roster texts).
constexpr qint64 UnrosteredTermID = 2;
// Participants in grid column order: Adams level 1, Brown level 3, Chen level 5. Dunn (level 2) is a
// registrar of the document who does not take part.
constexpr qint64 Adams = 12, Brown = 7, Chen = 30, Dunn = 40;
// Term shift order (slot positions 0 to 5): DayWard, Evening (both weekday), WeekendCall (weekend block
// Saturday-Sunday), NightBlock (night, block Monday-Friday with 2 rest days, levels 3-5), HolidayCover
// (public holiday, levels 2-5), Theatre (non-OT).
constexpr qint64 DayWard = 1, WeekendCall = 2, NightBlock = 3, HolidayCover = 4, Theatre = 5, Evening = 6;
// Rule 1: MinSumLevel NightBlock + DayWard >= 4. Rule 2: AllowTogether Theatre + Evening.
// Public holidays: Monday 2024-02-12 "Founders Day" and Saturday 2024-02-17 "Harvest Saturday".
// Leave: Brown "Annual Leave" 2024-02-01..06 (clipped to 05..06), Chen "Conference" (no such leave type)
// on 2024-02-15, Adams "study leave" on 2024-02-14, Adams "Annual Leave" in January (outside the term).
// "OFF" days: Adams 2024-02-10; Brown 2024-02-06 (also annual leave).
// Stored holders: 05 DayWard Adams, Theatre Chen; 06 NightBlock Chen; 07 Evening Adams, Theatre Adams;
// 08 DayWard Brown; 10 WeekendCall Chen; 12 HolidayCover Brown.

// Day n of the term (0 = 2024-02-05).
QDate Day(int n);

struct Holder {
    QString day; // SQL date text
    qint64 shiftID;
    qint64 regID;
};
// The stored holders listed above.
std::vector<Holder> StoredHolders();
// The daily roster text of the small term with exactly these holders, in the stored compact form.
QString DailyRosterText(const std::vector<Holder>& holders);
// The participants text as stored by the term's set-up.
QString ParticipantsText();
} // namespace Small

// A new open document holding the small term and its reference data; Changed is false.
void BuildSmallTermDocument();
// BuildSmallTermDocument, then LoadTerm(Small::TermID).
void LoadSmallTerm();

struct LargeTermInfo {
    qint64 termID = 1;
    QDate firstDay;
    int days = 0;
    int registrars = 0;
    int shifts = 0;
    int leaveRows = 0;
    int assignedSlots = 0;
    int offDays = 0;
};
// A new open document with a generated term of 182 days (or as many as given), 60 registrars, 15 shifts,
// 200 leave rows, a roster with every second slot of a running shift filled, and some "OFF" days; Changed
// is false.
LargeTermInfo BuildLargeTermDocument(int days = 182);

struct LargeDocumentInfo {
    int registrars = 2000;
    int leaveRows = 10000;
    int terms = 40;
    // Terms set up like the large term (182 days, 60 participants, 15 shifts), each with its own
    // participants; the others have no roster.
    std::vector<qint64> rosteredTermIDs;
    LargeTermInfo rosteredTerm; // the last of them
};
// A new open document of that size; Changed is false.
LargeDocumentInfo BuildLargeDocument();

// Loads the term into the Roster module and files every stored holder into the registrar-days, as the
// grid's fill does, without writing to the document.
void LoadTerm(qint64 termID);
void FileDailyRosterShifts();

// Counts rows written, per table, while it lives (SQLite update hook on the open document).
class WriteCounter {
public:
    WriteCounter();
    ~WriteCounter();
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;
    int Count(const QString& table) const { return mCounts.value(table); }
    int Total() const;

private:
    static void OnUpdate(void* self, int operation, const char* database, const char* table, long long rowid);
    sqlite3* mConnection;
    QHash<QString, int> mCounts;
};

// From now on, every UPDATE of table Terms after the next `allowed` ones fails with a database error.
void FailTermWritesAfter(int allowed);

} // namespace TermFixtures
