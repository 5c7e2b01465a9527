/*
 * Returns the two build-time macros as strings; the build stops when either macro is not defined.
 */
#include "core/update/UpdateBuildSettings.h"

#ifndef PLENMOOR_UPDATE_URL
#error "PLENMOOR_UPDATE_URL comes from the build"
#endif
#ifndef PLENMOOR_UPDATE_PUBLIC_KEY
#error "PLENMOOR_UPDATE_PUBLIC_KEY comes from the build"
#endif

namespace Vesk {

QString ProgramUpdateURL() {
    return QStringLiteral(PLENMOOR_UPDATE_URL);
}

QString ProgramPublicKey() {
    return QStringLiteral(PLENMOOR_UPDATE_PUBLIC_KEY);
}

} // namespace Vesk
