// The Roster module: the term being rostered (participants, shifts, daily roster, one Registrar per grid
// column), its loading from and writing to the term's row, and registrar lookup.
#pragma once

#include "core/base/Variant.h"

#include <QString>
#include <memory>
#include <vector>

namespace Roster {

class Registrar;
class Term;
class DailyRosterDictionary;

// ---- Current term state. All of it is dropped when the open document is replaced.

// Term_ID of the term chosen on the Rosters page; -1 for none.
qint64 CurrentTermID();
void SetCurrentTermID(qint64 termID);

// The row of CurrentTermID, read at the first access after a drop (a change of CurrentTermID alone
// keeps the old row).
std::shared_ptr<Term> CurrentTerm();
void DropCurrentTerm();

// The participants in grid column order. One array for the whole run, emptied and refilled in place; each
// element is the very dictionary that the Registrar of that column keeps.
VariantArray CurrentTermRegistrars();
// The term's shift row dictionaries; a shift's position here is its slot in every day of the daily roster.
VariantArray CurrentTermShifts();
// Null until a term is loaded.
std::shared_ptr<DailyRosterDictionary> CurrentTermDailyRoster();
void SetCurrentTermDailyRoster(std::shared_ptr<DailyRosterDictionary> roster);

// One Registrar per participant; element i is grid column i.
const std::vector<std::shared_ptr<Registrar>>& Registrars();
// Rebuilds Registrars() from CurrentTermRegistrars(), with the leave of all of them read in one query. A
// failing constructor ends the rebuild, leaving the registrars made before it.
void LoadRegistrars();
// Mode "id" (n a Reg_ID; null for n <= 0; KeyNotFoundException for a non-participant) or "index" (n a
// grid column; OutOfBoundsException outside). Modes compare without regard to case; any other gives null.
std::shared_ptr<Registrar> Reg(const QString& mode, qint64 n);
// The participant with that Reg_ID, or null for n <= 0 and for anybody who is no participant (a stored
// holder of a damaged or hand-edited text).
std::shared_ptr<Registrar> ParticipantOrNull(qint64 regID);

// Reg_ID to grid column, built at the first read after a drop.
Dictionary CurrentTermRegIndices();
void DropCurrentTermRegIndices();
// Shift_ID to position in CurrentTermShifts(), built at the first read after a drop.
Dictionary CurrentTermShiftIndices();
void DropCurrentTermShiftIndices();
// The position of the shift in the loaded term's shift set; KeyNotFoundException when it has none.
// Checked against CurrentTermShifts() itself, so a stale map is never used.
qint64 CurrentTermShiftIndex(qint64 shiftID);
// Whether the loaded term's shift set holds the shift (a shift made after the term was set up does not).
bool HasCurrentTermShift(qint64 shiftID);

// Loads the texts of term CurrentTermID into the state above: participants, shifts, daily roster, then one
// Registrar per participant (with its leave and "OFF" days). Writes nothing. Throws KeyNotFoundException
// for a term without a row, JSONException for an unreadable text and a RuntimeException naming the day for
// a day that does not list every shift of the term once, in the term's order; the state is left as it was
// when a term cannot be read.
void LoadCurrentTerm();

// ---- Writing the term back. Each rewrites one whole column of the term's row and then sets the
// document's Changed flag. A term without a row (-1, deleted) is a DatabaseException; Changed stays.

void SaveDailyRosterChanges();
void SaveRegistrarTermLeaveChanges();
// The term's stored daily roster, or an empty dictionary when it has none (no row, NULL or empty text).
Dictionary TermRoster(qint64 termID);
// Whether TermRoster has a day. The parsed text is kept for the next LoadCurrentTerm of the same text.
bool TermHasRoster(qint64 termID);

} // namespace Roster
