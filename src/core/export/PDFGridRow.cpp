#include "core/export/PDFGridRow.h"

#include "core/export/PDFGraphics.h"

#include <QLineF>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace Module_PDFCreation {

namespace {

// Left-aligned text starts, and right-aligned text ends, this far inside the cell.
constexpr double kTextInset = 2;
// The money sign ends this far right of the cell's left edge.
constexpr double kSignEnd = 15;

// The row's border lines: each cell's left line and the last cell's right line, and the top line (and the
// bottom one when asked) over all cells as one line, which covers what the cells' pieces of it cover.
void AddBorders(std::vector<QLineF>& lines, double x, double y, const GridRowSettings& row,
                const std::vector<GridCellSettings>& cells) {
    double cx = x;
    for (const GridCellSettings& cell : cells) {
        lines.emplace_back(cx, y, cx, y + row.RowHeight);
        cx += cell.Width;
    }
    if (cells.empty())
        return;
    lines.emplace_back(cx, y, cx, y + row.RowHeight);
    lines.emplace_back(x, y, cx, y);
    if (row.DrawBottomBorder)
        lines.emplace_back(x, y + row.RowHeight, cx, y + row.RowHeight);
}

// A text too wide for its cell is drawn smaller, down to this share of the cell's font size, and below that
// elided at its end. The writer draws text in whole points, so the sizes tried are whole points.
constexpr double kSmallestShare = 0.6;

// What a cell draws of its text and money sign, and where, in the cell's text settings and font size.
struct CellInk {
    QString text;
    std::optional<double> textX; // none: the alignment draws no text
    QString sign;                // a money cell's "$" or "-$"
    double signX = 0;
    double baseline = 0;
    double fontSize = 0;
};

// The width a text may take in its cell: left and right alignments keep their inset. None: the alignment
// draws no text.
std::optional<double> Room(const QString& alignment, double width) {
    if (alignment == QLatin1String("left") || alignment == QLatin1String("right"))
        return width - kTextInset;
    if (alignment == QLatin1String("center"))
        return width;
    return std::nullopt;
}

// Sets the largest whole font size, down to the smallest share of the cell's size, at which the text fits;
// at the smallest size a text that still does not fit is elided. A text that fits its room keeps the cell's
// size. A smaller text keeps the inset on both sides, centred too, so that its glyphs stay clear of the
// cell's edges and need no clip of their own.
QString FitText(PDFGraphics& g, int fontSize, double room, double width, const QString& text) {
    if (g.TextWidth(text) <= room)
        return text;
    const double smallerRoom = width - kTextInset;
    const int smallest = int(std::ceil(fontSize * kSmallestShare - 1e-9));
    for (int size = fontSize - 1; size >= smallest; --size) {
        g.SetFontSize(size);
        if (g.TextWidth(text) <= smallerRoom)
            return text;
    }
    return smallest < fontSize ? g.ElidedText(text, smallerRoom) : text;
}

CellInk PlaceCellText(PDFGraphics& g, double cx, double y, double rowHeight, const GridCellSettings& cell,
                      const QString& text) {
    CellInk ink;
    const QString alignment = cell.TextAlignment.toLower();
    const std::optional<double> room = Room(alignment, cell.Width);
    ink.text = room && !cell.CurrencyType ? FitText(g, cell.FontSize, *room, cell.Width, text) : text;
    ink.fontSize = g.FontSize();
    ink.baseline = y + rowHeight / 2 - (g.TextHeight() / 2 - g.FontAscent());
    if (alignment == QLatin1String("left"))
        ink.textX = cx + kTextInset;
    else if (alignment == QLatin1String("right"))
        ink.textX = cx + cell.Width - (g.TextWidth(ink.text) + kTextInset);
    else if (alignment == QLatin1String("center"))
        ink.textX = cx + (cell.Width - g.TextWidth(ink.text)) / 2;
    if (cell.CurrencyType) {
        ink.sign = cell.CellValue.DoubleValue() < 0 ? QStringLiteral("-$") : QStringLiteral("$");
        ink.signX = cx + kSignEnd - g.TextWidth(ink.sign);
    }
    return ink;
}

// The area the cell's glyphs may cover; empty when it draws nothing.
QRectF InkArea(PDFGraphics& g, const CellInk& ink) {
    QRectF area;
    if (ink.textX && !ink.text.isEmpty())
        area = g.TextBounds(ink.text).translated(*ink.textX, ink.baseline);
    if (!ink.sign.isEmpty())
        area |= g.TextBounds(ink.sign).translated(ink.signX, ink.baseline);
    return area;
}

void DrawInk(PDFGraphics& g, const CellInk& ink) {
    if (ink.textX)
        g.DrawText(ink.text, *ink.textX, ink.baseline);
    if (!ink.sign.isEmpty())
        g.DrawText(ink.sign, ink.signX, ink.baseline);
}

void UseTextSettings(PDFGraphics& g, const GridCellSettings& cell, const QString& rowFontName) {
    g.SetFontSize(cell.FontSize);
    g.SetDrawingColor(cell.TextColor);
    g.SetFontName(cell.CurrencyType ? QStringLiteral("courier") : cell.FontName.value_or(rowFontName));
    g.SetBold(cell.TextBold);
    g.SetItalic(cell.TextItalic);
}

// A cell's text, and the cells (first to last) that its glyphs reach.
struct PlacedText {
    CellInk ink;
    std::size_t cell = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    bool inside = true; // no glyph outside its own cell
};

// The row's texts, drawn left to right (readers take their reading order from it). A run of texts of
// which none reaches into another's cell shares one clip, the union of their cells: it cuts each text
// exactly where a clip to its own cell would. A run of texts that all stay inside their cells needs none.
class RowTexts {
public:
    RowTexts(double x, double y, double rowHeight, const std::vector<GridCellSettings>& cells,
             const QString& rowFontName)
        : mY(y), mRowHeight(rowHeight), mCells(cells), mRowFontName(rowFontName), mReached(cells.size()) {
        mLeft.reserve(cells.size() + 1);
        mLeft.push_back(x);
        for (const GridCellSettings& cell : cells)
            mLeft.push_back(mLeft.back() + cell.Width);
    }

