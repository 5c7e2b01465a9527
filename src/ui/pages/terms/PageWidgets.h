// Small builders shared by the pages of this folder: labels, date texts as the record lists show them.
#pragma once

#include <QDate>
#include <QString>

class Variant;

class QLabel;
class QWidget;

namespace PageWidgets {

QLabel* Label(QWidget* page, const QString& name, const QString& text, bool bold = false);
// The list and field text of a stored date: the locale's medium date for SQL date text, nothing for an
// empty text, and the stored text itself for anything else, so that it is seen rather than lost.
QString DateCellText(const QString& stored);
// The date of a field's text when it was not just picked; an invalid date when it does not read back.
QDate ReadFieldDate(const QString& text);

// One column of one record written at once, as every editor of these pages does. False when the document
// refused it; the error goes to the logging hook and nothing is marked changed.
bool WriteRecordField(const QString& table, const QString& key, qint64 id, const QString& field,
                      const Variant& value);
// Deletes the record and marks the document changed.
void DeleteRecord(const QString& table, const QString& key, qint64 id);

} // namespace PageWidgets
