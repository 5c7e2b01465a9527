/*
 * Answers the program's version texts and its build instant, each made from values fixed when the
 * program is compiled.
 */
#include "core/base/Version.h"

namespace AppVersion {

namespace {
constexpr qint64 kBuildSecondsSinceEpoch = 1641344449;
}

QString ShortVersion() {
    return QStringLiteral(PLENMOOR_VERSION);
}

QString LongVersion() {
    // Adjacent string literals join at compile time, so the version macro becomes part of this one
    // text.
    return QStringLiteral("Plenmoor " PLENMOOR_VERSION " \u00A9 Plenmoor Software");
}

QString PackageInfo() {
    return QStringLiteral("Plenmoor");
}

QDateTime BuildDateTime() {
    return QDateTime::fromSecsSinceEpoch(kBuildSecondsSinceEpoch);
}

} // namespace AppVersion
