// Trace lines of the update kit, written in pairs: the operation's qualified name, then a detail.
#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcVesk)

namespace Vesk {

void Log(const QString& operation, const QString& detail);

} // namespace Vesk
