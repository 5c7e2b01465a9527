// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"
#include "ui/pages/registrars/cc_Registrars.h"

void RegisterRegistrarsPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Registrars, [] { return new cc_Registrars; });
}
