// The whole term roster as one table on one PDF page: a centred title, the registrar header rows, the
// shift statistics rows and one row per day, then the "Printed on" line. Rows grow lower and cells
// narrower until the table fits the page.
#pragma once

#include "core/base/Variant.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class PDFGraphics;

namespace Module_PDFCreation {

// One table row: the label at its left and one cell text per registrar.
struct RosterTableRow {
    QString label;
    QStringList cells;
};
using RosterTableSection = std::vector<RosterTableRow>;

// A registrar header row as printed: every "*" (the mark of a registrar with notes) taken out of the cells.
RosterTableRow RegistrarRow(const QString& label, QStringList cells);

struct TermRosterLayout {
    double tableTop = 0;
    double rowHeight = 0;
    double labelWidth = 0;
    double cellWidth = 0;
};

// Where the table goes: below the title (two lines of its height under the top margin), every row the same
// height (at most 12, lower when the rows would pass the bottom margin), the label column 5 wider than the
// widest label (at least 40), and the data width shared by the last row's cells (at least 10 shares).
TermRosterLayout LayoutTermRoster(double pageWidth, double pageHeight, double titleTextHeight,
                                  double widestLabel, qsizetype rowCount, qsizetype lastRowCellCount);

// The style of every cell of a row of section 0 (registrars), 1 (statistics) or 2 (days): bold, and the
// background (none: white). A day row's label is read as a medium date; a holiday beats a weekend, and a
// label that is no date gets no colour.
struct RosterRowStyle {
    bool bold = false;
    std::optional<QColor> background;
};
RosterRowStyle RosterRowStyleFor(int section, const QString& label, const Dictionary& publicHolidays);

// Draws the table and the date stamp. The public holidays are keyed by SQL date text.
void TermRoster(PDFGraphics& g, const QString& title, const RosterTableSection& registrarRows,
                const RosterTableSection& statisticsRows, const RosterTableSection& dayRows,
                const Dictionary& publicHolidays);

} // namespace Module_PDFCreation
