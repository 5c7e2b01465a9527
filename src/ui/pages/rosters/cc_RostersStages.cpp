// The Rosters page's stages, the term popup, the action button and the
// participant check list.
#include "ui/pages/rosters/cc_Rosters.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "core/model/DateText.h"
#include "core/model/ReferenceData.h"
#include "core/model/Roster.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/ProgramCheckBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/grid/RosterHeaderDatesListBox.h"
#include "ui/grid/RosterHeaderListBox.h"
#include "ui/grid/RosterHeaderStatisticsListBox.h"
#include "ui/grid/RosterListBox.h"
#include "ui/pages/rosters/PagePanel.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>

namespace {

// How one stage shows the page: the action button's caption and whether it shows, whether the
// button carries the export menu, whether the control panel shows and which of its panels is
// selected, and whether the grid and its frame show.
struct StageLook {
    const char* caption;
    bool actionVisible;
    bool withMenu;
    bool panelVisible;
    int panel;
    bool gridShown;
};

// Export and Validation share every field except the panel index, which is 1 for Export and 2 for
// Validation; NoTerm hides everything.
StageLook LookOf(cc_Rosters::Stages stage) {
    switch (stage) {
    case cc_Rosters::Stages::NoTerm:
        return {"", false, false, false, 0, false};
    case cc_Rosters::Stages::Create:
        return {"Create", true, false, false, 0, false};
    case cc_Rosters::Stages::Start:
        return {"Start", true, false, true, 0, false};
    case cc_Rosters::Stages::Export:
        return {"Export", true, true, true, 1, true};
    case cc_Rosters::Stages::Validation:
        return {"Export", true, true, true, 2, true};
    }
    // Reached only for a value outside the listed enumerators, and it looks the same as NoTerm.
    return {"", false, false, false, 0, false};
}

} // namespace

// ---- Stages

void cc_Rosters::SetCurrentStage(Stages stage) {
    // The previous stage is kept so that leaving Validation can be detected further down.
    const Stages previous = mCurrentStage;
    mCurrentStage = stage;
    const StageLook look = LookOf(stage);
    QString title;
    QString counts;
    // Only the two grid stages fill the title and the counts; every other stage sets both labels
    // to empty strings.
    if (stage == Stages::Export || stage == Stages::Validation) {
        title = TermTitle();
        if (stage == Stages::Export) {
            // The first entry into Export after validation skips the reload and clears the flag,
            // so the grid keeps what is already loaded; any other entry into Export reloads the
            // current term, and Validation never reloads.
            if (mPostValidation)
                mPostValidation = false;
            else
                LoadCurrentTerm();
        }
        // Counted after any reload above, so the numbers belong to the term now loaded.
        counts = GetParticipantNumbers();
    }

    mAction->setText(QString::fromLatin1(look.caption));
    mAction->setVisible(look.actionVisible);
    mValidate->setVisible(look.gridShown);
    mControls->SetSelectedPanelIndex(look.panel);
    mControls->setVisible(look.panelVisible);
    mTitleTerm->setText(title);
    mParticipantNumbers->setText(counts);
    // All nine grid and frame controls share the single gridShown flag.
    for (QWidget* control :
         {static_cast<QWidget*>(mMode), static_cast<QWidget*>(mTitleTerm),
          static_cast<QWidget*>(mParticipantNumbers), static_cast<QWidget*>(mRegistrarFields),
          static_cast<QWidget*>(mRegistrars), static_cast<QWidget*>(mHeaderFields),
          static_cast<QWidget*>(mHeader), static_cast<QWidget*>(mDates), static_cast<QWidget*>(mRoster)})
        control->setVisible(look.gridShown);
    // A new menu is built on every entry into Export or Validation, and every other stage takes
    // the menu off the button.
    if (look.withMenu)
        BuildExportMenu();
    else
        mAction->setMenu(nullptr);

    // Out of the validation view the grid takes clicks again and its findings go.
    if (previous == Stages::Validation && stage != Stages::Validation &&
        mRoster->Mode() == RosterListBox::Modes::ValidationView)
        mRoster->SetMode(RosterListBox::Modes::AssignShift);
    // Snapshots are cleared on every stage change, including a change to the same stage.
    mRoster->ClearRosterSnapshots();
    // Runs last, so the menu items are enabled from the new mCurrentStage.
    Event_EnableMenuItems();
}

