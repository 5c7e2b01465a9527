/*
 * Writes both lines at debug level, which the category's info threshold hides unless enabled.
 */
#include "core/update/VeskLog.h"

Q_LOGGING_CATEGORY(lcVesk, "plenmoor.update", QtInfoMsg)

namespace Vesk {

void Log(const QString& operation, const QString& detail) {
    qCDebug(lcVesk).noquote() << operation;
    qCDebug(lcVesk).noquote() << detail;
}

} // namespace Vesk
