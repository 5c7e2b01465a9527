// The Rosters page's export menu: the roster as CSV by registrar or by shift,
// and as a one-page PDF table. Each export is complete in memory before the
// save dialog shows; the file is then written whole and opened with its default
// application.
#include "ui/pages/rosters/cc_Rosters.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/document/FileTypes.h"
#include "core/export/ExportFile.h"
#include "core/export/PDFCreation.h"
#include "core/export/PDFRosterTable.h"
#include "core/export/RosterCSV.h"
#include "core/model/ReferenceData.h"
#include "core/platform/DefaultApplication.h"
#include "core/platform/FileDialogFolder.h"
#include "ui/controls/ConfirmReplace.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/grid/RosterHeaderDatesListBox.h"
#include "ui/grid/RosterHeaderListBox.h"
#include "ui/grid/RosterHeaderStatisticsListBox.h"
#include "ui/grid/RosterListBox.h"

#include <QAction>

namespace {

// Shows the save dialog, then asks before a file there is replaced: the file dialog leaves that to us, and
// the chosen name is the one written. An empty text when the user cancelled either.
QString AskForFile(QWidget* page, const FileType& type, const QString& suggestedName) {
    Dialogs::FileRequest request;
    request.suggestedName = suggestedName;
    request.initialFolder = FileDialogFolder::StartFolder();
    request.filters = {type.DialogFilter()};
    request.parent = page->window();
    const QString path = Dialogs::Instance().SaveFile(request);
    if (path.isEmpty() || !ConfirmReplace(path, request.parent))
        return {};
    return path;
}

// Writes the file and opens it; an I/O failure is told to the user after the
// given words.
void WriteAndOpen(const QString& path, const QByteArray& contents, const QString& failureText) {
    try {
        ExportFile::Write(path, contents);
        DefaultApplication::Open(path);
    } catch (const IOException& e) {
        MsgBox(failureText + e.Message());
    }
}

// One row per row of the label box: its column-0 text, and the cell box's texts
// of the same row.
template <typename LabelBox, typename CellBox>
Module_PDFCreation::RosterTableSection Section(const LabelBox* labels, const CellBox* cells,
                                               bool registrarRows) {
    Module_PDFCreation::RosterTableSection section;
    for (qint64 row = 0; row <= labels->LastRowIndex(); ++row) {
        QStringList texts;
        for (qint64 column = 0; column <= cells->LastColumnIndex(); ++column)
            texts << cells->CellValueAt(row, column);
        const QString label = labels->CellValueAt(row, 0);
        section.push_back(registrarRows ? Module_PDFCreation::RegistrarRow(label, texts)
                                        : Module_PDFCreation::RosterTableRow{label, texts});
    }
    return section;
}

} // namespace

void cc_Rosters::btn_Action_MenuSelected(QAction* item) {
    if (!item)
        return;
    const QString text = item->text();
    if (text.compare(QLatin1String("By Registrar (csv)"), Qt::CaseInsensitive) == 0)
        ExportRoster(QStringLiteral("reg"));
    else if (text.compare(QLatin1String("By Shift (csv)"), Qt::CaseInsensitive) == 0)
        ExportRoster(QStringLiteral("shift"));
    else if (text.compare(QLatin1String("By Registrar (pdf)"), Qt::CaseInsensitive) == 0)
        ExportRosterPDF();
}

void cc_Rosters::ExportRoster(const QString& mode) {
    QString text;
    if (mode.compare(QLatin1String("reg"), Qt::CaseInsensitive) == 0) {
        const RosterListBox* grid = lb_Roster();
        std::vector<RosterCSV::GridRow> rows;
        for (qint64 row = 0; row <= grid->LastRowIndex(); ++row) {
            RosterCSV::GridRow line{grid->RowTagAt(row), {}};
            for (qint64 column = 0; column <= grid->LastColumnIndex(); ++column)
                line.cells << grid->CellValueAt(row, column);
            rows.push_back(line);
        }
        text = RosterCSV::ByRegistrar(RosterCSV::RegistrarNames(int(grid->LastColumnIndex() + 1)), rows);
    } else if (mode.compare(QLatin1String("shift"), Qt::CaseInsensitive) == 0) {
        text = RosterCSV::ByShift();
    }
    const QString path = AskForFile(this, FileTypes1::CSV(), RosterCSV::SuggestedFileName(mode));
    if (path.isEmpty())
        return;
    WriteAndOpen(path, text.toUtf8(), QStringLiteral("An error occurred. "));
}

void cc_Rosters::ExportRosterPDF() {
    using namespace Module_PDFCreation;
    const QString title = pum_Term()->SelectedRowValue();
    const RosterTableSection registrarRows = Section(lb_RegistrarFields(), lb_Registrars(), true);
    const RosterTableSection statisticsRows = Section(lb_HeaderFields(), lb_Header(), false);
    const RosterTableSection dayRows = Section(lb_Dates(), lb_Roster(), false);
    const QString fileName = QStringLiteral("Roster ") + title + QStringLiteral(".pdf");
    const std::unique_ptr<PDFDocument> document = CreatePDF(fileName, QPageSize(QPageSize::A3));
    TermRoster(document->Graphics(), title, registrarRows, statisticsRows, dayRows,
               Roster::PublicHolidayDict());
    const QByteArray contents = document->Data();
    const QString path = AskForFile(this, DocFileTypes::Pdf(), fileName);
    if (path.isEmpty())
        return;
    WriteAndOpen(path, contents, QStringLiteral("There was an error trying to save the file. "));
}
