/*
 * Small helpers for the term pages. One builds a label that can be made bold. One turns stored SQL
 * date text into display text, and another reads a field's text back as a date. The last two write
 * one column of a record, or delete a record, by its key through the shared database, marking the
 * document changed afterwards.
 */
#include "ui/pages/terms/PageWidgets.h"

#include "core/base/Alerts.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/document/Database.h"

#include "ui/controls/FittedLabel.h"

namespace PageWidgets {

QLabel* Label(QWidget* page, const QString& name, const QString& text, bool bold) {
    auto* label = new FittedLabel(text, page);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QString DateCellText(const QString& stored) {
    if (stored.isEmpty())
        return {};
    const QDate date = Module_Global::FromSQLDate(stored);
    // Text that does not read as an SQL date is shown unchanged instead of being dropped.
    return date.isValid() ? Module_Global::MediumDate(date) : stored;
}

QDate ReadFieldDate(const QString& text) {
    return Module_Global::ParseShortDate(text);
}

bool WriteRecordField(const QString& table, const QString& key, qint64 id, const QString& field,
                      const Variant& value) {
    try {
        // The table, key and field names are joined into the SQL text; only the value and the id
        // are bound as parameters.
        Module_Database::DB().ExecuteSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + field +
                                             QStringLiteral(" = ? WHERE ") + key + QStringLiteral(" = ?"),
                                         {value, Variant(id)});
    } catch (const DatabaseException& e) {
        Module_ErrorHandling::LogReport(e, QString());
        // On failure the document is not marked changed, and the caller gets false.
        return false;
    }
    Module_Database::SetChanged(true);
    return true;
}

void DeleteRecord(const QString& table, const QString& key, qint64 id) {
    // There is no catch here: a DatabaseException goes to the caller, and SetChanged is then
    // skipped.
    Module_Database::DB().ExecuteSQL(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") +
                                         key + QStringLiteral(" = ?"),
                                     {Variant(id)});
    Module_Database::SetChanged(true);
}

} // namespace PageWidgets
