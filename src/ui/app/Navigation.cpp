/*
 * Creates pages through the page registry, one new page for each value.
 */
#include "ui/app/Navigation.h"

namespace Module_Navigation {

QWidget* CreatePage(Layouts layout) {
    return PageRegistry::Create(layout);
}

} // namespace Module_Navigation