    double CellLeft(std::size_t i) const { return mLeft[i]; }

    void Add(PDFGraphics& g, std::size_t i, const CellInk& ink) {
        const QRectF area = InkArea(g, ink);
        PlacedText text{ink, i, i, i, area.isEmpty() || CellRect(i).contains(area)};
        if (!text.inside) {
            for (std::size_t j = 0; j < mCells.size(); ++j) {
                const QRectF cell = CellRect(j);
                if (cell.left() < area.right() && cell.right() > area.left()) {
                    text.first = std::min(text.first, j);
                    text.last = std::max(text.last, j);
                }
            }
        }
        if (!Fits(text))
            DrawRun(g);
        std::fill(mReached.begin() + std::ptrdiff_t(text.first),
                  mReached.begin() + std::ptrdiff_t(text.last) + 1, true);
        mRun.push_back(text);
    }

    // Draws what is left; the graphics then has the text settings of the row's last cell.
    void Finish(PDFGraphics& g) {
        DrawRun(g);
        if (!mCells.empty())
            UseTextSettings(g, mCells.back(), mRowFontName);
    }

private:
    QRectF CellRect(std::size_t i) const {
        return QRectF(QPointF(mLeft[i], mY), QPointF(mLeft[i + 1], mY + mRowHeight)).normalized();
    }

    bool Fits(const PlacedText& text) const {
        if (mReached[text.cell])
            return false;
        return std::none_of(mRun.begin(), mRun.end(), [&text](const PlacedText& member) {
            return member.cell >= text.first && member.cell <= text.last;
        });
    }

    void DrawRun(PDFGraphics& g) {
        const bool clipped =
            std::any_of(mRun.begin(), mRun.end(), [](const PlacedText& t) { return !t.inside; });
        if (clipped) {
            // Neighbouring cells make one rectangle.
            std::vector<QRectF> clip;
            for (std::size_t i = 0; i < mRun.size(); ++i) {
                if (i > 0 && mRun[i].cell == mRun[i - 1].cell + 1)
                    clip.back() |= CellRect(mRun[i].cell);
                else
                    clip.push_back(CellRect(mRun[i].cell));
            }
            g.SaveState();
            g.ClipToRectangles(clip);
        }
        for (const PlacedText& text : mRun) {
            UseTextSettings(g, mCells[text.cell], mRowFontName);
            g.SetFontSize(text.ink.fontSize);
            DrawInk(g, text.ink);
        }
        if (clipped)
            g.RestoreState();
        mRun.clear();
        std::fill(mReached.begin(), mReached.end(), false);
    }

    double mY;
    double mRowHeight;
    const std::vector<GridCellSettings>& mCells;
    QString mRowFontName;
    std::vector<double> mLeft;
    std::vector<PlacedText> mRun;
    std::vector<bool> mReached; // the cells that the run's texts reach
};

// Cells of one colour side by side are filled as one rectangle.
void FillCells(PDFGraphics& g, double x, double y, const GridRowSettings& row,
               const std::vector<GridCellSettings>& cells) {
    double runStart = x;
    double cx = x;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cx += cells[i].Width;
        if (i + 1 == cells.size() || cells[i + 1].BackgroundColor != cells[i].BackgroundColor) {
            g.SetDrawingColor(cells[i].BackgroundColor);
            g.FillRectangle(runStart, y + row.BorderWidth, cx - runStart, row.RowHeight);
            runStart = cx;
        }
    }
}

} // namespace

QString MoneyFigures(double value) {
    const qint64 whole = std::llround(std::fabs(value));
    return whole == 0 ? QString() : QLocale().toString(whole);
}

void AddGridRow(PDFGraphics& g, double& x, double& y, const GridRowSettings& row,
                const std::vector<GridCellSettings>& cells) {
    const QString fontName = g.FontName();
    // Fills first, then the texts, then the lines: no text reaches out of its cell and the lines lie on
    // the cells' edges, so this order paints what cell after cell would, with far fewer state changes.
    FillCells(g, x, y, row, cells);
    RowTexts texts(x, y, row.RowHeight, cells, fontName);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const GridCellSettings& cell = cells[i];
        const QString text =
            cell.CurrencyType ? MoneyFigures(cell.CellValue.DoubleValue()) : cell.CellValue.StringValue();
        UseTextSettings(g, cell, fontName);
        if (!text.isEmpty() || cell.CurrencyType)
            texts.Add(g, i, PlaceCellText(g, texts.CellLeft(i), y, row.RowHeight, cell, text));
    }
    texts.Finish(g);
    // A row's lines go out as one path after its cells: they never overlap a fill, and one stroke per row
    // keeps the page small enough to write quickly.
    if (row.DrawBorder && !cells.empty()) {
        std::vector<QLineF> borders;
        AddBorders(borders, x, y, row, cells);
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
