/*
 * Cuts pasted text into lines at CR, LF or CR LF, each line without its ending, for the import
 * pages to read one record per line.
 */
#include "core/import/PastedText.h"

namespace Import {

QStringList SplitLines(const QString& text) {
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype at = 0; at < length; ++at) {
        const QChar c = text.at(at);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, at - start);
        // A CR directly followed by LF is one line end, so the LF is skipped: "a\r\nb\n" gives
        // "a", "b" and "".
        if (c == QLatin1Char('\r') && at + 1 < length && text.at(at + 1) == QLatin1Char('\n'))
            ++at;
        start = at + 1;
    }
    lines << text.mid(start);
    return lines;
}

} // namespace Import
