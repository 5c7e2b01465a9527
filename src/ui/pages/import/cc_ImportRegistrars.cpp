/*
 * Fills the Registrars tab's Design and carries out the parse and the import. ParseRawData reads
 * the short names already stored, parses the pasted list against them, ticks the rows whose status
 * is Import and locks any row that cannot be imported. ImportRegistrars passes the ticked rows'
 * names to Import::ImportRegistrars. On success, MarkStoredRows reads the stored names again and
 * turns the rows now stored into unticked rows with the Exists status text.
 */
#include "ui/pages/import/cc_ImportRegistrars.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Pictures.h"
#include "core/document/Database.h"
#include "core/import/RegistrarList.h"
#include "ui/controls/EditableListBox.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Action is column 4, the same as kStatusColumn, so a user's tick writes its import or ignore text
// there.
enum Column { Tick = 0, LastName = 1, FirstName = 2, ShortName = 3, Action = 4 };

} // namespace

// The width list "20,*,*,*,*" gives the tick column 20 px and shares the rest equally among the
// four other columns. The final false lets Tab type a tab into the paste area.
cc_ImportRegistrars::cc_ImportRegistrars(QWidget* parent)
    : ImportStepsPanel(Design{QStringLiteral("cv_ImportRegistrars"),
                              QStringLiteral("cb_ImportRegistrars"),
                              QStringLiteral("lb_Registrars"),
                              QStringLiteral("btn_ImportRegs"),
                              QStringLiteral("lbl_ImportRegs"),
                              {QStringLiteral("Export registrar list from Velmoria"),
                               QStringLiteral("Select and copy data from exported stafflist"),
                               QStringLiteral("Paste data into field below")},
                              &Pictures::ExportRegistrars,
                              &Pictures::CopyRegistrarData,
                              {QStringLiteral(" "), QStringLiteral("LastName"), QStringLiteral("FirstName"),
                               QStringLiteral("ShortName"), QStringLiteral("Action")},
                              QStringLiteral("20,*,*,*,*"),
                              QStringLiteral("New regs"),
                              QStringLiteral("reg"),
                              false},
                       parent) {
    connect(ImportButton(), &QPushButton::clicked, this, &cc_ImportRegistrars::ImportRegistrars);
}

void cc_ImportRegistrars::ParseRawData() {
    EditableListBox* list = List();
    list->EmptyAllRows();
    const QSet<QString> stored = Import::StoredShortNames(Module_Database::DB());
    const std::vector<Import::RegistrarRow> rows =
        Import::ParseRegistrarText(PasteArea()->toPlainText(), stored);
    for (const Import::RegistrarRow& entry : rows) {
        const int row = list->AddRow(
            {QString(), entry.LastName, entry.FirstName, entry.ShortName, Import::StatusText(entry.Status)});
        // A row starts ticked only when its status is Import; a row that is not Import but still
        // passes CanImport starts unticked yet stays tickable.
        list->SetCellCheck(row, Tick, entry.Status == Import::RegistrarStatus::Import);
        if (!entry.CanImport())
            LockTick(row);
    }
    UpdateRegCount();
}

void cc_ImportRegistrars::ImportRegistrars() {
    EditableListBox* list = List();
    std::vector<Import::RegistrarRow> ticked;
    for (int row = 0; row <= list->LastRowIndex(); ++row) {
        if (list->CellCheck(row, Tick))
            ticked.push_back({list->CellText(row, LastName), list->CellText(row, FirstName),
                              list->CellText(row, ShortName), Import::RegistrarStatus::Import});
    }
    try {
        Import::ImportRegistrars(ticked);
    } catch (const DatabaseException& error) {
        MsgBox(QStringLiteral("An error occurred. ") + error.Message());
        return;
    }
    // Otherwise a second press of Import would store every ticked registrar once more.
    MarkStoredRows();
    MsgBox(QStringLiteral("Import successful"));
}

void cc_ImportRegistrars::MarkStoredRows() {
    EditableListBox* list = List();
    // The stored names are read again after the import, so they include the rows just stored.
    const QSet<QString> stored = Import::StoredShortNames(Module_Database::DB());
    for (int row = 0; row <= list->LastRowIndex(); ++row) {
        const QString shortName = list->CellText(row, ShortName);
        // Rows whose short name gives empty text through Import::StoredShortName, or that are not
        // among the stored names, keep their tick and their text.
        if (Import::StoredShortName(shortName).isEmpty() || !Import::IsStored(shortName, stored))
            continue;
        list->SetCellCheck(row, Tick, false);
        list->SetCellText(row, Action, Import::StatusText(Import::RegistrarStatus::Exists));
    }
    UpdateRegCount();
}
