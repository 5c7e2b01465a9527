// The Rosters page's commands: validation view, roster reset, the Edit menu,
// the help text, and the page's direct access to the daily roster's slots.
#include "ui/pages/rosters/cc_Rosters.h"

#include "core/base/Alerts.h"
#include "core/base/Exceptions.h"
#include "core/base/LocalizedConstants.h"
#include "core/model/DailyRoster.h"
#include "core/model/Roster.h"
#include "ui/controls/PageHost.h"
#include "ui/controls/win_TextArea.h"
#include "ui/grid/RosterListBox.h"
#include "ui/pages/rosters/ModifierKeyTimer.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>

namespace {

// The platform's line end.
const QString kEndOfLine = QStringLiteral("\n");

// Asks the current page host for the named menu item; when no host is current the result is null,
// so callers must test it before use.
QAction* EditItem(const char* name) {
    PageHost* host = PageHost::Current();
    return host ? host->MenuItem(QString::fromLatin1(name)) : nullptr;
}

// A menu item that cannot be found is skipped silently, so enabling works even when no Edit menu
// is present.
void SetItemEnabled(const char* name, bool enabled) {
    if (QAction* item = EditItem(name))
        item->setEnabled(enabled);
}

} // namespace

// ---- Validation view

void cc_Rosters::btn_Validate_Action() {
    // The stage is set before the grid switches to the validation view. Each text line from
    // ValidateRoster counts as one issue: three lines give "3 issues found.", then a blank line,
    // then the three lines one per line.
    SetCurrentStage(Stages::Validation);
    mRoster->SetMode(RosterListBox::Modes::ValidationView);
    const QStringList lines = mRoster->ValidateRoster();
    QString report = QStringLiteral("No issues found :)");
    if (!lines.isEmpty()) {
        report = QString::number(lines.size()) + QStringLiteral(" issues found.") + kEndOfLine + kEndOfLine +
                 lines.join(kEndOfLine);
    }
    win_TextArea::Instance()->Initialize(QStringLiteral("Validation Report"), report, 600, 600);
}

void cc_Rosters::btn_ExitValidation_Action() {
    // The post-validation flag is set before the stage returns to Export. Export is the only stage
    // in which Event_KeyDown acts, and setFocus gives keys back to the page so the arrow keys work
    // again.
    mPostValidation = true;
    SetCurrentStage(Stages::Export);
    mRoster->SetMode(RosterListBox::Modes::AssignShift);
    setFocus();
}

// ---- Reset

void cc_Rosters::ResetCurrentTerm() {
    const qint64 answer = modAlerts::Alert(modAlerts::AlertTypes::Caution,
                                           QStringLiteral("Do you really want to clear the roster?"),
                                           QStringLiteral("The current term will be reset to blank."),
                                           QStringLiteral("Proceed"), QStringLiteral("Cancel"), QString());
    // Only the answer 1, the first button "Proceed", goes on. Any other answer, Cancel included,
    // leaves the roster and the leave untouched.
    if (answer != 1)
        return;
    // The grid is blanked first. The loop below then empties each participant's non-empty
    // TermLeave dictionary in place.
    mRoster->ResetRoster();
    // An "OFF" day hidden under other leave is not in any cell, but it is part of the term all the same.
    bool offDaysLeft = false;
    for (const Variant& participant : Roster::CurrentTermRegistrars()) {
        const Variant* termLeave = participant.DictionaryValue().Find(QStringLiteral("TermLeave"));
        if (termLeave && termLeave->IsDictionary() && termLeave->DictionaryValue().Count() > 0) {
            termLeave->DictionaryValue().Clear();
            offDaysLeft = true;
        }
    }
    // The leave changes are saved only when at least one participant had some, so a term with no
    // leave writes nothing.
    if (offDaysLeft)
        Roster::SaveRegistrarTermLeaveChanges();
    // A blank term has nothing left to undo into.
    mRoster->ClearRosterSnapshots();
    // Menu state is refreshed after the snapshots are cleared, so Undo shows as disabled.
    Event_EnableMenuItems();
}

// ---- Edit menu

void cc_Rosters::Event_EnableMenuItems() {
    // Copy and Cut need a selection in the grid. Paste follows the grid's own CanPaste, and Undo
    // stays enabled while any snapshot is kept.
    const bool selected = mRoster->CellsSelected();
    SetItemEnabled("EditCopy", selected);
    SetItemEnabled("EditCut", selected);
    SetItemEnabled("EditPaste", mRoster->CanPaste());
    SetItemEnabled("EditUndo", !mRoster->RosterSnapshots().empty());
}

// The grid's handler decides whether the command was handled. The menu is refreshed afterwards
// because the command can change the selection, the clipboard or the snapshots.
bool cc_Rosters::_EditCopy_Action() {
    const bool handled = mRoster->EditCopyHandler();
    Event_EnableMenuItems();
    return handled;
}

