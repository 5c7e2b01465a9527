/*
 * Lays out and draws the term roster as one table on a page. TermRoster draws the bold, centred
 * title and measures every label at the body font size. It then asks LayoutTermRoster for the row
 * height and column widths. Each row of the three sections, in order, is styled by
 * RosterRowStyleFor, built by Cell and handed to AddGridRow, which moves y down. The date stamp
 * follows at the bottom margin.
 */
#include "core/export/PDFRosterTable.h"

#include "core/base/Global.h"
#include "core/export/PDFCreation.h"
#include "core/export/PDFGraphics.h"
#include "core/export/PDFGridRow.h"

#include <algorithm>

namespace Module_PDFCreation {

namespace {

constexpr double kTopMargin = 40;
constexpr double kBottomMargin = 40;
constexpr double kLeftMargin = 25;
constexpr double kTallestRow = 12;
constexpr double kNarrowestLabel = 40;
constexpr double kLabelPadding = 5;
constexpr qsizetype kFewestShares = 10;
constexpr int kTitleFontSize = 12;
constexpr int kBodyFontSize = 7;

QColor Colour(quint32 ttrrggbb) {
    return Module_Global::ColorFromTransparencyARGB(ttrrggbb);
}

// Only the boldness and the background come from the row's style; every other setting keeps the
// grid default, apart from the body font size.
GridCellSettings Cell(const QString& text, double width, const QString& alignment,
                      const RosterRowStyle& style) {
    GridCellSettings cell;
    cell.CellValue = text;
    cell.FontSize = kBodyFontSize;
    cell.Width = width;
    cell.TextAlignment = alignment;
    cell.TextBold = style.bold;
    if (style.background)
        cell.BackgroundColor = *style.background;
    return cell;
}

} // namespace

// The cells are taken by value, so the caller's list keeps its marks.
RosterTableRow RegistrarRow(const QString& label, QStringList cells) {
    for (QString& cell : cells)
        cell.remove(QLatin1Char('*'));
    return {label, cells};
}

TermRosterLayout LayoutTermRoster(double pageWidth, double pageHeight, double titleTextHeight,
                                  double widestLabel, qsizetype rowCount, qsizetype lastRowCellCount) {
    TermRosterLayout layout;
    // Example: a title height of 14 on an 842-high page puts the table at 68; 40 rows would get
    // 734/40 each but are held to 12, while 80 rows get about 9.2.
    layout.tableTop = kTopMargin + 2 * titleTextHeight;
    // With no rows at all there is nothing to share the height among.
    layout.rowHeight =
        rowCount > 0
            ? std::min((pageHeight - (layout.tableTop + kBottomMargin)) / double(rowCount), kTallestRow)
            : kTallestRow;
    layout.labelWidth = std::max(widestLabel + kLabelPadding, kNarrowestLabel);
    // With fewer than ten cells the width is still shared ten ways: a 595-wide page, a 55-wide
    // label column and 8 cells give (595 - 50 - 55) / 10 = 49.
    layout.cellWidth =
        (pageWidth - 2 * kLeftMargin - layout.labelWidth) / double(std::max(lastRowCellCount, kFewestShares));
    return layout;
}

RosterRowStyle RosterRowStyleFor(int section, const QString& label, const Dictionary& publicHolidays) {
    if (section == 0)
        return {true, Colour(0x00DDF3DF)};
    if (section == 1)
        return {false, Colour(0x00EDEDED)};
    const QDate day = Module_Global::ParseMediumDate(label);
    if (!day.isValid())
        return {};
    // The holiday test comes first, so a holiday that falls on a weekend takes the holiday colour.
    if (publicHolidays.HasKey(Module_Global::SQLDate(day)))
        return {false, Colour(0x00FFE119)};
    const int dayOfWeek = Module_Global::DayOfWeek(day);
    if (dayOfWeek == 1 || dayOfWeek == 7)
        return {false, Colour(0x00FFD8B1)};
    return {};
}

void TermRoster(PDFGraphics& g, const QString& title, const RosterTableSection& registrarRows,
                const RosterTableSection& statisticsRows, const RosterTableSection& dayRows,
                const Dictionary& publicHolidays) {
    const RosterTableSection* sections[] = {&registrarRows, &statisticsRows, &dayRows};

    g.SetFontName(QStringLiteral("Helvetica"));
    double x = kLeftMargin;
    double y = kTopMargin;
    g.SetFontSize(kTitleFontSize);
    g.SetBold(true);
    const double titleHeight = g.TextHeight();
    y += titleHeight;
    g.DrawText(title, (g.Width() - g.TextWidth(title)) / 2, y);

    // The labels are measured at the body font size and not bold, before the layout is computed.
    g.SetFontSize(kBodyFontSize);
    g.SetBold(false);
    qsizetype rowCount = 0;
    qsizetype lastRowCells = 0;
    double widestLabel = 0;
    for (const RosterTableSection* section : sections) {
        for (const RosterTableRow& row : *section) {
            ++rowCount;
            widestLabel = std::max(widestLabel, g.TextWidth(row.label));
            // Only the last row's cell count sets the shared cell width.
            lastRowCells = row.cells.size();
        }
    }
    const TermRosterLayout layout =
        LayoutTermRoster(g.Width(), g.Height(), titleHeight, widestLabel, rowCount, lastRowCells);
    // The title's baseline sat one title height below the top margin; the table starts one more
    // title height below that.
    y = layout.tableTop;

    GridRowSettings rowSettings;
    rowSettings.DrawBorder = true;
    rowSettings.RowHeight = layout.rowHeight;
    rowSettings.BorderColor = Colour(0x00CCCCCC);
    rowSettings.BorderWidth = 0.5;
    std::vector<GridCellSettings> cells;
    // Counts down across all sections so that only the final row draws a bottom border.
    qsizetype rowsLeft = rowCount;
    for (int section = 0; section < 3; ++section) {
        for (const RosterTableRow& row : *sections[section]) {
            const RosterRowStyle style = RosterRowStyleFor(section, row.label, publicHolidays);
            cells.clear();
            cells.push_back(Cell(row.label, layout.labelWidth, QStringLiteral("right"), style));
            for (const QString& text : row.cells)
                cells.push_back(Cell(text, layout.cellWidth, QStringLiteral("center"), style));
            // The table's last row closes it, whichever section it belongs to.
            rowSettings.DrawBottomBorder = --rowsLeft == 0;
            AddGridRow(g, x, y, rowSettings, cells);
        }
    }
    CreationDateStamp(g, kBottomMargin);
}

} // namespace Module_PDFCreation
