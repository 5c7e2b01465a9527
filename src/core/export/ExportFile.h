// Writes an exported file in one piece: the old file stays as it was unless the whole new one is written.
#pragma once

#include <QByteArray>
#include <QString>

namespace ExportFile {

// Replaces the file's contents. Throws IOException with the system's reason when anything fails.
void Write(const QString& path, const QByteArray& contents);

} // namespace ExportFile
