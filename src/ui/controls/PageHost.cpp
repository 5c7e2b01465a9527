/*
 * The current host lives in a file-level pointer that SetCurrent replaces; a host being destroyed
 * clears it only while it is still the current one.
 */
#include "ui/controls/PageHost.h"

namespace {
PageHost* gHost = nullptr;
}

PageHost::~PageHost() {
    if (gHost == this)
        gHost = nullptr;
}

PageHost* PageHost::Current() {
    return gHost;
}

void PageHost::SetCurrent(PageHost* host) {
    gHost = host;
}
