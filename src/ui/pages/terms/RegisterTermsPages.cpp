// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"

void RegisterTermsPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Terms, [] {
        return PageRegistry::Placeholder(Module_Navigation::Layouts::Terms, QStringLiteral("Terms"));
    });
    PageRegistry::Add(Module_Navigation::Layouts::PublicHolidays, [] {
        return PageRegistry::Placeholder(Module_Navigation::Layouts::PublicHolidays,
                                         QStringLiteral("Public Holidays"));
    });
}
