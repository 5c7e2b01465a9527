// Filling the grid from the loaded term, and the cell writes that go through to the model and document.
#include "ui/grid/RosterListBox.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/model/WriteBatch.h"

namespace {

// Chooses the row background. An invalid date is white, a public holiday (keyed by its SQL date
// text) takes the holiday colour, day numbers 7 and 1 from DayOfWeek take apricot, and every other
// day is white.
QColor DayColour(const QDate& day, const Dictionary& holidays) {
    if (!day.isValid())
        return QColor(0xFF, 0xFF, 0xFF);
    // Holidays are tested first, so a holiday that falls on day 7 or 1 still gets the holiday
    // colour.
    if (holidays.HasKey(Module_Global::SQLDate(day)))
        return QColor(0xFF, 0xE1, 0x19);
    const int weekday = Module_Global::DayOfWeek(day);
    if (weekday == 7 || weekday == 1)
        return Module_Global::DIstinctColor(Module_Global::DistinctColorEnum::Apricot);
    return QColor(0xFF, 0xFF, 0xFF);
}

} // namespace

void RosterListBox::InitializeDailyRoster() {
    PopulateDailyRoster();
}

void RosterListBox::PopulateDailyRoster() {
    // Nothing of the previous term may point into the new rows.
    ClearMarkerStores();
    ClearTooltipMarkers();
    mFocusRows.clear();
    mHoverCellRow = -1;
    mHoverCellColumn = -1;
    mCellSelectRowStart = mCellSelectRowEnd = mCellSelectColumnStart = mCellSelectColumnEnd = -1;
    mRosterSnapshots.clear();
    mRowDates.clear();
    mRowColors.clear();
    mCellTexts.clear();
    mCellTags.clear();
    mCellTooltips.clear();

    // The column count comes from the registrar list even without a daily roster, which then
    // leaves zero rows and zero cells.
    mColumnCount = Roster::CurrentTermRegistrars().Count();
    const std::shared_ptr<Roster::DailyRosterDictionary> roster = Roster::CurrentTermDailyRoster();
    if (roster) {
        const Dictionary holidays = Roster::PublicHolidayDict();
        mRowDates.reserve(static_cast<std::size_t>(roster->Count()));
        for (const Dictionary::Entry& entry : *roster) {
            const QDate day = Roster::DailyRosterEntry(entry).DateTimeValue();
            mRowDates.push_back(day);
            mRowColors.push_back(DayColour(day, holidays));
        }
    }
    // There is one text and one cache slot per cell, kept row by row as CellIndex expects, so
    // index = row × columns + column.
    const std::size_t cells = mRowDates.size() * static_cast<std::size_t>(mColumnCount);
    mCellTexts.resize(cells);
    mCellTags.resize(cells);

    if (roster) {
        std::vector<std::shared_ptr<Roster::Registrar>> registrars;
        // A holder who is not a participant has no column.
        QHash<qint64, qint64> columnOf;
        // Columns follow the registrar index. columnOf maps each Reg_ID to its column so that slot
        // holders can be placed.
        for (qint64 column = 0; column < mColumnCount; ++column) {
            registrars.push_back(Roster::Reg(QStringLiteral("index"), column));
            columnOf.insert(registrars.back()->Reg_ID(), column);
        }
        qint64 row = 0;
        // This second walk over the roster must visit the days in the same order as the first,
        // because row indexes into mRowDates.
        for (const Dictionary::Entry& entry : *roster) {
            const Roster::DailyRosterEntry day(entry);
            const QDate date = mRowDates[static_cast<std::size_t>(row)];
            // The shifts are filed into the registrar-days only: the document already holds them. The
            // holders are read straight from the day's own slot records.
            for (const Roster::ShiftAllocation& slot : day.ShiftAllocations) {
                const auto holder = columnOf.constFind(slot.AllocatedRegID());
                if (holder == columnOf.constEnd())
                    continue;
                const qint64 column = holder.value();
                std::shared_ptr<Roster::DailyAllocation>& tag =
                    mCellTags[static_cast<std::size_t>(CellIndex(row, column))];
                // The registrar-day is fetched once per cell and cached, so later shifts of the
                // same day reuse it.
                if (!tag)
                    tag = registrars[static_cast<std::size_t>(column)]->Allocation(date);
                // AddShift files the shift only into memory (ByShiftType lets the shift pick its
                // slot). Unlike FileShift in AppendShift, it writes nothing to the document.
                tag->AddShift(slot.Shift(), Roster::DailyAllocation::AllocationTypes::ByShiftType);
            }
            // A registrar-day that nothing has made yet is empty; it is made when first asked for.
            for (qint64 column = 0; column < mColumnCount; ++column) {
                // FindAllocation creates nothing, so a registrar-day that no slot or earlier
                // action has made leaves its cell text empty.
                const auto allocation = registrars[static_cast<std::size_t>(column)]->FindAllocation(date);
                if (allocation)
                    mCellTexts[static_cast<std::size_t>(CellIndex(row, column))] = allocation->ToString();
            }
            ++row;
        }
    }
    UpdateScrollRanges();
    viewport()->update();
    // The selection and undo stack were reset, so the Edit menu's state may have changed.
    emit EditStateChanged();
}

