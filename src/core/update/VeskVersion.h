// Version texts of the update kit.
#pragma once

#include <QString>

namespace Vesk {

// "1.2", "1.2.3", "1.2.3 (232)", "1.2.3a4", "1.2d0": the bug version only when above 0; stages 0, 1, 2 as
// "d", "a", "b" with the non-release number; the final stage (3) with it in parentheses when above 0.
QString VersionStringFor(qint64 major, qint64 minor, qint64 bug, qint64 stage, qint64 nonRelease);
// The running program's version text.
QString AppVersionString();

} // namespace Vesk