// Example: a Year of Y and a TermNo of 2 give "Y Term 2 (start - end)", with both days in the
// short date form.
QString cc_Rosters::TermTitle() const {
    const qint64 termID = Roster::CurrentTermID();
    const Dictionary terms = Roster::TermDict();
    const QDate start = Roster::ParseSQLDateText(
        Module_Global::GetValue(terms, termID, QStringLiteral("StartDate")).StringValue());
    const QDate end = Roster::ParseSQLDateText(
        Module_Global::GetValue(terms, termID, QStringLiteral("EndDate")).StringValue());
    const qint64 year = Module_Global::GetValue(terms, termID, QStringLiteral("Year")).IntegerValue();
    const qint64 termNo = Module_Global::GetValue(terms, termID, QStringLiteral("TermNo")).IntegerValue();
    return QStringLiteral("%1 Term %2 (%3 - %4)")
        .arg(year)
        .arg(termNo)
        .arg(Module_Global::ShortDate(start), Module_Global::ShortDate(end));
}

// The counts are indexed by Level itself, so slot 0 stays unused, and levels outside 1 to 5 count
// nowhere, not even in the total; levels 1, 1, 3, 5 and 7 give 1st Yrs: 2, 3rd Yrs: 1, PFs: 1 and
// Total Regs: 4.
QString cc_Rosters::GetParticipantNumbers() const {
    qint64 counts[6] = {0, 0, 0, 0, 0, 0};
    for (const Variant& participant : Roster::CurrentTermRegistrars()) {
        const qint64 level = participant.DictionaryValue().Value(QStringLiteral("Level")).IntegerValue();
        if (level >= 1 && level <= 5)
            ++counts[level];
    }
    const qint64 total = counts[1] + counts[2] + counts[3] + counts[4] + counts[5];
    return QStringList{
        QStringLiteral("1st Yrs: %1").arg(counts[1]), QStringLiteral("2nd Yrs: %1").arg(counts[2]),
        QStringLiteral("3rd Yrs: %1").arg(counts[3]), QStringLiteral("4th Yrs: %1").arg(counts[4]),
        QStringLiteral("PFs: %1").arg(counts[5]),     QStringLiteral("Total Regs: %1").arg(total)}
        .join(QStringLiteral("   "));
}

// The old menu goes through deleteLater, which defers its destruction to the event loop, and the
// new menu is parented to the action button.
void cc_Rosters::BuildExportMenu() {
    if (mExportMenu)
        mExportMenu->deleteLater();
    mExportMenu = new QMenu(mAction);
    for (const char* item : {"By Registrar (csv)", "By Shift (csv)", "By Registrar (pdf)"})
        mExportMenu->addAction(QString::fromLatin1(item));
    // Each item routes to btn_Action_MenuSelected with the QAction that was triggered.
    connect(mExportMenu, &QMenu::triggered, this, [this](QAction* item) { btn_Action_MenuSelected(item); });
    mAction->setMenu(mExportMenu);
}

// Only RuntimeException is caught here, so any other exception passes to the caller.
void cc_Rosters::RunTermStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const RuntimeException& e) {
        // Nothing of the failed term may stay on show or half-loaded beside
        // another.
        Roster::SetCurrentTermID(-1);
        Roster::DropCurrentTerm();
        SetCurrentStage(Stages::NoTerm);
        MsgBox(QStringLiteral("An error occurred. ") + e.Message());
    }
}

// ---- Term popup

void cc_Rosters::pum_Term_Open() {
    // Terms are listed oldest first, by Year and then TermNo, and each row is tagged with its
    // Term_ID, so the last row is the latest term.
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT Term_ID, Year, TermNo FROM Terms WHERE TRUE ORDER "
                       "BY Year, TermNo"));
    for (const auto& row : rows.rows)
        mTerm->AddRow(QStringLiteral("%1 Term %2").arg(row[1].IntegerValue()).arg(row[2].IntegerValue()),
                      row[0]);
    // With no rows there is no selection to change, so the stage is set here instead.
    if (mTerm->count() == 0) {
        SetCurrentStage(Stages::NoTerm);
        return;
    }
    // An ordinary selection, so that the change handler runs now and sets the
    // stage.
    mTerm->setCurrentIndex(mTerm->count() - 1);
}

