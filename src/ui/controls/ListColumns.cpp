/*
 * Applies design texts to a table's header. Call SetHeadings before SetWidths, because SetWidths
 * only walks the columns that exist when it runs.
 */
#include "ui/controls/ListColumns.h"

#include <QHeaderView>
#include <QTableWidget>

namespace ListColumns {

void SetHeadings(QTableWidget* list, const QString& tabSeparatedHeadings) {
    // An empty text still splits into one empty heading, which gives one column.
    const QStringList headings = tabSeparatedHeadings.split(QLatin1Char('\t'));
    list->setColumnCount(static_cast<int>(headings.size()));
    list->setHorizontalHeaderLabels(headings);
}

void SetWidths(QTableWidget* list, const QString& widths) {
    QHeaderView* header = list->horizontalHeader();
    // With stretch-last off and the minimum section size at 0, narrow or zero widths take effect
    // as given.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    // For example, "90,*,60" on four columns fixes column 0 at 90, stretches column 1 and fixes
    // column 2 at 60; column 3 gets an empty entry.
    const QStringList entries = widths.split(QLatin1Char(','));
    for (int column = 0; column < list->columnCount(); ++column) {
        const QString entry = entries.value(column).trimmed();
        if (entry == QLatin1String("*")) {
            // Stretching columns share what the fixed ones leave, also after the list is resized.
            header->setSectionResizeMode(column, QHeaderView::Stretch);
            continue;
        }
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        bool ok = false;
        const int width = entry.toInt(&ok);
        // A missing or non-numeric entry still fixes the column, but the column keeps its present
        // width.
        if (ok)
            header->resizeSection(column, width);
    }
}

} // namespace ListColumns
