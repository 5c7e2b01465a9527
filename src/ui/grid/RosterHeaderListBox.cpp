/*
 * A scroll area that draws a small grid of text cells for the headers around the roster grid. Each
 * row keeps its cells' texts, fitted shown texts, tooltips and tags in vectors that are always one
 * column count long. Column widths come from a comma-separated string laid out against the
 * viewport width. Any change of text, width or font refits the affected cells, so painting only
 * draws. The fills read the current term from Roster and add rows inside a RowBatch. Painting
 * visits only the columns and rows the damaged rectangle touches: it runs the background step
 * first, then the lines and the text, which CellTextPaint may take over.
 */
#include "ui/grid/RosterHeaderListBox.h"

#include "core/base/Exceptions.h"
#include "core/model/Roster.h"
#include "core/model/Shift.h"
#include "ui/controls/TextFit.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Colour of the one-pixel bottom and right lines that every real cell gets.
const QColor kLineColour(0xCC, 0xCC, 0xCC);
// Pixels kept clear on each side of a cell's text; FitCell takes twice this from the column width,
// so a 50-pixel column leaves 44 for text.
constexpr int kTextPadding = 3;
// Qt's usual three lines per wheel notch.
constexpr int kWheelLines = 3;
// Once Measure's cache holds this many distinct texts, it is emptied whole before the next text is
// added.
constexpr qsizetype kMaxMeasuredTexts = 8192;

// One shared empty value that the tag getters return by reference for positions outside the rows
// or cells; any_cast on it yields null.
const std::any& NoTag() {
    static const std::any none;
    return none;
}

} // namespace

// mMetrics starts from the widget's font; changeEvent replaces it on a font change, and every
// measured advance depends on it.
RosterHeaderListBox::RosterHeaderListBox(QWidget* parent) : QAbstractScrollArea(parent), mMetrics(font()) {
    setFocusPolicy(Qt::NoFocus);
    // Not auto-filled: paintEvent fills the damaged rectangle white itself before drawing cells.
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    // Starts with one column, so AddRow's text has a first cell to land in and mAlignments and
    // mWidths are sized from the start.
    SetColumnCount(1);
}

// ---- Fills

void RosterHeaderListBox::InitializeRegistrars() {
    PopulateRegistrars();
}

void RosterHeaderListBox::InitializeHeader() {
    PopulateHeader();
}

// The argument is ignored; the shifts come from Roster::CurrentTermShifts inside the fill.
void RosterHeaderListBox::InitializeHeaderFields(const VariantArray&) {
    PopulateHeaderFields();
}

void RosterHeaderListBox::ResizeToFit() {
    // Worked example: 10 rows of 18 pixels give a height of 182.
    resize(width(), RowCount() * RowHeight() + 2);
}

// Gives every column the same fixed default width, e.g. count 3 gives "50,50,50", so no column is
// left to share the leftover width.
void RosterHeaderListBox::LayOutRegistrarColumns(int count) {
    QStringList widths;
    for (int j = 0; j < count; ++j) {
        SetColumnAlignmentAt(j, Qt::AlignHCenter);
        widths.append(QString::number(kDefaultColumnWidth));
    }
    SetColumnWidths(widths.join(QLatin1Char(',')));
}

