// The pages of the main window and how each is built. Each page folder registers its own factories, so the
// main window creates pages without knowing their classes.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace Module_Navigation {

enum class Layouts : qint64 {
    Registrars = 0,
    Terms = 1,
    PublicHolidays = 2,
    Shifts = 3,
    ShiftRules = 4,
    Rosters = 5,
    Import = 6,
};

// The page's class name, e.g. "cc_Registrars"; it is also the page widget's object name.
QString PageClassName(Layouts layout);

} // namespace Module_Navigation

namespace PageRegistry {

// Makes a new page, owned by the caller.
using Factory = std::function<QWidget*()>;

void Add(Module_Navigation::Layouts layout, Factory factory);

// A new page for the value. Every page folder has registered by then; a value without a page shows a
// placeholder with the page's caption.
QWidget* Create(Module_Navigation::Layouts layout);

// Stands in for a page whose own class is not part of the program yet.
QWidget* Placeholder(Module_Navigation::Layouts layout, const QString& caption);

} // namespace PageRegistry

// One per page folder, defined in that folder.
void RegisterRegistrarsPages();
void RegisterTermsPages();
void RegisterShiftsPages();
void RegisterRostersPages();
void RegisterImportPages();