// Fails before any lookup when the cell is outside the grid. Otherwise the registrar's allocation
// for the row's day is fetched on first use and kept in mCellTags.
std::shared_ptr<Roster::DailyAllocation> RosterListBox::ShiftAllocationAt(qint64 row, qint64 column) {
    if (!IsCell(row, column))
        throw OutOfBoundsException(QStringLiteral("No grid cell at row %1, column %2").arg(row).arg(column));
    std::shared_ptr<Roster::DailyAllocation>& tag =
        mCellTags[static_cast<std::size_t>(CellIndex(row, column))];
    if (!tag)
        tag = Roster::Reg(QStringLiteral("index"), column)->Allocation(RowTagAt(row));
    return tag;
}

void RosterListBox::RefreshCellText(qint64 row, qint64 column) {
    SetCellValueAt(row, column, ShiftAllocationAt(row, column)->ToString());
}

// Only cells with a cached registrar-day are refreshed. Cells never asked for keep their text.
void RosterListBox::RefreshCellTexts() {
    for (qint64 row = 0; row < RowCount(); ++row) {
        for (qint64 column = 0; column < mColumnCount; ++column) {
            if (mCellTags[static_cast<std::size_t>(CellIndex(row, column))])
                RefreshCellText(row, column);
        }
    }
}

// Commit sits inside the try, so a failing commit is rolled back too. In every failure case the
// exception is rethrown after memory and cell texts are restored, so callers' signals and undo
// steps are skipped.
void RosterListBox::WriteAction(const std::function<void()>& action) {
    Roster::WriteBatch batch;
    try {
        action();
        batch.Commit();
    } catch (...) {
        batch.Rollback();
        RefreshCellTexts();
        throw;
    }
}

// The slot argument is used only when there is no shift. A real shift is filed by FileShift,
// whatever slot is passed.
void RosterListBox::AppendShift(qint64 row, qint64 column, const std::optional<Roster::Shift>& shift,
                                Roster::DailyAllocation::AllocationTypes slot) {
    ShiftAllocationAt(row, column); // a cell of the grid, or the error before anything changes
    if (!shift) {
        Roster::Reg(QStringLiteral("index"), column)->EmptySlot(RowTagAt(row), slot);
        RefreshCellText(row, column);
        return;
    }
    Roster::Reg(QStringLiteral("index"), column)->FileShift(RowTagAt(row), *shift);
    RefreshCellText(row, column);
}

void RosterListBox::AppendLeave(qint64 row, qint64 column, const QString& leaveType) {
    ShiftAllocationAt(row, column); // a cell of the grid, or the error before anything changes
    Roster::Reg(QStringLiteral("index"), column)->AllocateLeave(RowTagAt(row), leaveType);
    RefreshCellText(row, column);
}

// The whole reset is one write batch. It records no snapshot, so it cannot be undone step by step.
void RosterListBox::ResetRoster() {
    WriteAction([this] {
        for (qint64 row = 0; row < RowCount(); ++row) {
            const QDate day = RowTagAt(row);
            for (qint64 column = 0; column < mColumnCount; ++column) {
                Roster::Reg(QStringLiteral("index"), column)->ClearAllocations(day);
                RefreshCellText(row, column);
            }
        }
    });
    // An empty list signals that every shift was cleared.
    emit ShiftsCleared({});
}