// Builds three rows with one column per registrar: last name (with "*" and a tooltip when Notes is
// non-empty), first name, then level.
void RosterHeaderListBox::PopulateRegistrars() {
    const VariantArray participants = Roster::CurrentTermRegistrars();
    const int count = static_cast<int>(participants.Count());
    SetColumnCount(count);
    RemoveAllRows();
    // Suppresses the scroll-range update each AddRow would make; the batch sets them once when it
    // is destroyed at the end of the function.
    const RowBatch batch(*this);
    for (int i = 0; i < 3; ++i)
        AddRow();
    // Widths are set after the rows exist, so LayOutColumns refits every new cell; each
    // SetCellValueAt below then fits its text against these widths.
    LayOutRegistrarColumns(count);
    for (int j = 0; j < count; ++j) {
        const Dictionary participant = participants.At(j).DictionaryValue();
        QString mark;
        const QString notes = participant.Value(QStringLiteral("Notes")).StringValue();
        if (!notes.isEmpty()) {
            SetCellTooltipAt(0, j, notes);
            mark = QStringLiteral("*");
        }
        const qint64 level = participant.Value(QStringLiteral("Level")).IntegerValue();
        SetCellValueAt(0, j, participant.Value(QStringLiteral("LastName")).StringValue() + mark);
        SetCellValueAt(1, j, participant.Value(QStringLiteral("FirstName")).StringValue());
        // Level 5 prints as "PF"; every other level prints as its number.
        SetCellValueAt(2, j, level == 5 ? QStringLiteral("PF") : QString::number(level));
    }
    ResizeToFit();
}

// One empty row per shift of the term, tagged with a Roster::Shift built from its Shift_ID, under
// one column per registrar; no cell text is written here.
void RosterHeaderListBox::PopulateHeader() {
    const int count = static_cast<int>(Roster::CurrentTermRegistrars().Count());
    SetColumnCount(count);
    RemoveAllRows();
    const RowBatch batch(*this);
    for (const Variant& shift : Roster::CurrentTermShifts()) {
        AddRow();
        const qint64 id = shift.DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue();
        SetRowTagAt(LastAddedRowIndex(), Roster::Shift(id));
    }
    LayOutRegistrarColumns(count);
    ResizeToFit();
}

// Keeps the current column count, right-aligns column 0, and adds one row per shift with its Name
// in the first cell and the shift as the row tag.
void RosterHeaderListBox::PopulateHeaderFields() {
    SetColumnAlignmentAt(0, Qt::AlignRight);
    RemoveAllRows();
    const RowBatch batch(*this);
    for (const Variant& shift : Roster::CurrentTermShifts()) {
        const Dictionary data = shift.DictionaryValue();
        AddRow(data.Value(QStringLiteral("Name")).StringValue());
        SetRowTagAt(LastAddedRowIndex(),
                    Roster::Shift(data.Value(QStringLiteral("Shift_ID")).IntegerValue()));
    }
    ResizeToFit();
}

// ---- Rows, columns and cells

void RosterHeaderListBox::SetColumnCount(int count) {
    // Negative counts become 0. New columns start left-aligned, and existing ones keep their
    // alignment.
    mColumnCount = std::max(0, count);
    mAlignments.resize(static_cast<std::size_t>(mColumnCount), Qt::AlignLeft);
    // Each existing row's cells grow with empty values or lose their trailing columns, before the
    // layout refits them.
    for (Row& row : mRows)
        ResizeCells(row);
    LayOutColumns();
}

// Keeps the four per-cell vectors exactly mColumnCount long; IsCell bounds every indexed access on
// this invariant.
void RosterHeaderListBox::ResizeCells(Row& row) const {
    const auto count = static_cast<std::size_t>(mColumnCount);
    row.texts.resize(count);
    row.shown.resize(count);
    row.tooltips.resize(count);
    row.cellTags.resize(count);
}

void RosterHeaderListBox::SetColumnWidths(const QString& widths) {
    mColumnWidths = widths;
    LayOutColumns();
}

int RosterHeaderListBox::ColumnWidthAt(int column) const {
    // Outside the laid-out columns, the width is 0.
    if (column < 0 || column >= static_cast<int>(mWidths.size()))
        return 0;
    return mWidths[static_cast<std::size_t>(column)];
}

Qt::Alignment RosterHeaderListBox::ColumnAlignmentAt(int column) const {
    if (column < 0 || column >= static_cast<int>(mAlignments.size()))
        return Qt::AlignLeft;
    return mAlignments[static_cast<std::size_t>(column)];
}

