// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"
#include "ui/pages/import/cc_Import.h"

void RegisterImportPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Import, [] { return new cc_Import; });
}