bool cc_Rosters::_EditCut_Action() {
    const bool handled = mRoster->EditCutHandler();
    Event_EnableMenuItems();
    return handled;
}

bool cc_Rosters::_EditPaste_Action() {
    const bool handled = mRoster->EditPasteHandler();
    Event_EnableMenuItems();
    return handled;
}

bool cc_Rosters::_EditUndo_Action() {
    const bool handled = mRoster->EditUndoHandler();
    Event_EnableMenuItems();
    return handled;
}

// ---- Help

QString cc_Rosters::HelpText() {
    // The platform's name for the menu shortcut key is put into the Select Mode lines, for example
    // before "+X to cut shifts".
    const QString key = LocalizedConstants::kMenuShortcutKey(QString());
    const QString bullet = QStringLiteral("\u2022 ");
    const QStringList lines = {
        QStringLiteral("MODES"),
        QStringLiteral("Assign Mode"),
        bullet + QStringLiteral("Use \u2191/\u2193 keys to select the shift type to be assigned"),
        bullet + QStringLiteral("Click mouse to assign the active shift"),
        bullet + QStringLiteral("Switch to Single shift allocation if you need "
                                "to break up a block of shifts"),
        QString(),
        QStringLiteral("Leave Mode"),
        bullet + QStringLiteral("Press and hold shift key"),
        bullet + QStringLiteral("Click to clear a single day and assign as 'OFF'"),
        QString(),
        QStringLiteral("Select Mode"),
        bullet + QStringLiteral("Press and hold ") + key,
        bullet + QStringLiteral("Click mouse and drag to select cells"),
        bullet + key + QStringLiteral("+X to cut shifts"),
        bullet + key + QStringLiteral("+C to copy shifts"),
        bullet + key + QStringLiteral("+V to paste shifts"),
        QString(),
        QStringLiteral("RULE VALIDATION"),
        bullet + QStringLiteral("While on, you are unable to assign a shift that "
                                "will conflict with one of the set "
                                "rules"),
        bullet + QStringLiteral("If you need to deviate from the rules, "
                                "temporarily switch rule validation off"),
        bullet + QStringLiteral("Use \u2190/\u2192 keys to toggle rule validation"),
        QString(),
        QStringLiteral("SUGGESTED WORKFLOW"),
        bullet + QStringLiteral("First allocate blocks of shifts, eg nights, "
                                "that overlap with the previous and "
                                "following terms to appropriate registrars"),
        bullet + QStringLiteral("Assign block shifts first, before single shifts "
                                "- nights, PM blocks, etc"),
        bullet + QStringLiteral("For shifts that have a minimum seniority rule, "
                                "assign the senior role for the "
                                "dates where a 1st Year is in the junior role"),
        bullet + QStringLiteral("Finally, assign all the single shifts"),
    };
    // Empty entries become blank lines that separate the sections.
    return lines.join(kEndOfLine);
}

void cc_Rosters::bb_Help_Action() {
    win_TextArea::Instance()->Initialize(QStringLiteral("Help"), HelpText(), 600, 600);
}

// ---- The daily roster's slots

namespace {

// Returns the first record of that day whose Shift_ID matches. It throws NilObjectException when
// no daily roster is loaded or the day has no slot for the shift, so neither caller ever sees a
// missing slot.
Dictionary SlotOf(const QString& date, qint64 shiftID) {
    const auto roster = Roster::CurrentTermDailyRoster();
    if (!roster)
        throw NilObjectException(QStringLiteral("No daily roster is loaded"));
    for (const Variant& slot : roster->Value(date).ArrayValue()) {
        const Dictionary record = slot.DictionaryValue();
        if (record.Value(QStringLiteral("Shift_ID")).IntegerValue() == shiftID)
            return record;
    }
    throw NilObjectException(QStringLiteral("The day %1 has no slot of shift %2").arg(date).arg(shiftID));
}

} // namespace

qint64 cc_Rosters::ShiftAllocation(const QString& date, qint64 shiftID) const {
    // The date must name a day the daily roster holds; otherwise SlotOf throws.
    return Roster::AllocatedRegID(SlotOf(date, shiftID));
}

void cc_Rosters::SetShiftAllocation(const QString& date, qint64 shiftID, qint64 regID) {
    // Only the slot's AllocatedReg entry is written.
    SlotOf(date, shiftID).Set(QStringLiteral("AllocatedReg"), regID);
}

// ---- Closing

void cc_Rosters::closeEvent(QCloseEvent* event) {
    // The modifier-key timer is stopped before the term is dropped, so no later Shift or Ctrl/Cmd
    // event switches the grid's mode once the page is closing.
    mModifierKeyTimer->stop();
    Roster::DropCurrentTerm();
    QWidget::closeEvent(event);
}
