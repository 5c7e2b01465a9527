/*
 * Throws IOException carrying SafeWrite's reason when the whole file cannot be written.
 */
#include "core/export/ExportFile.h"

#include "core/base/Exceptions.h"
#include "core/base/SafeWrite.h"

namespace ExportFile {

void Write(const QString& path, const QByteArray& contents) {
    QString reason;
    if (!SafeWrite::WriteWholeFile(path, contents, &reason))
        throw IOException(reason);
}

} // namespace ExportFile
