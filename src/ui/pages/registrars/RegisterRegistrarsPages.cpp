// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"

void RegisterRegistrarsPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Registrars, [] {
        return PageRegistry::Placeholder(Module_Navigation::Layouts::Registrars,
                                         QStringLiteral("Registrars"));
    });
}
