// Pasted text cut into lines, and short names compared the way the import compares them.
#pragma once

#include <QString>
#include <QStringList>

namespace Import {

// CR, LF and CR LF each end a line. A final line end leaves an empty last line; an empty text has no line.
QStringList SplitLines(const QString& text);

// A short name as it is stored: without the blanks that a copy from a web page brings around it.
inline QString StoredShortName(const QString& shortName) {
    return shortName.trimmed();
}

// The form in which short names are compared: neither the blanks around them, nor letter case, nor whether
// an accented letter arrived as one character or as a letter and its accent counts.
inline QString ShortNameKey(const QString& shortName) {
    return StoredShortName(shortName).normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace Import
