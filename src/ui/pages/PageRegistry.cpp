/*
 * Maps each navigation layout to the widget of its page. Page folders register factories with Add
 * into one shared hash keyed by the layout's value. Create first makes every folder register,
 * once, then builds the page from its factory, or a grey caption placeholder when none was added,
 * and names the widget after the layout's class name. PageClassName and Caption fall back to
 * Registrars for any value they do not list.
 */
#include "ui/pages/PageRegistry.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace Module_Navigation {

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

} // namespace Module_Navigation

namespace PageRegistry {

namespace {

using Module_Navigation::Layouts;

QHash<qint64, Factory>& Factories() {
    // A function-local static exists before its first use, so Add works whatever order the static
    // initialisers run in.
    static QHash<qint64, Factory> factories;
    return factories;
}

// Page folders live in a static library, so they register from here rather than from static objects
// that the linker would drop.
void RegisterAllOnce() {
    // The lambda runs only on the first call; later calls just read the flag.
    static const bool done = [] {
        RegisterRegistrarsPages();
        RegisterTermsPages();
        RegisterShiftsPages();
        RegisterRostersPages();
        RegisterImportPages();
        return true;
    }();
    (void)done;
}

QString Caption(Layouts layout) {
    switch (layout) {
    case Layouts::Registrars:
        return QStringLiteral("Registrars");
    case Layouts::Terms:
        return QStringLiteral("Terms");
    case Layouts::PublicHolidays:
        return QStringLiteral("Public Holidays");
    case Layouts::Shifts:
        return QStringLiteral("Shifts");
    case Layouts::ShiftRules:
        return QStringLiteral("Shift Rules");
    case Layouts::Rosters:
        return QStringLiteral("Rosters");
    case Layouts::Import:
        return QStringLiteral("Import");
    }
    return QStringLiteral("Registrars");
}

} // namespace

void Add(Layouts layout, Factory factory) {
    // Adding a layout a second time replaces its factory.
    Factories().insert(static_cast<qint64>(layout), std::move(factory));
}

QWidget* Create(Layouts layout) {
    RegisterAllOnce();
    // An absent layout yields an empty Factory, which selects the placeholder.
    const Factory factory = Factories().value(static_cast<qint64>(layout));
    QWidget* page = factory ? factory() : Placeholder(layout, Caption(layout));
    // This name replaces any name the factory gave the page.
    page->setObjectName(Module_Navigation::PageClassName(layout));
    return page;
}

QWidget* Placeholder(Layouts layout, const QString& caption) {
    // The page has no parent, so the caller takes ownership of it.
    auto* page = new QWidget;
    auto* layoutBox = new QVBoxLayout(page);
    auto* label = new QLabel(caption, page);
    label->setObjectName(QStringLiteral("lbl_Placeholder"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    // The caption is set six points larger than the label's default font.
    font.setPointSize(font.pointSize() + 6);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    layoutBox->addWidget(label);
    page->setObjectName(Module_Navigation::PageClassName(layout));
    return page;
}

} // namespace PageRegistry
