/*
 * Ties a marker's lifetime to what one roster cell shows. Each constructor stores the position and
 * asks the list box to repaint the cell; the tooltip constructor also sets the cell's tooltip. The
 * destructor clears the tooltip and repaints again.
 */
#include "ui/grid/CellMarker.h"

#include "ui/grid/RosterListBox.h"

#include <QLoggingCategory>

// Trace lines of the grid; off unless the category is enabled, so that hovering stays cheap.
Q_LOGGING_CATEGORY(lcRosterGrid, "plenmoor.grid", QtWarningMsg)

namespace Roster {

CellMarker::CellMarker(RosterListBox* listBox, qint64 row, qint64 column, const QString& tooltip)
    : Row(row), Column(column), Type(MarkerTypes::Tooltip), Tooltip(tooltip), ParentListBox(listBox) {
    ParentListBox->SetCellTooltipAt(Row, Column, Tooltip);
    ParentListBox->InvalidateCell(Row, Column);
}

CellMarker::CellMarker(RosterListBox* listBox, qint64 row, qint64 column, MarkerTypes type,
                       const QColor& colour)
    : Row(row), Column(column), Type(type), HighlightColor(colour), ParentListBox(listBox) {
    ParentListBox->InvalidateCell(Row, Column);
}

CellMarker::~CellMarker() {
    qCDebug(lcRosterGrid, "Roster.CellMarker.Destructor r%lld c%lld", static_cast<long long>(Row),
            static_cast<long long>(Column));
    // The list box is used here without a check, so it must outlive every marker made on it.
    ParentListBox->SetCellTooltipAt(Row, Column, QString());
    ParentListBox->InvalidateCell(Row, Column);
}

} // namespace Roster
