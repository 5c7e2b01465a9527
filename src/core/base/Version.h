// The program's version data and build instant, fixed when the program is built.
#pragma once

#include <QDateTime>
#include <QString>

namespace AppVersion {

inline constexpr qint64 MajorVersion = 1;
inline constexpr qint64 MinorVersion = 2;
inline constexpr qint64 BugVersion = 1;
// 0 development, 1 alpha, 2 beta, 3 final.
inline constexpr qint64 StageCode = 3;
inline constexpr qint64 NonReleaseVersion = 0;

QString ShortVersion();
QString LongVersion();
QString PackageInfo();

// The instant the program was built, read in the computer's current time zone.
QDateTime BuildDateTime();

} // namespace AppVersion
