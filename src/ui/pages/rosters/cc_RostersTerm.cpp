// Setting up a new term's roster from the ticked participants, loading a term
// into the grid and its frame, and the geometry that follows the page's size.
#include "ui/pages/rosters/cc_Rosters.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/Json.h"
#include "core/document/Database.h"
#include "core/model/DateText.h"
#include "core/model/ReferenceData.h"
#include "core/model/Roster.h"
#include "ui/controls/EditableListBox.h"
#include "ui/grid/RosterHeaderDatesListBox.h"
#include "ui/grid/RosterHeaderListBox.h"
#include "ui/grid/RosterHeaderStatisticsListBox.h"
#include "ui/grid/RosterListBox.h"
#include "ui/grid/ShiftBevelButton.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// Term shift order: by day type in this order, then by Shift_ID.
const Roster::Shift::Types kTermShiftOrder[] = {
    Roster::Shift::Types::Weekday, Roster::Shift::Types::Weekend, Roster::Shift::Types::NightShift,
    Roster::Shift::Types::PublicHoliday, Roster::Shift::Types::NonOT};

VariantArray TermShifts() {
    VariantArray shifts;
    for (Roster::Shift::Types type : kTermShiftOrder) {
        for (const Dictionary::Entry& entry : Roster::ShiftDict(type)) {
            // The type must match exactly: a shift of any other type is not part of a
            // term.
            if (entry.second.DictionaryValue().Value(QStringLiteral("Type")).IntegerValue() ==
                static_cast<qint64>(type))
                shifts.Append(entry.second);
        }
    }
    return shifts;
}

// Every day gets a list of its own, so that a change to one day can never show
// on another.
Dictionary EmptyDailyRoster(const QDate& first, const QDate& last, const VariantArray& shifts) {
    Dictionary roster;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        VariantArray daySlots;
        for (const Variant& shift : shifts) {
            Dictionary slot;
            slot.Set(QStringLiteral("Shift_ID"), shift.DictionaryValue().Value(QStringLiteral("Shift_ID")));
            slot.Set(QStringLiteral("AllocatedReg"), Variant());
            daySlots.Append(slot);
        }
        roster.Set(Module_Global::SQLDate(day), daySlots);
    }
    return roster;
}

} // namespace

// ---- Setting up a term

void cc_Rosters::InitializeTerm() {
    mParticipantList->sortItems(2, Qt::AscendingOrder);
    VariantArray participants;
    QDate first;
    QDate last;
    try {
        for (int row = 0; row < mParticipantList->RowCount(); ++row) {
            if (!mParticipantList->CellCheck(row, 0))
                continue;
            const qint64 regID = mParticipantList->RowTag(row).IntegerValue();
            Dictionary record = Roster::RegistrarDict().Value(regID).DictionaryValue();
            record.Set(QStringLiteral("Reg_ID"), regID);
            record.Set(QStringLiteral("TermLeave"), Dictionary());
            participants.Append(record);
        }
        if (participants.Count() == 0) {
            MsgBox(QStringLiteral("There are no registrars selected!"));
            return;
        }
        const Dictionary term = Roster::TermDict().Value(Roster::CurrentTermID()).DictionaryValue();
        first = Roster::ParseSQLDateText(term.Value(QStringLiteral("StartDate")).StringValue());
        last = Roster::ParseSQLDateText(term.Value(QStringLiteral("EndDate")).StringValue());
    } catch (const InvalidArgumentException&) {
        MsgBox(QStringLiteral("An error occurred. The term's first and last day "
                              "must be set before it can be "
                              "rostered."));
        return;
    } catch (const RuntimeException& e) {
        MsgBox(QStringLiteral("An error occurred. ") + e.Message());
        return;
    }
    if (first > last) {
        MsgBox(QStringLiteral("Error. Term start is after term end"));
        return;
    }
    const VariantArray shifts = TermShifts();
    const Dictionary roster = EmptyDailyRoster(first, last, shifts);
    try {
        Module_Database::DB().ExecuteSQL(QStringLiteral("UPDATE Terms SET Participants = ?, Shifts = ?, "
                                                        "DailyRoster = ? WHERE Term_ID = ?"),
                                         {Json::Generate(Variant(participants)),
                                          Json::Generate(Variant(shifts)), Json::Generate(Variant(roster)),
                                          Roster::CurrentTermID()});
    } catch (const RuntimeException& e) {
        MsgBox(QStringLiteral("An error occurred. ") + e.Message());
        return;
    }
    Module_Database::SetChanged(true);
    RunTermStep([this] { SetCurrentStage(Stages::Export); });
}

// ---- Loading a term

void cc_Rosters::LoadCurrentTerm() {
    // The texts are all read before the module state changes, so a term that
    // cannot be read leaves the state of none beside another.
    Roster::LoadCurrentTerm();
    mRegistrars->InitializeRegistrars();
    mRegistrarFields->ResizeToFit();
    mHeader->InitializeHeader();
    mHeaderFields->InitializeHeaderFields(Roster::CurrentTermShifts());
    StackFrame();
    mFrameStacked = true;
    mDates->InitializeDates();
    // Every load lays the registrar columns out afresh, whatever the width slider shows.
    mRoster->SetColumnWidth(RosterListBox::kDefaultColumnWidth);
    mRoster->InitializeDailyRoster();
    mHeader->UpdateHeaderStatistics();
    PopulateShiftBButtons();
    PopulateShiftCanvases();
    ResizeRosterControls();
}

void cc_Rosters::StackControls(QWidget* upper, QWidget* lower) {
    lower->move(lower->x(), upper->y() + upper->height());
}

void cc_Rosters::StackFrame() {
    mRegistrars->ResizeToFit();
    mRegistrarFields->ResizeToFit();
    mHeader->ResizeToFit();
    mHeaderFields->ResizeToFit();
    StackControls(mRegistrars, mHeader);
    StackControls(mRegistrarFields, mHeaderFields);
    StackControls(mHeader, mRoster);
    StackControls(mHeaderFields, mDates);
}

void cc_Rosters::ResizeRosterControls() {
    mDates->resize(mDates->width(), height() - mDates->y() - 20);
    mRoster->resize(mRoster->width(), height() - mRoster->y() - 20);
    const Roster::ShiftBevelButton* last = bb_Shift(mShiftButtonUbound);
    if (!last)
        last = bb_Shift(0);
    mResetTerm->move(mResetTerm->x(), last->y() + last->height() + 10);
    const int y = mResetTerm->y() + mResetTerm->height() + 20;
    mColumnWidth->move(mColumnWidth->x(), y);
    mColumnWidthLabel->move(mColumnWidthLabel->x(), y);
}

void cc_Rosters::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The anchors have put every box back at its design place by now.
    if (mFrameStacked)
        StackFrame();
    ResizeRosterControls();
}
