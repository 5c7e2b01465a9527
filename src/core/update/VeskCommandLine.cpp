/*
 * Reads the update script's relaunch markers from the command line and separates them from the
 * document arguments. The overloads without a command line join QCoreApplication's arguments with
 * blanks and pass that text to the text versions.
 */
#include "core/update/VeskCommandLine.h"

#include <QCoreApplication>

namespace Vesk {

QString CommandLine() {
    return QCoreApplication::arguments().join(QLatin1Char(' '));
}

bool DidLastUpdateSucceed(const QString& commandLine, QString& fromVersion, BitTypes& bits) {
    // A case-sensitive substring search, so the marker is found even inside a longer argument.
    const qsizetype at = commandLine.indexOf(kSuccessMarker, 0, Qt::CaseSensitive);
    if (at < 0)
        return false;
    // One separator character follows the marker.
    fromVersion = commandLine.mid(at + kSuccessMarker.size() + 1).trimmed();
    // Reset only after the marker is found. The suffix check ignores case, so "1.2.3_64-BIT" gives
    // "1.2.3" and Bits64, while "1.2.3" keeps Unknown.
    bits = BitTypes::Unknown;
    const struct {
        QString suffix;
        BitTypes bits;
    } suffixes[] = {{QStringLiteral("_32-bit"), BitTypes::Bits32},
                    {QStringLiteral("_64-bit"), BitTypes::Bits64}};
    for (const auto& candidate : suffixes) {
        if (fromVersion.endsWith(candidate.suffix, Qt::CaseInsensitive)) {
            bits = candidate.bits;
            fromVersion.chop(candidate.suffix.size());
            break;
        }
    }
    return true;
}

bool DidLastUpdateSucceed(QString& fromVersion, BitTypes& bits) {
    return DidLastUpdateSucceed(CommandLine(), fromVersion, bits);
}

bool DidLastUpdateFail(const QString& commandLine) {
    return commandLine.contains(kFailMarker, Qt::CaseSensitive);
}

bool DidLastUpdateFail() {
    return DidLastUpdateFail(CommandLine());
}

QStringList DocumentArguments(const QStringList& arguments) {
    QStringList documents;
    // Index 0 is the program itself and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Everything after the success marker is its version text, so in "prog --vesk-success
        // 1.2.3" the "1.2.3" is never taken as a document.
        if (argument == kSuccessMarker)
            break;
        if (argument == kFailMarker || argument.isEmpty())
            continue;
        documents << argument;
    }
    return documents;
}

} // namespace Vesk