void cc_Rosters::pum_Term_ChangeTriggered() {
    RunTermStep([this] {
        const int index = mTerm->SelectedRowIndex();
        if (index < 0) {
            Roster::SetCurrentTermID(-1);
            SetCurrentStage(Stages::NoTerm);
        } else {
            Roster::SetCurrentTermID(mTerm->RowTag(index).IntegerValue());
            // A term that already has a roster goes straight to Export, which loads it; any other
            // term offers Create.
            const bool rostered = Roster::TermHasRoster(Roster::CurrentTermID());
            SetCurrentStage(rostered ? Stages::Export : Stages::Create);
        }
        // If any step above throws, this line is skipped and RunTermStep drops the term instead.
        Roster::DropCurrentTerm();
    });
}

// Create fills the participant list and moves to Start, and Start builds the term's roster; in
// Export and Validation the button works through its menu, so a click does nothing.
void cc_Rosters::btn_Action_Action() {
    switch (mCurrentStage) {
    case Stages::Create:
        PopulateParticipantListbox();
        SetCurrentStage(Stages::Start);
        break;
    case Stages::Start:
        InitializeTerm();
        break;
    default:
        break;
    }
}

// ---- Participants

void cc_Rosters::PopulateParticipantListbox() {
    // The list is cleared first, so a repeated Create click does not add duplicate rows.
    mParticipantList->RemoveAllRows();
    const Dictionary term = Roster::TermDict().Value(Roster::CurrentTermID()).DictionaryValue();
    const QString first = term.Value(QStringLiteral("StartDate")).StringValue();
    const QString last = term.Value(QStringLiteral("EndDate")).StringValue();
    // Away for the whole term: one leave row from on or before its first day to
    // on or after its last.
    QSet<qint64> away;
    const RowSet leave = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT DISTINCT Reg_fID FROM Leave WHERE StartSQLDate <= "
                       "? AND EndSQLDate >= ?"),
        {first, last});
    // DISTINCT and the set together make a registrar with several covering leave rows count once.
    for (const auto& row : leave.rows)
        away.insert(row[0].IntegerValue());

    // Highest level first, then by name.
    const RowSet registrars = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT Reg_ID, LastName, FirstName, Level FROM Registrars WHERE TRUE "
                       "ORDER BY Level DESC, LastName, FirstName"));
    int ticked = 0;
    for (const auto& record : registrars.rows) {
        const qint64 regID = record[0].IntegerValue();
        // Column 0 holds the check box, column 1 the name as "Last, First" and column 2 the level
        // as text, while the row tag carries the Reg_ID.
        const int row = mParticipantList->AddRow(
            {QString(), record[1].StringValue() + QStringLiteral(", ") + record[2].StringValue(),
             QString::number(record[3].IntegerValue())});
        mParticipantList->SetRowTag(row, regID);
        // Ticked unless away for the whole term, so a registrar on leave for only part of it stays
        // ticked.
        const bool takesPart = !away.contains(regID);
        mParticipantList->SetCellCheck(row, 0, takesPart);
        ticked += takesPart ? 1 : 0;
    }
    ShowSelectedCount(ticked);
}

// Counts the column 0 checks across every row each time it is called.
int cc_Rosters::TickedParticipantCount() const {
    int ticked = 0;
    for (int row = 0; row < mParticipantList->RowCount(); ++row)
        ticked += mParticipantList->CellCheck(row, 0) ? 1 : 0;
    return ticked;
}

void cc_Rosters::ShowSelectedCount(int count) {
    mSelectedNo->setText(QStringLiteral("%1 Selected").arg(count));
}

void cc_Rosters::chk_SelectAll_Action() {
    const bool all = mSelectAll->isChecked();
    for (int row = 0; row < mParticipantList->RowCount(); ++row)
        mParticipantList->SetCellCheck(row, 0, all);
    // The label is set from the row count directly, which saves a recount.
    ShowSelectedCount(all ? mParticipantList->RowCount() : 0);
}

void cc_Rosters::lb_Participants_PostOpen() {
    // Column 0 becomes check boxes once the list has opened.
    mParticipantList->SetColumnType(0, EditableListBox::CellTypes::CheckBox);
}

void cc_Rosters::lb_Participants_CellAction(int row, int) {
    // A full recount rather than a change by one keeps the label right whatever the cell held
    // before, and out-of-range rows are ignored.
    if (row >= 0 && row < mParticipantList->RowCount())
        ShowSelectedCount(TickedParticipantCount());
}
