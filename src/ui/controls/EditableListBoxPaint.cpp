// Cell backgrounds of EditableListBox: stripes (also below the last row) and the built-in buttons.
#include "ui/controls/EditableListBox.h"

#include "core/base/Global.h"
#include "core/base/Pictures.h"
#include "ui/controls/MaskedIcon.h"

#include <QHeaderView>
#include <QPainter>
#include <QPolygonF>

namespace {

// Even rows get one colour, odd and negative rows the other; row numbers past the last row
// continue the alternation in the empty area.
QColor Stripe(int row) {
    return row >= 0 && row % 2 == 0 ? QColor(0xF3, 0xF6, 0xFA) : QColor(0xFF, 0xFF, 0xFF);
}

// Button names in the layout are compared without regard to case.
bool Is(const QString& name, const char* kind) {
    return name.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
}

} // namespace

bool EditableListBox::PaintCellBackground(QPainter& g, const QSize& cell, int row, int column,
                                          const QBrush& selection) {
    const QRect all(QPoint(0, 0), cell);
    g.fillRect(all, Stripe(row));
    // An incomplete background gets the list's own selection highlight on top.
    auto post = [&] {
        bool complete = false;
        if (PostCellBackgroundPaint) {
            g.save();
            complete = PostCellBackgroundPaint(g, cell, row, column);
            g.restore();
        }
        if (!complete)
            g.fillRect(all, selection);
        return complete;
    };
    // Rows beyond the last one (the empty area) and columns outside the layout never get buttons,
    // only stripe, hook and selection.
    if (row < 0 || row >= rowCount() || column > BuiltInButtonUbound() || column < 0)
        return post();
    const QString name = mBuiltInButtonArray[column];
    if (name.isEmpty() || Is(name, "invisible"))
        return post();
    const bool hovered = row == mHoverRow && column == mHoverColumn;
    // The popup marker is not complete, and the owner hook is never called for it.
    if (Is(name, "popup")) {
        // The highlight goes under the marker, so that a selected row still shows it.
        g.fillRect(all, selection);
        const qreal w = cell.width();
        g.save();
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x99, 0x99, 0x99));
        g.setRenderHint(QPainter::Antialiasing);
        // A downward triangle 10 pixels wide in the top-right corner, from y 2 to y 10.
        g.drawPolygon(QPolygonF({QPointF(w - 10, 2), QPointF(w, 2), QPointF(w - 5, 10)}));
        g.restore();
        return false;
    }
    // Icon buttons are complete: no hook runs and no selection fill covers them, so they look the
    // same on a selected row.
    if (Is(name, "trash") || Is(name, "remove") || Is(name, "add") || Is(name, "collection")) {
        PaintIconButton(g, cell, name, hovered);
        return true;
    }
    // Any other non-empty name is drawn as a text button with that name as caption.
    PaintTextButton(g, cell, name, hovered);
    return true;
}

void EditableListBox::PaintIconButton(QPainter& g, const QSize& cell, const QString& kind, bool hovered) {
    const bool red = Is(kind, "trash") || Is(kind, "remove");
    // Hovering changes the fill, with one colour for trash and remove and another for add and
    // collection.
    const QColor fill = !hovered ? QColor(0, 0, 0)
                        : red    ? QColor(0xFF, 0x00, 0x00)
                                 : QColor(0x00, 0x00, 0xFF);
    const QImage picture = Is(kind, "trash")    ? Pictures::icontrashcan()
                           : Is(kind, "remove") ? Pictures::iconremove()
                           : Is(kind, "add")    ? Pictures::iconadd()
                                                : Pictures::iconcollection();
    // The icon is a square with 2 pixels free above and below: a 20-pixel cell gives a 16-pixel
    // icon at x (width - 16) / 2, y 2; cells 4 pixels high or less get no icon.
    const int side = cell.height() - 4;
    if (side <= 0)
        return;
    const QImage icon = MaskedIcon::Make(QSize(side, side), devicePixelRatioF(), fill, picture);
    g.drawImage(QPointF((cell.width() - side) / 2.0, 2), icon);
}

void EditableListBox::PaintTextButton(QPainter& g, const QSize& cell, const QString& caption, bool hovered) {
    using Module_Global::GenericButtonColor;
    using E = Module_Global::GenericButtonEnum;
    const E style = hovered ? E::Hover : E::Normal;
    // The frame is inset 3 pixels left and right and 1 above and below; the half-pixel adjustment
    // puts the 1-pixel antialiased pen on pixel centres.
    const QRectF frame(3, 1, cell.width() - 6, cell.height() - 2);
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(GenericButtonColor(E::Border, style), 1));
    g.setBrush(GenericButtonColor(E::Fill, style));
    g.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(10);
    g.setFont(font);
    g.setPen(GenericButtonColor(E::Text, style));
    g.drawText(frame, Qt::AlignCenter, caption);
    g.restore();
}

void EditableListBox::PaintEmptyArea(QPainter& g) {
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int columns = columnCount();
    // right is where the last column ends in viewport coordinates, 0 with no columns.
    const int right = columns > 0 ? columnViewportPosition(columns - 1) + columnWidth(columns - 1) : 0;
    const int rows = rowCount();
    if (right < width) {
        // Starts at the first visible row (rowAt gives -1 when none, hence the max) and stops past
        // the viewport's bottom.
        for (int row = std::max(0, rowAt(0)); row >= 0 && row < rows; ++row) {
            const int top = rowViewportPosition(row);
            if (top > height)
                break;
            g.fillRect(QRect(right, top, width - right, rowHeight(row)), Stripe(row));
        }
    }
    const int step = verticalHeader()->defaultSectionSize();
    // Below the last row, pretend rows of the default height continue the stripes and receive
    // PaintCellBackground with row numbers from rowCount on.
    int top = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    // The step check keeps a zero default height from looping forever.
    for (int row = rows; top < height && step > 0; ++row, top += step) {
        g.fillRect(QRect(0, top, width, step), Stripe(row));
        for (int column = 0; column < columns; ++column) {
            if (isColumnHidden(column))
                continue;
            const QRect cell(columnViewportPosition(column), top, columnWidth(column), step);
            // Columns scrolled fully out of the viewport are skipped.
            if (cell.right() < 0 || cell.left() > width)
                continue;
            g.save();
            g.translate(cell.topLeft());
            g.setClipRect(QRect(QPoint(0, 0), cell.size()));
            // NoBrush: rows that do not exist are never shown as selected.
            PaintCellBackground(g, cell.size(), row, column, Qt::NoBrush);
            g.restore();
        }
    }
}

void EditableListBox::paintEvent(QPaintEvent* event) {
    {
        // The painter lives in its own scope so it ends before the base class paints the viewport,
        // since a device takes one active painter at a time.
        QPainter g(viewport());
        PaintEmptyArea(g);
    }
    QTableWidget::paintEvent(event);
}
