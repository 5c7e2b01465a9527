// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"

void RegisterShiftsPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Shifts, [] {
        return PageRegistry::Placeholder(Module_Navigation::Layouts::Shifts, QStringLiteral("Shifts"));
    });
    PageRegistry::Add(Module_Navigation::Layouts::ShiftRules, [] {
        return PageRegistry::Placeholder(Module_Navigation::Layouts::ShiftRules,
                                         QStringLiteral("Shift Rules"));
    });
}
