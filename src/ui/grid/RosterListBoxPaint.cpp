// Cell painting: day colour, grid lines, fill and outline markers, text. Reads only what the fill and the
// markers prepared; nothing here looks anything up in the model or the document.
#include "ui/grid/RosterListBox.h"

#include "ui/controls/TextFit.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

using MarkerTypes = Roster::CellMarker::MarkerTypes;

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGridLine(0xCC, 0xCC, 0xCC);
constexpr int kBorderPen = 2;
constexpr int kTextPadding = 1;

enum Edge { Top = 1, Left = 2, Right = 4, Bottom = 8 };

// Translates an outline type into edge bits. Types that are not borders, such as Highlight, give 0
// and draw nothing.
int EdgesOf(MarkerTypes type) {
    switch (type) {
    case MarkerTypes::BorderTopLeft:
        return Left | Top;
    case MarkerTypes::BorderTop:
        return Top;
    case MarkerTypes::BorderTopRight:
        return Right | Top;
    case MarkerTypes::BorderLeft:
        return Left;
    case MarkerTypes::BorderRight:
        return Right;
    case MarkerTypes::BorderBottomLeft:
        return Left | Bottom;
    case MarkerTypes::BorderBottom:
        return Bottom;
    case MarkerTypes::BorderBottomRight:
        return Right | Bottom;
    case MarkerTypes::BorderAll:
        return Top | Left | Right | Bottom;
    case MarkerTypes::BorderOpenBottom:
        return Left | Right | Top;
    case MarkerTypes::BorderOpenRight:
        return Left | Top | Bottom;
    case MarkerTypes::BorderOpenLeft:
        return Right | Top | Bottom;
    case MarkerTypes::BorderOpenTop:
        return Left | Right | Bottom;
    case MarkerTypes::BorderLeftRight:
        return Left | Right;
    case MarkerTypes::BorderTopBottom:
        return Top | Bottom;
    default:
        return 0;
    }
}

// Two-point lines along the cell's inner edges. Each pixel is covered once, so a translucent colour is
// blended once even where two edges meet.
void DrawEdges(QPainter& painter, const QRect& cell, int edges, const QColor& colour) {
    // The top and bottom strips span the full width; the side strips start below the top strip and
    // end above the bottom one. Example: a 20-pixel cell with all four edges gets side strips 16
    // high, starting 2 pixels down.
    const int top = edges & Top ? kBorderPen : 0;
    const int bottom = edges & Bottom ? kBorderPen : 0;
    if (edges & Top)
        painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), kBorderPen), colour);
    if (edges & Bottom)
        painter.fillRect(QRect(cell.left(), cell.bottom() - kBorderPen + 1, cell.width(), kBorderPen),
                         colour);
    const int sideHeight = cell.height() - top - bottom;
    // A cell no taller than its top and bottom strips gets no sides.
    if (sideHeight <= 0)
        return;
    if (edges & Left)
        painter.fillRect(QRect(cell.left(), cell.top() + top, kBorderPen, sideHeight), colour);
    if (edges & Right)
        painter.fillRect(QRect(cell.right() - kBorderPen + 1, cell.top() + top, kBorderPen, sideHeight),
                         colour);
}

} // namespace

void RosterListBox::PaintCell(QPainter& painter, qint64 row, qint64 column, const QRect& rect) {
    // Layers from the bottom up: the row's day colour, the bottom and right grid lines, the fill
    // marker, the outline, any painting done through the signal, and the text last, so nothing
    // covers the text.
    painter.fillRect(rect, mRowColors[static_cast<std::size_t>(row)]);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), kGridLine);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), kGridLine);
    const qint64 key = CellKey(row, column);
    // The fill stops one pixel short on the right and bottom, so the grid lines stay visible.
    if (const auto fill = mHighlightMarkers.find(key); fill != mHighlightMarkers.end())
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1),
                         fill->second->HighlightColor);
    if (const auto border = mBorderMarkers.find(key); border != mBorderMarkers.end())
        DrawEdges(painter, rect, EdgesOf(border->second->Type), border->second->HighlightColor);
    // Connected receivers paint over the markers but under the text.
    if (mPaintSignalConnected)
        emit CellBackgroundPaint(&painter, row, column);
    const QString& text = mCellTexts[static_cast<std::size_t>(CellIndex(row, column))];
    if (!text.isEmpty())
        painter.drawText(rect, Qt::AlignCenter, ShownText(text));
}

const QString& RosterListBox::ShownText(const QString& text) const {
    // Cached by the text alone, so each distinct string is elided once for the current font.
    auto shown = mShownTexts.constFind(text);
    if (shown == mShownTexts.constEnd()) {
        // The right grid line belongs to the cell; the text keeps a pixel clear of either edge.
        const int room = mColumnWidth - 1 - 2 * kTextPadding;
        // Example: a 60-pixel column leaves 60 - 1 - 2 = 57 pixels for the text.
        shown = mShownTexts.insert(text, TextFit::Elide(text, QFontMetrics(font()), room));
    }
    return shown.value();
}

void RosterListBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // The cached elisions depend on the font's metrics, so a font change drops them all.
    if (event->type() == QEvent::FontChange)
        mShownTexts.clear();
}

void RosterListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setPen(QColor(0, 0, 0));
    painter.setFont(font());
    const QRect area = event->rect();
    const int scrollX = horizontalScrollBar()->value();
    const int scrollY = verticalScrollBar()->value();
    // The exposed rectangle is mapped to a cell range through the scroll offsets, with the ends
    // clamped to the grid. Example: with 60-pixel columns scrolled 100 pixels to the right, x from
    // 0 to 119 covers columns (0+100)/60 = 1 to (119+100)/60 = 3.
    const qint64 firstRow = std::max<qint64>(0, (area.top() + scrollY) / kRowHeight);
    const qint64 lastRow = std::min<qint64>(LastRowIndex(), (area.bottom() + scrollY) / kRowHeight);
    const qint64 firstColumn = std::max<qint64>(0, (area.left() + scrollX) / mColumnWidth);
    const qint64 lastColumn = std::min<qint64>(LastColumnIndex(), (area.right() + scrollX) / mColumnWidth);

    // The list's own background beyond the last row and column.
    const int cellsRight = static_cast<int>(mColumnCount) * mColumnWidth - scrollX;
    const int cellsBottom = static_cast<int>(RowCount()) * kRowHeight - scrollY;
    // Only the part of the exposed area past the cells' right or bottom edge is painted white. The
    // two fills may overlap in the corner.
    if (area.right() >= cellsRight)
        painter.fillRect(QRect(QPoint(std::max(area.left(), cellsRight), area.top()), area.bottomRight()),
                         kWhite);
    if (area.bottom() >= cellsBottom)
        painter.fillRect(QRect(QPoint(area.left(), std::max(area.top(), cellsBottom)), area.bottomRight()),
                         kWhite);

    const QRegion& region = event->region();
    for (qint64 row = firstRow; row <= lastRow; ++row) {
        for (qint64 column = firstColumn; column <= lastColumn; ++column) {
            const QRect rect = CellRect(row, column);
            // The region can be smaller than its bounding rectangle, so cells inside the rectangle
            // but outside the region are skipped.
            if (region.intersects(rect))
                PaintCell(painter, row, column, rect);
        }
    }
}
