// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"

void RegisterRostersPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Rosters, [] {
        return PageRegistry::Placeholder(Module_Navigation::Layouts::Rosters, QStringLiteral("Rosters"));
    });
}
