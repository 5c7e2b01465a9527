#include "core/update/VeskVersion.h"

#include "core/base/Version.h"

namespace Vesk {

QString VersionStringFor(qint64 major, qint64 minor, qint64 bug, qint64 stage, qint64 nonRelease) {
    QString text = QString::number(major) + QLatin1Char('.') + QString::number(minor);
    if (bug > 0)
        text += QLatin1Char('.') + QString::number(bug);
    if (stage == 3) {
        if (nonRelease > 0)
            text += QStringLiteral(" (") + QString::number(nonRelease) + QLatin1Char(')');
        return text;
    }
    switch (stage) {
    case 0:
        text += QLatin1Char('d');
        break;
    case 1:
        text += QLatin1Char('a');
        break;
    case 2:
        text += QLatin1Char('b');
        break;
    default:
        break;
    }
    return text + QString::number(nonRelease);
}

QString AppVersionString() {
    return VersionStringFor(AppVersion::MajorVersion, AppVersion::MinorVersion, AppVersion::BugVersion,
                            AppVersion::StageCode, AppVersion::NonReleaseVersion);
}

} // namespace Vesk
