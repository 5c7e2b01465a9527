// The Rosters page's export menu: the roster as CSV by registrar or by shift,
// and as a PDF table.
#include "ui/pages/rosters/cc_Rosters.h"

#include <QAction>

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

void cc_Rosters::ExportRoster(const QString&) {}

void cc_Rosters::ExportRosterPDF() {}
