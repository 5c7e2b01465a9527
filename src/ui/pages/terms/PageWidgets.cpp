#include "ui/pages/terms/PageWidgets.h"

#include "core/base/Global.h"

#include <QLabel>

namespace PageWidgets {

QLabel* Label(QWidget* page, const QString& name, const QString& text, bool bold) {
    auto* label = new QLabel(text, page);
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
    return date.isValid() ? Module_Global::MediumDate(date) : stored;
}

QDate ReadFieldDate(const QString& text) {
    return Module_Global::ParseShortDate(text);
}

} // namespace PageWidgets
