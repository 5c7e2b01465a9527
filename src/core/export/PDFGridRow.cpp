#include "core/export/PDFGridRow.h"

#include "core/export/PDFGraphics.h"

#include <QLineF>
#include <QLocale>
#include <cmath>

namespace Module_PDFCreation {

namespace {

// Left-aligned text starts, and right-aligned text ends, this far inside the cell.
constexpr double kTextInset = 2;
// The money sign ends this far right of the cell's left edge.
constexpr double kSignEnd = 15;

// The cell's border lines: top, left, the right one for the last cell, the bottom one when asked.
void AddBorders(std::vector<QLineF>& lines, double cx, double y, const GridRowSettings& row, double width,
                bool last) {
    lines.emplace_back(cx, y, cx + width, y);
    lines.emplace_back(cx, y, cx, y + row.RowHeight);
    if (last)
        lines.emplace_back(cx + width, y, cx + width, y + row.RowHeight);
    if (row.DrawBottomBorder)
        lines.emplace_back(cx, y + row.RowHeight, cx + width, y + row.RowHeight);
}

void DrawCellText(PDFGraphics& g, double cx, double y, double rowHeight, const GridCellSettings& cell,
                  const QString& text) {
    const double h = g.TextHeight();
    const double a = g.FontAscent();
    g.SaveState();
    g.ClipToRectangle(cx, y, cell.Width, rowHeight);
    const double baseline = y + rowHeight / 2 - (h / 2 - a);
    const QString alignment = cell.TextAlignment.toLower();
    if (alignment == QLatin1String("left"))
        g.DrawText(text, cx + kTextInset, baseline);
    else if (alignment == QLatin1String("right"))
        g.DrawText(text, cx + cell.Width - (g.TextWidth(text) + kTextInset), baseline);
    else if (alignment == QLatin1String("center"))
        g.DrawText(text, cx + (cell.Width - g.TextWidth(text)) / 2, baseline);
    if (cell.CurrencyType) {
        const QString sign = cell.CellValue.DoubleValue() < 0 ? QStringLiteral("-$") : QStringLiteral("$");
        g.DrawText(sign, cx + kSignEnd - g.TextWidth(sign), baseline);
    }
    g.RestoreState();
}

} // namespace

QString MoneyFigures(double value) {
    const qint64 whole = std::llround(std::fabs(value));
    return whole == 0 ? QString() : QLocale().toString(whole);
}

void AddGridRow(PDFGraphics& g, double& x, double& y, const GridRowSettings& row,
                const std::vector<GridCellSettings>& cells) {
    const QString fontName = g.FontName();
    // A row's lines go out as one path after its cells: they never overlap a fill, and one stroke per row
    // keeps the page small enough to write quickly.
    std::vector<QLineF> borders;
    double cx = x;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const GridCellSettings& cell = cells[i];
        const QString text =
            cell.CurrencyType ? MoneyFigures(cell.CellValue.DoubleValue()) : cell.CellValue.StringValue();
        g.SetDrawingColor(cell.BackgroundColor);
        g.FillRectangle(cx, y + row.BorderWidth, cell.Width, row.RowHeight);
        if (row.DrawBorder)
            AddBorders(borders, cx, y, row, cell.Width, i + 1 == cells.size());
        g.SetFontSize(cell.FontSize);
        g.SetDrawingColor(cell.TextColor);
        g.SetFontName(cell.CurrencyType ? QStringLiteral("courier") : cell.FontName.value_or(fontName));
        g.SetBold(cell.TextBold);
        g.SetItalic(cell.TextItalic);
        if (!text.isEmpty() || cell.CurrencyType)
            DrawCellText(g, cx, y, row.RowHeight, cell, text);
        cx += cell.Width;
    }
    if (!borders.empty()) {
        const QColor textColor = g.DrawingColor();
        g.SetLineCap(Qt::SquareCap);
        g.SetDrawingColor(row.BorderColor);
        g.DrawLines(borders);
        g.SetDrawingColor(textColor);
    }
    y += row.RowHeight;
    g.SetFontName(fontName);
}

} // namespace Module_PDFCreation
