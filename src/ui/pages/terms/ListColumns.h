// Headers and widths of a record list's columns: a width list such as "60,50,*,*,50,20", where "*" takes an
// equal share of what the numbers leave. The widths are kept in step as the list grows with the page.
#pragma once

#include <QString>
#include <QStringList>

class EditableListBox;

namespace ListColumns {

void Setup(EditableListBox* list, const QStringList& headers, const QString& widths);
// The widths of the columns for a list of that inner width.
QList<int> Widths(const QString& widths, int available);

} // namespace ListColumns
