/*
 * Fills the Leave tab's Design and carries out the parse and the import it leaves open.
 * ParseRawData turns the pasted text into preview rows, looking up registrars in the database and
 * dating lines against today's date. Valid rows come ticked and carry their registrar ID as the
 * row tag and their first and last SQL days as cell tags. ImportData reads those tags back from
 * the ticked rows and hands them to Import::ImportLeave.
 */
#include "ui/pages/import/cc_ImportLeave.h"

#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Pictures.h"
#include "core/document/Database.h"
#include "core/import/LeaveImport.h"
#include "core/import/LeaveText.h"
#include "ui/controls/EditableListBox.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The first day is the tag of the Dates cell, the last day the tag of the Leave Type cell.
enum Column { Tick = 0, ShortName = 1, Dates = 2, LeaveType = 3, Status = 4 };

} // namespace

// The width list has five entries for the five headers; its last entry, " 100", is trimmed to 100
// by ApplyColumnWidths. The final true lets Tab leave the paste area instead of typing a tab.
cc_ImportLeave::cc_ImportLeave(QWidget* parent)
    : ImportStepsPanel(Design{QStringLiteral("cv_Import"),
                              QStringLiteral("cb_ImportSteps"),
                              QStringLiteral("lb_Import"),
                              QStringLiteral("btn_ImportRecs"),
                              QStringLiteral("lbl_ImportCount"),
                              {QStringLiteral("Lookup upcoming registrar leave on Velmoria"),
                               QStringLiteral("Select and copy data from webpage"),
                               QStringLiteral("Paste data into field below")},
                              &Pictures::RegistrarLeave,
                              &Pictures::RegistrarLeaveSelectandCopy,
                              {QStringLiteral(" "), QStringLiteral("ShortName"), QStringLiteral("Dates"),
                               QStringLiteral("Leave Type"), QStringLiteral("Status")},
                              QStringLiteral("20,120,*,100, 100"),
                              QStringLiteral("New records"),
                              QStringLiteral("record"),
                              true},
                       parent) {
    connect(ImportButton(), &QPushButton::clicked, this, &cc_ImportLeave::ImportData);
}

void cc_ImportLeave::ParseRawData() {
    EditableListBox* list = List();
    // The old preview is emptied first, so a new parse never adds to the last one.
    list->EmptyAllRows();
    const Import::RegistrarIndex registrars = Import::RegistrarIndex::Read(Module_Database::DB());
    const std::vector<Import::LeaveRow> rows =
        Import::ParseLeaveText(PasteArea()->toPlainText(), registrars, Clock::Today());
    for (const Import::LeaveRow& entry : rows) {
        const int row = list->AddRow(
            {QString(), entry.ShortName, entry.Dates, entry.LeaveType, Import::StatusText(entry.Status)});
        // A RegID of 0 sets no row tag.
        if (entry.RegID != 0)
            list->SetRowTag(row, entry.RegID);
        if (entry.Status == Import::LeaveStatus::Valid) {
            list->SetCellCheck(row, Tick, true);
            list->SetCellTag(row, Dates, entry.Span.StartSQLDate);
            list->SetCellTag(row, LeaveType, entry.Span.EndSQLDate);
        } else {
            // Any other status locks the tick, so only Valid rows, the ones given tags above, can
            // be ticked and read back.
            LockTick(row);
        }
    }
    UpdateCount();
}

void cc_ImportLeave::ImportData() {
    EditableListBox* list = List();
    std::vector<Import::LeaveRecord> ticked;
    for (int row = 0; row <= list->LastRowIndex(); ++row) {
        if (list->CellCheck(row, Tick))
            ticked.push_back({list->RowTag(row).IntegerValue(), list->CellText(row, LeaveType),
                              list->CellTag(row, Dates).StringValue(),
                              list->CellTag(row, LeaveType).StringValue()});
    }
    try {
        Import::ImportLeave(ticked);
    } catch (const DatabaseException& error) {
        MsgBox(QStringLiteral("An error occurred. ") + error.Message());
        return;
    }
    MsgBox(QStringLiteral("Import successful"));
}
