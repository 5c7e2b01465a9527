// Pasted text cut into lines, and short names compared the way the import compares them.
#pragma once

#include <QString>
#include <QStringList>

namespace Import {

// CR, LF and CR LF each end a line. A final line end leaves an empty last line; an empty text has no line.
QStringList SplitLines(const QString& text);

// The form in which short names are compared: letter case does not count, blanks do.
inline QString ShortNameKey(const QString& shortName) {
    return shortName.toCaseFolded();
}

} // namespace Import
