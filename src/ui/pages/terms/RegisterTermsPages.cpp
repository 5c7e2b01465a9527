// Registers the pages of this folder with the main window's navigation.
#include "ui/pages/PageRegistry.h"
#include "ui/pages/terms/cc_PublicHolidays.h"
#include "ui/pages/terms/cc_Terms.h"

void RegisterTermsPages() {
    PageRegistry::Add(Module_Navigation::Layouts::Terms, [] { return new cc_Terms; });
    PageRegistry::Add(Module_Navigation::Layouts::PublicHolidays, [] { return new cc_PublicHolidays; });
}
