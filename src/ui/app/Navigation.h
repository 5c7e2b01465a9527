// The pages of the main window: the values and the page classes come from the page registry.
#pragma once

#include "ui/pages/PageRegistry.h"

namespace Module_Navigation {

// A new page object for the value, owned by the caller.
QWidget* CreatePage(Layouts layout);

} // namespace Module_Navigation
