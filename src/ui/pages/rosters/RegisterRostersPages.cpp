// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"
#include "ui/pages/rosters/cc_Rosters.h"

void RegisterRostersPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Rosters, [] { return new cc_Rosters; });
}
