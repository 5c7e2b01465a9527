#include "core/export/PDFGridRow.h"

#include "core/export/PDFGraphics.h"

#include <QLocale>
#include <cmath>

namespace Module_PDFCreation {

namespace {

// Left-aligned text starts, and right-aligned text ends, this far inside the cell.
constexpr double kTextInset = 2;
// The money sign ends this far right of the cell's left edge.
constexpr double kSignEnd = 15;

void DrawBorders(PDFGraphics& g, double cx, double y, const GridRowSettings& row, double width, bool last) {
    g.SetLineCap(Qt::SquareCap);
    g.SetDrawingColor(row.BorderColor);
    g.DrawLine(cx, y, cx + width, y);
    g.DrawLine(cx, y, cx, y + row.RowHeight);
    if (last)
        g.DrawLine(cx + width, y, cx + width, y + row.RowHeight);
    if (row.DrawBottomBorder)
        g.DrawLine(cx, y + row.RowHeight, cx + width, y + row.RowHeight);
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
    double cx = x;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const GridCellSettings& cell = cells[i];
        const QString text =
            cell.CurrencyType ? MoneyFigures(cell.CellValue.DoubleValue()) : cell.CellValue.StringValue();
        g.SetDrawingColor(cell.BackgroundColor);
        g.FillRectangle(cx, y + row.BorderWidth, cell.Width, row.RowHeight);
        if (row.DrawBorder)
            DrawBorders(g, cx, y, row, cell.Width, i + 1 == cells.size());
        g.SetFontSize(cell.FontSize);
        g.SetDrawingColor(cell.TextColor);
        g.SetFontName(cell.CurrencyType ? QStringLiteral("courier") : cell.FontName.value_or(fontName));
        g.SetBold(cell.TextBold);
        g.SetItalic(cell.TextItalic);
        if (!text.isEmpty() || cell.CurrencyType)
            DrawCellText(g, cx, y, row.RowHeight, cell, text);
        cx += cell.Width;
    }
    y += row.RowHeight;
    g.SetFontName(fontName);
}

} // namespace Module_PDFCreation
