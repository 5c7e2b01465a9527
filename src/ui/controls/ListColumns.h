// Headings and column widths of a list given as design texts: headings separated by tabs, widths as
// "90,*,60": a number is a fixed width in points, "*" an equal share of the width the numbers leave.
#pragma once

#include <QString>

class QTableWidget;

namespace ListColumns {

// Sets the column count to the number of headings.
void SetHeadings(QTableWidget* list, const QString& tabSeparatedHeadings);
// Columns beyond the text keep their width; the user cannot resize any column.
void SetWidths(QTableWidget* list, const QString& widths);

} // namespace ListColumns
