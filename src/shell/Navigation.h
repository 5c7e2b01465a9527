// The pages of the main window and how each is built.
#pragma once

#include <QString>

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

// A new page object for the value, owned by the caller.
QWidget* CreatePage(Layouts layout);

} // namespace Module_Navigation
