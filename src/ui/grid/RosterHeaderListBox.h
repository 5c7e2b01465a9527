// RosterHeaderListBox: the list boxes that frame the roster grid (registrar header, shift rows, shift names,
// dates). Every cell gets the grid's light grey bottom and right lines and black text over whatever the
// subclass or the owner paints as its background; the fills build the boxes from the loaded term.
#pragma once

#include "core/base/Variant.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <vector>

class RosterHeaderListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The grid's own row height, so that a header row and a grid row line up.
    static constexpr int kRowHeight = 18;
    static constexpr int kDefaultColumnWidth = 50;

    explicit RosterHeaderListBox(QWidget* parent = nullptr);

    // ---- Owner hooks. g is moved to the cell's top-left corner and clipped to the cell.
    // Raised first for every cell painted, also for rows below the last one; the result is ignored.
    std::function<bool(QPainter& g, const QSize& cell, int row, int column)> CellBackgroundPaint;
    // True: the owner drew the text and the box draws none. (x, y) is where the box would draw it.
    std::function<bool(QPainter& g, const QSize& cell, int row, int column, int x, int y)> CellTextPaint;
    // Deltas in pixels (positive: towards the end). True: the box does not scroll itself.
    std::function<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;

    // ---- Fills from the loaded term. Each removes every row first and ends with ResizeToFit.
    virtual void InitializeRegistrars();
    virtual void InitializeHeader();
    // The shifts come from the loaded term; the argument is not read.
    virtual void InitializeHeaderFields(const VariantArray& shifts);
    // Height = rows × row height + 2.
    virtual void ResizeToFit();

    // ---- List services (rows and columns count from 0).
    int RowCount() const { return static_cast<int>(mRows.size()); }
    int ColumnCount() const { return mColumnCount; }
    int LastRowIndex() const { return RowCount() - 1; }
    int LastColumnIndex() const { return mColumnCount - 1; }
    int LastAddedRowIndex() const { return mLastAddedRow; }
    int RowHeight() const { return kRowHeight; }
    void SetColumnCount(int count);
    // One width per column joined by ","; "*" takes what the others leave; empty shares the width.
    QString ColumnWidths() const { return mColumnWidths; }
    void SetColumnWidths(const QString& widths);
    // The column's width as laid out now.
    int ColumnWidthAt(int column) const;
    Qt::Alignment ColumnAlignmentAt(int column) const;
    void SetColumnAlignmentAt(int column, Qt::Alignment alignment);

    // Adds a row whose first cell holds the text.
    void AddRow(const QString& text = {});
    void RemoveAllRows();
    QString CellValueAt(int row, int column) const;
    void SetCellValueAt(int row, int column, const QString& text);
    QString CellTooltipAt(int row, int column) const;
    // What the cell shows: its text, elided at its end when wider than the column.
    QString ShownCellValueAt(int row, int column) const;
    // What hovering the cell shows: the cell tooltip; for an elided text the whole text first.
    QString ShownTooltipAt(int row, int column) const;
    void SetCellTooltipAt(int row, int column, const QString& text);
    const std::any& RowTagAt(int row) const;
    void SetRowTagAt(int row, std::any tag);
    const std::any& CellTagAt(int row, int column) const;
    void SetCellTagAt(int row, int column, std::any tag);

    void InvalidateCell(int row, int column);
    // The row and column under a point of the viewport; -1 where there is none.
    int RowFromXY(int x, int y) const;
    int ColumnFromXY(int x, int y) const;

protected:
    // Rows added while one lives leave the scroll bars alone; they are set once, when the last one ends.
    struct RowBatch {
        explicit RowBatch(RosterHeaderListBox& list) : list(list) { ++list.mRowBatches; }
        ~RowBatch() {
            if (--list.mRowBatches == 0)
                list.UpdateScrollRanges();
        }
        RowBatch(const RowBatch&) = delete;
        RowBatch& operator=(const RowBatch&) = delete;
        RosterHeaderListBox& list;
    };

    // The class's cell background step; a subclass paints its own and then raises its owner's hook.
    virtual bool Event_CellBackgroundPaint(QPainter& g, const QSize& cell, int row, int column);
    bool RaiseCellBackgroundPaint(QPainter& g, const QSize& cell, int row, int column);

    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    // A cell's text as painted, fitted when the text, the column width or the font changes.
    struct Shown {
        QString text;
        int advance = 0;
    };
    struct Row {
        std::vector<QString> texts;
        std::vector<Shown> shown;
        std::vector<QString> tooltips;
        std::vector<std::any> cellTags;
        std::any tag;
    };

    void PopulateRegistrars();
    void PopulateHeader();
    void PopulateHeaderFields();
    // Centred registrar columns of the default width.
    void LayOutRegistrarColumns(int count);
    void LayOutColumns();
    void UpdateScrollRanges();
    int ContentWidth() const;
    int ColumnLeft(int column) const;
    bool IsCell(int row, int column) const;
    void PaintCell(QPainter& painter, int row, int column, const QRect& rect);
    void FitCell(int row, int column);
    void FitCells();
    // A text's width in the list's font and its last elided form, kept per distinct text until the font
    // changes.
    struct Measured {
        int advance = 0;
        int room = -1;
        QString elided;
        int elidedAdvance = 0;
    };
    Measured& Measure(const QString& text);
    void ResizeCells(Row& row) const;

    int mRowBatches = 0;
    std::vector<Row> mRows;
    int mColumnCount = 1;
    QString mColumnWidths;
    std::vector<Qt::Alignment> mAlignments;
    // Laid out from mColumnWidths for the current viewport width.
    std::vector<int> mWidths;
    std::vector<int> mLefts;
    int mLastAddedRow = -1;
    QFontMetrics mMetrics;
    QHash<QString, Measured> mMeasured;
};
