#include "core/export/ExportFile.h"

#include "core/base/Exceptions.h"

#include <QSaveFile>

namespace ExportFile {

void Write(const QString& path, const QByteArray& contents) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IOException(file.errorString());
    file.write(contents);
    const bool written = file.flush() && file.error() == QFileDevice::NoError;
    if (!written) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw IOException(reason);
    }
    if (!file.commit())
        throw IOException(file.errorString());
}

} // namespace ExportFile
