// Roster::Registrar: one participating registrar of the current term (one grid column) with his or her
// registrar-days, leave and "OFF" days.
#pragma once

#include "core/base/Variant.h"
#include "core/model/DailyAllocation.h"
#include "core/model/Shift.h"

#include <QDate>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Roster {

class Registrar {
public:
    // The leave rows that overlap a term, read for every registrar at once.
    struct TermLeave {
        QString TermStart;
        QString TermEnd;
        // Reg_fID to its rows {Type, StartSQLDate, EndSQLDate}, in Leave_ID order.
        std::unordered_map<qint64, std::vector<std::vector<Variant>>> Rows;
    };
    // One query for the term from termStart to termEnd (SQL date texts).
    static TermLeave ReadTermLeave(const QString& termStart, const QString& termEnd);

    // Keeps the participant dictionary itself (the element of CurrentTermRegistrars), reloads its "Leave"
    // from table Leave for the current term, adds an empty "TermLeave" when missing, and replays leave and
    // "OFF" days into the registrar-days. The replay writes nothing to the document.
    Registrar(const Dictionary& participant, qint64 columnIndex);
    // The same with the term's leave read beforehand.
    Registrar(const Dictionary& participant, qint64 columnIndex, const TermLeave& leave);

    // True once a leave row covers the whole term.
    bool AbsentForTerm = false;
    qint64 ColumnIndex = 0;

    const Dictionary& Data() const { return mData; }

    // Accessors over the participant dictionary (KeyNotFoundException for a missing key). Setters neither
    // save nor mark the document changed.
    QString FirstName() const;
    void SetFirstName(const QString& value);
    QString LastName() const;
    void SetLastName(const QString& value);
    QString Notes() const;
    void SetNotes(const QString& value);
    qint64 Level() const;
    void SetLevel(qint64 value);
    qint64 Reg_ID() const;
    QString FullName() const;

    bool IsParticipantIn(const Shift& shift) const;
    // The leave short name of the day from "Leave", or "".
    QString LeaveType(const QString& sqlDate) const;

    // Marks the day as leave of that type. "OFF" on a day already on leave does nothing; otherwise an "OFF"
    // day is stored in "TermLeave" and the participants are saved (put back as they were if that fails).
    void AllocateLeave(const QDate& date, const QString& leaveType);
    // Files a shift that runs on the day into its slot and records this registrar in the daily roster.
    void AllocateShift(const QDate& day, const Shift& shift);
    // The same whether or not the shift runs that day; when the roster cannot be saved the slot is put back.
    void FileShift(const QDate& day, const Shift& shift);
    // The registrar-day of the day, made (dated) on first use; always the same object afterwards.
    std::shared_ptr<DailyAllocation> Allocation(const QDate& day);
    // The registrar-day if one has been made; null otherwise (nothing is made).
    std::shared_ptr<DailyAllocation> FindAllocation(const QDate& day) const;
    void SetAllocation(const QDate& day, std::shared_ptr<DailyAllocation> value);
    // Empties the day: its "OFF" (other leave stays) and both shift slots, un-assigning each shift in the
    // daily roster when the roster names this registrar or nobody. Returns the Shift_IDs removed, non-OT
    // first. Its writes run in one savepoint; on failure document and memory are put back as they were.
    std::vector<qint64> ClearAllocations(const QDate& day);
    // Leave of any type, "OFF" included.
    bool OnLeave(const QDate& day);
    // Days on which the registrar holds the shift (in the slot its type selects), counted afresh.
    double TotalAllocations(const Shift& shift) const;
    // The same from counts kept in step with the registrar's own writes (FileShift, ClearAllocations,
    // EmptySlot); RecountAllocations sets them from the registrar-days after a change made behind them.
    qint64 AllocationCount(const Shift& shift) const;
    void RecountAllocations();
    // Empties the registrar-day's NonOT or OT slot (ByShiftType: nothing) in memory only.
    void EmptySlot(const QDate& day, DailyAllocation::AllocationTypes slot);

    // The assignment check; defined with the rule check.
    bool CanAcceptShift(const QDate& day, const Shift& shift, bool wholeBlock, bool applyRules);
    bool CanAcceptShift(const QDate& day, const Shift& shift, bool wholeBlock, bool applyRules,
                        QString& message);

private:
    void LoadLeave(const TermLeave& leave);
    void AllocateLeave(const QDate& date, const QString& leaveType, bool save);
    Dictionary TermLeaveDays();
    // Every change of a slot goes through here, so that the counts follow.
    void PutSlot(DailyAllocation& day, bool nonOT, const std::optional<Shift>& shift);
    void PutDay(DailyAllocation& day, const DailyAllocation& value);

    Dictionary mData;
    // Keyed by the day's Julian day number, one key per SQL date text.
    std::unordered_map<qint64, std::shared_ptr<DailyAllocation>> mAllocations;
    // Shift_ID * 2 + 1 for the NonOT slot (+ 0 for OT) to the days holding it there.
    std::unordered_map<qint64, qint64> mSlotCounts;
};

} // namespace Roster
