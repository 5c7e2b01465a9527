/*
 * Gives each of the seven Layouts values an object name and a page widget; every page is still a
 * placeholder, a plain widget holding one centred, enlarged grey caption. CreatePage and
 * PageClassName both switch on the value and fall back to the Registrars page for a value outside
 * the enum, so a page's object name always matches PageClassName of the value it was built for.
 * Each call builds a new parentless widget that the caller owns.
 */
#include "shell/Navigation.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace Module_Navigation {

namespace {

// Stands in for a page whose own class is not part of the program yet.
QWidget* PlaceholderPage(Layouts layout, const QString& caption) {
    // No parent: the caller owns the page, and the layout and label are its children, so deleting
    // the page frees them.
    auto* page = new QWidget;
    auto* layoutBox = new QVBoxLayout(page);
    auto* label = new QLabel(caption, page);
    label->setObjectName(QStringLiteral("lbl_Placeholder"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    // Six points above the label's default, e.g. 9 becomes 15.
    font.setPointSize(font.pointSize() + 6);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    layoutBox->addWidget(label);
    page->setObjectName(PageClassName(layout));
    return page;
}

} // namespace

QString PageClassName(Layouts layout) {
    switch (layout) {
    case Layouts::Registrars:
        return QStringLiteral("cc_Registrars");
    case Layouts::Terms:
        return QStringLiteral("cc_Terms");
    case Layouts::PublicHolidays:
        return QStringLiteral("cc_PublicHolidays");
    case Layouts::Shifts:
        return QStringLiteral("cc_Shifts");
    case Layouts::ShiftRules:
        return QStringLiteral("cc_ShiftRules");
    case Layouts::Rosters:
        return QStringLiteral("cc_Rosters");
    case Layouts::Import:
        return QStringLiteral("cc_Import");
    }
    return QStringLiteral("cc_Registrars");
}

QWidget* CreatePage(Layouts layout) {
    switch (layout) {
    case Layouts::Registrars:
        return PlaceholderPage(layout, QStringLiteral("Registrars"));
    case Layouts::Terms:
        return PlaceholderPage(layout, QStringLiteral("Terms"));
    case Layouts::PublicHolidays:
        return PlaceholderPage(layout, QStringLiteral("Public Holidays"));
    case Layouts::Shifts:
        return PlaceholderPage(layout, QStringLiteral("Shifts"));
    case Layouts::ShiftRules:
        return PlaceholderPage(layout, QStringLiteral("Shift Rules"));
    case Layouts::Rosters:
        return PlaceholderPage(layout, QStringLiteral("Rosters"));
    case Layouts::Import:
        return PlaceholderPage(layout, QStringLiteral("Import"));
    }
    // Only the seven values reach here; anything else shows the first page.
    return PlaceholderPage(Layouts::Registrars, QStringLiteral("Registrars"));
}

} // namespace Module_Navigation
