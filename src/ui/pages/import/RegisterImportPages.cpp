// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"

void RegisterImportPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Import, [] {
        return PageRegistry::Placeholder(Module_Navigation::Layouts::Import, QStringLiteral("Import"));
    });
}
