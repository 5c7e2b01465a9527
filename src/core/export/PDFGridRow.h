// One row of a ruled table on a PDF page: cells side by side, each with its own width, colours, font and
// alignment. A text too wide for its cell is drawn smaller, down to 60 % of the cell's font size, then
// elided at its end; whatever still does not fit is cut at the cell's edges.
#pragma once

#include "core/base/Variant.h"

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

class PDFGraphics;

namespace Module_PDFCreation {

struct GridRowSettings {
    bool DrawBorder = false;
    double RowHeight = 0;
    QColor BorderColor = QColor(0xCC, 0xCC, 0xCC);
    // How far below the row's top edge each cell's fill begins (the fill keeps the full row height).
    double BorderWidth = 0.5;
    // Only together with DrawBorder.
    bool DrawBottomBorder = false;
};

struct GridCellSettings {
    // A sum of money: CellValue is a number, shown in whole units with a "$" or "-$" at the cell's left.
    bool CurrencyType = false;
    Variant CellValue;
    int FontSize = 0;
    // The graphics' font name at the start of the row when not given; money cells use courier.
    std::optional<QString> FontName;
    double Width = 0;
    QColor TextColor = Qt::black;
    // "left", "right" or "center" in any case; any other value draws no text.
    QString TextAlignment = QStringLiteral("left");
    bool TextBold = false;
    bool TextItalic = false;
    QColor BackgroundColor = Qt::white;
};

// Draws the row with its top-left corner at (x, y) and moves y down by the row height; x stays. The
// graphics keeps the text settings of the last cell, except for its font name, which is put back.
void AddGridRow(PDFGraphics& g, double& x, double& y, const GridRowSettings& row,
                const std::vector<GridCellSettings>& cells);

// The figures of a money cell: whole units grouped in thousands, without sign; empty for zero.
QString MoneyFigures(double value);

} // namespace Module_PDFCreation
