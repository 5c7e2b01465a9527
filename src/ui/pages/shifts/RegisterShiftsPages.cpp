// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"
#include "ui/pages/shifts/cc_ShiftRules.h"
#include "ui/pages/shifts/cc_Shifts.h"

void RegisterShiftsPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Shifts, [] { return new cc_Shifts; });
    PageRegistry::Add(Module_Navigation::Layouts::ShiftRules, [] { return new cc_ShiftRules; });
}