void RosterHeaderListBox::SetColumnAlignmentAt(int column, Qt::Alignment alignment) {
    if (column < 0 || column >= mColumnCount)
        return;
    mAlignments[static_cast<std::size_t>(column)] = alignment;
    viewport()->update();
}

void RosterHeaderListBox::AddRow(const QString& text) {
    Row row;
    ResizeCells(row);
    // With zero columns, the text is dropped and the row has no cells.
    if (mColumnCount > 0)
        row.texts[0] = text;
    mRows.push_back(std::move(row));
    // Lets the fills tag the row they have just added.
    mLastAddedRow = RowCount() - 1;
    if (mColumnCount > 0)
        FitCell(mLastAddedRow, 0);
    // Inside a RowBatch the scroll ranges wait for the batch's end; outside one, each added row
    // updates them.
    if (mRowBatches == 0)
        UpdateScrollRanges();
    viewport()->update();
}

void RosterHeaderListBox::RemoveAllRows() {
    // Clears rows and updates the scroll ranges at once, even inside a batch.
    mRows.clear();
    mLastAddedRow = -1;
    UpdateScrollRanges();
    viewport()->update();
}

bool RosterHeaderListBox::IsCell(int row, int column) const {
    return row >= 0 && row < RowCount() && column >= 0 && column < mColumnCount;
}

QString RosterHeaderListBox::CellValueAt(int row, int column) const {
    // Throws on a missing cell, while the tooltip and shown getters return an empty string
    // instead.
    if (!IsCell(row, column))
        throw OutOfBoundsException(QStringLiteral("No cell at row %1, column %2").arg(row).arg(column));
    return mRows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)];
}

void RosterHeaderListBox::SetCellValueAt(int row, int column, const QString& text) {
    if (!IsCell(row, column))
        throw OutOfBoundsException(QStringLiteral("No cell at row %1, column %2").arg(row).arg(column));
    QString& cell = mRows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)];
    // Unchanged text: no refit and no repaint.
    if (cell == text)
        return;
    cell = text;
    FitCell(row, column);
    InvalidateCell(row, column);
}

QString RosterHeaderListBox::CellTooltipAt(int row, int column) const {
    if (!IsCell(row, column))
        return {};
    return mRows[static_cast<std::size_t>(row)].tooltips[static_cast<std::size_t>(column)];
}

QString RosterHeaderListBox::ShownCellValueAt(int row, int column) const {
    if (!IsCell(row, column))
        return {};
    return mRows[static_cast<std::size_t>(row)].shown[static_cast<std::size_t>(column)].text;
}

QString RosterHeaderListBox::ShownTooltipAt(int row, int column) const {
    if (!IsCell(row, column))
        return {};
    const Row& cells = mRows[static_cast<std::size_t>(row)];
    const auto j = static_cast<std::size_t>(column);
    // A text shown whole needs only its own tooltip; an elided one gets a tooltip built by
    // TextFit::ElidedTooltip from the full text and the cell's tooltip.
    if (cells.shown[j].text == cells.texts[j])
        return cells.tooltips[j];
    return TextFit::ElidedTooltip(cells.texts[j], cells.tooltips[j]);
}

// Fitting happens when a text, a width or the font changes, so that painting only draws. Most texts fit and
// many repeat (levels, shift names, the same term loaded again), so each distinct text is measured, and
// elided for a column's room, once per font.
void RosterHeaderListBox::FitCell(int row, int column) {
    Row& cells = mRows[static_cast<std::size_t>(row)];
    const auto j = static_cast<std::size_t>(column);
    Shown& shown = cells.shown[j];
    // Room for the text inside the padding: width 50 gives 44.
    const int room = ColumnWidthAt(column) - 2 * kTextPadding;
    Measured& measured = Measure(cells.texts[j]);
    // Texts that fit are shown whole, with their cached advance for alignment.
    if (measured.advance <= room) {
        shown.text = cells.texts[j];
        shown.advance = measured.advance;
        return;
    }
    // The elided form is cached for one room per text, so the same text fitted into a 44-pixel
    // column and then a 94-pixel one is elided again each time the room changes.
    if (measured.room != room) {
        measured.elided = TextFit::Elide(cells.texts[j], mMetrics, room);
        measured.elidedAdvance = mMetrics.horizontalAdvance(measured.elided);
        measured.room = room;
    }
    shown.text = measured.elided;
    shown.advance = measured.elidedAdvance;
}

