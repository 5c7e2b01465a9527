/*
 * Returns fixed version and package strings and the build moment, a QDateTime made from a stored
 * count of seconds since the Unix epoch.
 */
#include "shell/Version.h"

namespace AppVersion {

namespace {
constexpr qint64 kBuildSecondsSinceEpoch = 1641344449;
}

QString ShortVersion() {
    return QStringLiteral("1.2.1");
}

QString LongVersion() {
    return QStringLiteral("Plenmoor 1.2.1 \u00A9 Plenmoor Software");
}

QString PackageInfo() {
    return QStringLiteral("Plenmoor");
}

QDateTime BuildDateTime() {
    return QDateTime::fromSecsSinceEpoch(kBuildSecondsSinceEpoch);
}

} // namespace AppVersion
