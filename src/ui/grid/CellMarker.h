// Roster::CellMarker: one mark on one cell of the roster grid (a fill, edge lines or a tooltip). It shows
// itself when made and takes itself off the cell when it ends; the grid's stores own it.
#pragma once

#include <QColor>
#include <QString>

class RosterListBox;

namespace Roster {

class CellMarker {
public:
    enum class MarkerTypes : qint64 {
        Tooltip = 0,
        Highlight = 1,
        BorderTopLeft = 2,
        BorderTop = 3,
        BorderTopRight = 4,
        BorderLeft = 5,
        BorderRight = 6,
        BorderBottomLeft = 7,
        BorderBottom = 8,
        BorderBottomRight = 9,
        BorderAll = 10,
        BorderOpenBottom = 11,
        BorderOpenRight = 12,
        BorderOpenLeft = 13,
        BorderOpenTop = 14,
        BorderLeftRight = 15,
        BorderTopBottom = 16
    };

    // A tooltip marker sets the cell's tooltip to the text.
    CellMarker(RosterListBox* listBox, qint64 row, qint64 column, const QString& tooltip);
    // Any other marker carries a colour.
    CellMarker(RosterListBox* listBox, qint64 row, qint64 column, MarkerTypes type, const QColor& colour);
    // Blanks the cell's tooltip and repaints the cell, whatever the type; nothing for a cell that is gone.
    ~CellMarker();
    CellMarker(const CellMarker&) = delete;
    CellMarker& operator=(const CellMarker&) = delete;

    qint64 Row = -1;
    qint64 Column = -1;
    MarkerTypes Type = MarkerTypes::Tooltip;
    QColor HighlightColor = QColor(0, 0, 0);
    QString Tooltip;

private:
    RosterListBox* ParentListBox;
};

} // namespace Roster