RosterHeaderListBox::Measured& RosterHeaderListBox::Measure(const QString& text) {
    // Looks up the text in the cache. FitCell uses the returned reference before it calls Measure
    // again.
    if (const auto known = mMeasured.find(text); known != mMeasured.end())
        return known.value();
    // Bounded: a document's texts are few, but nothing may grow without end.
    if (mMeasured.size() >= kMaxMeasuredTexts)
        mMeasured.clear();
    // A new entry starts with room -1, so FitCell always elides it the first time it does not fit.
    return mMeasured.insert(text, Measured{mMetrics.horizontalAdvance(text), -1, {}, 0}).value();
}

void RosterHeaderListBox::FitCells() {
    // Refits every cell; used after widths or the font change, since either alters what fits.
    for (int row = 0; row < RowCount(); ++row) {
        for (int j = 0; j < mColumnCount; ++j)
            FitCell(row, j);
    }
}

void RosterHeaderListBox::SetCellTooltipAt(int row, int column, const QString& text) {
    if (!IsCell(row, column))
        throw OutOfBoundsException(QStringLiteral("No cell at row %1, column %2").arg(row).arg(column));
    // No repaint is needed, because tooltips are read only when hovering.
    mRows[static_cast<std::size_t>(row)].tooltips[static_cast<std::size_t>(column)] = text;
}

// Outside the rows, returns the shared empty value rather than throwing, so callers can any_cast
// it directly.
const std::any& RosterHeaderListBox::RowTagAt(int row) const {
    if (row < 0 || row >= RowCount())
        return NoTag();
    return mRows[static_cast<std::size_t>(row)].tag;
}

void RosterHeaderListBox::SetRowTagAt(int row, std::any tag) {
    if (row < 0 || row >= RowCount())
        throw OutOfBoundsException(QStringLiteral("No row %1").arg(row));
    mRows[static_cast<std::size_t>(row)].tag = std::move(tag);
}

const std::any& RosterHeaderListBox::CellTagAt(int row, int column) const {
    if (!IsCell(row, column))
        return NoTag();
    return mRows[static_cast<std::size_t>(row)].cellTags[static_cast<std::size_t>(column)];
}

void RosterHeaderListBox::SetCellTagAt(int row, int column, std::any tag) {
    if (!IsCell(row, column))
        throw OutOfBoundsException(QStringLiteral("No cell at row %1, column %2").arg(row).arg(column));
    mRows[static_cast<std::size_t>(row)].cellTags[static_cast<std::size_t>(column)] = std::move(tag);
}

// ---- Geometry

void RosterHeaderListBox::LayOutColumns() {
    // Empty parts are skipped, so "30,,40" reads as "30,40". Parts past the column count are
    // ignored, and a non-number or negative part makes that column share.
    const QStringList parts = mColumnWidths.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int available = viewport()->width();
    mWidths.assign(static_cast<std::size_t>(mColumnCount), -1);
    int fixed = 0;
    int stars = 0;
    for (int j = 0; j < mColumnCount; ++j) {
        const QString part = j < parts.size() ? parts[j].trimmed() : QString();
        bool ok = false;
        const int width = part.toInt(&ok);
        if (ok && width >= 0) {
            mWidths[static_cast<std::size_t>(j)] = width;
            fixed += width;
        } else {
            ++stars;
        }
    }
    // Columns without a width of their own share what the fixed ones leave.
    const int share = stars > 0 ? std::max(0, available - fixed) / stars : 0;
    // Worked example: "30,*" over a 200-pixel viewport gives 30 and 170. An empty string with 3
    // columns gives 66 each, after integer division.
    for (int& width : mWidths) {
        if (width < 0)
            width = share;
    }
    // Each column starts where the previous one ends: widths 30,170 give lefts 0,30.
    mLefts.assign(mWidths.size(), 0);
    int left = 0;
    for (std::size_t j = 0; j < mWidths.size(); ++j) {
        mLefts[j] = left;
        left += mWidths[j];
    }
    // Widths changed, so every cell is refitted before the scroll ranges and the repaint.
    FitCells();
    UpdateScrollRanges();
    viewport()->update();
}

