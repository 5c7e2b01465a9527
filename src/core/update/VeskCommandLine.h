// The markers with which the update script relaunches the program after an update.
#pragma once

#include <QString>
#include <QStringList>

namespace Vesk {

enum class BitTypes : qint64 { Unknown = 0, Bits32 = 1, Bits64 = 2 };

inline const QString kSuccessMarker = QStringLiteral("--vesk-success");
inline const QString kFailMarker = QStringLiteral("--vesk-fail");

// The program's whole command line as one text, the arguments joined by blanks.
QString CommandLine();

// True when the command line holds the success marker; fromVersion then gets the rest of the line after
// the marker and its separator, trimmed and without a "_32-bit" or "_64-bit" suffix, and bits the suffix's
// bitness. Without the marker both stay as they were.
bool DidLastUpdateSucceed(const QString& commandLine, QString& fromVersion, BitTypes& bits);
bool DidLastUpdateSucceed(QString& fromVersion, BitTypes& bits);
bool DidLastUpdateFail(const QString& commandLine);
bool DidLastUpdateFail();

// The arguments that are documents to open: all but the program itself and the markers (the success
// marker takes the rest of the command line as its version).
QStringList DocumentArguments(const QStringList& arguments);

} // namespace Vesk
