// Version texts of the update kit.
#pragma once

#include <QString>

namespace Vesk {

// "1.2", "1.2.3", "1.2.3 (232)", "1.2.3a4", "1.2d0": the bug version only when above 0; stages 0, 1, 2 as
// "d", "a", "b" with the non-release number; the final stage (3) with it in parentheses when above 0.
QString VersionStringFor(qint64 major, qint64 minor, qint64 bug, qint64 stage, qint64 nonRelease);
// The running program's version text.
QString AppVersionString();

// A number whose order is the order of the versions: major, minor and bug in base 1000, plus 0 for "d",
// 0.1 for "a", 0.2 for "b", 0.4 for a final version, plus the non-release number / 10000. The first line
// in the version form decides; an empty text gives 0. Throws VeskException for any other text.
double VersionToDouble(const QString& version);

} // namespace Vesk