int RosterHeaderListBox::ContentWidth() const {
    int sum = 0;
    for (int width : mWidths)
        sum += width;
    return sum;
}

int RosterHeaderListBox::ColumnLeft(int column) const {
    // Unchecked index; callers pass a column below mColumnCount.
    return mLefts[static_cast<std::size_t>(column)];
}

void RosterHeaderListBox::UpdateScrollRanges() {
    const QSize view = viewport()->size();
    // Scrolls only by what the content exceeds the viewport. The horizontal step is a fifth of the
    // default width (10 pixels); the vertical step is one row.
    horizontalScrollBar()->setRange(0, std::max(0, ContentWidth() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(kDefaultColumnWidth / 5);
    verticalScrollBar()->setRange(0, std::max(0, RowCount() * RowHeight() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(RowHeight());
}

void RosterHeaderListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Star columns depend on the viewport width, so every resize lays out and refits again.
    LayOutColumns();
}

void RosterHeaderListBox::scrollContentsBy(int, int) {
    // Repaints the whole viewport rather than moving pixels; paintEvent offsets everything by the
    // scroll values.
    viewport()->update();
}

void RosterHeaderListBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Cached advances belong to the old font, so the cache is emptied and every cell is
        // refitted.
        mMetrics = QFontMetrics(font());
        mMeasured.clear();
        FitCells();
    }
}

int RosterHeaderListBox::RowFromXY(int, int y) const {
    // Worked example: y 40 with no scroll gives row 2. Points above the top or past the last row
    // give -1.
    const int row = (y + verticalScrollBar()->value()) / RowHeight();
    return y >= 0 && row < RowCount() ? row : -1;
}

int RosterHeaderListBox::ColumnFromXY(int x, int) const {
    // Scans the column spans in content coordinates; x past the last column gives -1.
    const int contentX = x + horizontalScrollBar()->value();
    if (x < 0)
        return -1;
    for (int j = 0; j < mColumnCount; ++j) {
        if (contentX >= ColumnLeft(j) && contentX < ColumnLeft(j) + ColumnWidthAt(j))
            return j;
    }
    return -1;
}

void RosterHeaderListBox::InvalidateCell(int row, int column) {
    if (!IsCell(row, column))
        return;
    // The cell's rectangle shifted into viewport coordinates by the scroll values.
    viewport()->update(QRect(ColumnLeft(column) - horizontalScrollBar()->value(),
                             row * RowHeight() - verticalScrollBar()->value(), ColumnWidthAt(column),
                             RowHeight()));
}

// ---- Painting

bool RosterHeaderListBox::RaiseCellBackgroundPaint(QPainter& g, const QSize& cell, int row, int column) {
    // Returns false when no owner hook is set.
    return CellBackgroundPaint ? CellBackgroundPaint(g, cell, row, column) : false;
}

bool RosterHeaderListBox::Event_CellBackgroundPaint(QPainter& g, const QSize& cell, int row, int column) {
    // The base step only raises the owner's hook; subclasses override to paint first.
    return RaiseCellBackgroundPaint(g, cell, row, column);
}

void RosterHeaderListBox::PaintCell(QPainter& painter, int row, int column, const QRect& rect) {
    const QSize cell = rect.size();
    painter.save();
    painter.translate(rect.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), cell));
    Event_CellBackgroundPaint(painter, cell, row, column);
    // The background step above runs even for rows below the last; lines and text are drawn only
    // for real cells.
    if (row >= 0 && row < RowCount() && column < mColumnCount) {
        const int w = cell.width();
        const int h = cell.height();
        // One-pixel lines as fills: the same pixels as pen lines, without the line drawing's cost.
        painter.fillRect(QRect(0, h - 1, w, 1), kLineColour);
        painter.fillRect(QRect(w - 1, 0, 1, h), kLineColour);

        const Shown& shown = mRows[static_cast<std::size_t>(row)].shown[static_cast<std::size_t>(column)];
        const QFontMetrics metrics = painter.fontMetrics();
        const Qt::Alignment alignment = ColumnAlignmentAt(column);
        // Left: padding from the left edge. Right: the text ends at the padding. Centred: 50 wide
        // with a 20-pixel text gives x 15.
        int x = kTextPadding;
        if (alignment & Qt::AlignRight)
            x = w - kTextPadding - shown.advance;
        else if (alignment & Qt::AlignHCenter)
            x = (w - shown.advance) / 2;
        // Baseline that centres the glyph box: height 18, ascent 11, descent 3 give y 13.
        const int y = (h + metrics.ascent() - metrics.descent()) / 2;
        // A CellTextPaint returning true replaces the default black text.
        if (!(CellTextPaint && CellTextPaint(painter, cell, row, column, x, y))) {
            painter.setPen(Qt::black);
            painter.drawText(x, y, shown.text);
        }
    }
    painter.restore();
}

void RosterHeaderListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    painter.setFont(font());
    const int scrollX = horizontalScrollBar()->value();
    const int scrollY = verticalScrollBar()->value();
    const QRect area = event->rect();
    // lastRow may pass the last row; such rows get only the background step.
    const int firstRow = std::max(0, (area.top() + scrollY) / RowHeight());
    const int lastRow = (area.bottom() + scrollY) / RowHeight();
    for (int j = 0; j < mColumnCount; ++j) {
        const int left = ColumnLeft(j) - scrollX;
        // Columns outside the damaged rectangle, or of zero width, are skipped whole.
        if (left > area.right() || left + ColumnWidthAt(j) <= area.left() || ColumnWidthAt(j) <= 0)
            continue;
        for (int row = firstRow; row <= lastRow; ++row)
            PaintCell(painter, row, j,
                      QRect(left, row * RowHeight() - scrollY, ColumnWidthAt(j), RowHeight()));
    }
}

bool RosterHeaderListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = RowFromXY(help->pos().x(), help->pos().y());
        const int column = ColumnFromXY(help->pos().x(), help->pos().y());
        // A point outside the cells gives -1, which ShownTooltipAt turns into an empty tip.
        const QString tip = ShownTooltipAt(row, column);
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport());
        }
        // Handled here in both cases, so the base class never shows its own tooltip.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void RosterHeaderListBox::wheelEvent(QWheelEvent* event) {
    // Pixel deltas are negated so positive means towards the end.
    int deltaX = -event->pixelDelta().x();
    int deltaY = -event->pixelDelta().y();
    if (event->pixelDelta().isNull()) {
        // Without pixel deltas, 120 angle units make a notch: 3 lines × 18 pixels = 54 pixels per
        // notch.
        deltaX = -event->angleDelta().x() * kWheelLines * RowHeight() / 120;
        deltaY = -event->angleDelta().y() * kWheelLines * RowHeight() / 120;
    }
    const QPoint at = event->position().toPoint();
    // A MouseWheel hook returning true consumes the wheel, and the box does not scroll.
    if (MouseWheel && MouseWheel(at.x(), at.y(), deltaX, deltaY)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
