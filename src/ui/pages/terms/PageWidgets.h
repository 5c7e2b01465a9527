// Small builders shared by the pages of this folder: labels, date texts as the record lists show them.
#pragma once

#include <QDate>
#include <QString>

class QLabel;
class QWidget;

namespace PageWidgets {

QLabel* Label(QWidget* page, const QString& name, const QString& text, bool bold = false);
// The list and field text of a stored date: the locale's medium date for SQL date text, nothing for an
// empty text, and the stored text itself for anything else, so that it is seen rather than lost.
QString DateCellText(const QString& stored);
// The date of a field's text when it was not just picked; an invalid date when it does not read back.
QDate ReadFieldDate(const QString& text);

} // namespace PageWidgets
