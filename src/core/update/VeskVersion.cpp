/*
 * Builds version texts from their numeric parts and turns version texts into numbers that sort in
 * version order. VersionStringFor and VersionToDouble use the same forms. A letter stage "d", "a"
 * or "b" is followed by its number, and a final build has its number in parentheses.
 */
#include "core/update/VeskVersion.h"

#include "core/base/Version.h"
#include "core/update/VeskException.h"

#include <QRegularExpression>

namespace Vesk {

QString VersionStringFor(qint64 major, qint64 minor, qint64 bug, qint64 stage, qint64 nonRelease) {
    QString text = QString::number(major) + QLatin1Char('.') + QString::number(minor);
    if (bug > 0)
        text += QLatin1Char('.') + QString::number(bug);
    // Final stage: (1,2,3,3,232) gives "1.2.3 (232)", and (1,2,0,3,0) gives "1.2".
    if (stage == 3) {
        if (nonRelease > 0)
            text += QStringLiteral(" (") + QString::number(nonRelease) + QLatin1Char(')');
        return text;
    }
    // (1,2,3,1,4) gives "1.2.3a4". A stage outside 0 to 3 adds no letter before the number.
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

double VersionToDouble(const QString& version) {
    if (version.isEmpty())
        return 0;
    // The branch reset "(?|" makes both alternatives fill groups 2 and 3. The parenthesised form
    // puts a blank in group 2. With "m", "^" and "$" also match at line breaks.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?mi-Us)^([\d.]+)(?|([dab])(\d+)|( )\((\d+)\))?$)"));
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch())
        throw VeskException(QStringLiteral("Version is not properly formatted: ") + version,
                            QStringLiteral("Vesk.VersionToDouble"));
    const QStringList fields = match.captured(1).split(QLatin1Char('.'));
    double number = 0;
    // Only the first three fields count, and missing ones are 0. Example "1.2.3b4":
    // ((1·1000)+2)·1000+3 = 1002003, plus 0.2, plus 4/10000, which gives 1002003.2004.
    for (qsizetype i = 0; i < 3; ++i)
        number = number * 1000 + (i < fields.size() ? fields.at(i).toDouble() : 0.0);
    // No letter (a final version, with or without its build number in parentheses) ranks above "b".
    const QString stage = match.captured(2).toLower();
    // The blank from the parenthesised form matches no letter, so "1.2 (5)" ranks as final:
    // 1002000 + 0.4 + 0.0005.
    number += stage == QLatin1String("d")   ? 0.0
              : stage == QLatin1String("a") ? 0.1
              : stage == QLatin1String("b") ? 0.2
                                            : 0.4;
    return number + match.captured(3).toDouble() / 10000;
}

} // namespace Vesk
