#include "core/update/FetchedFile.h"

#include <QFileInfo>

namespace Vesk {

FetchedFile::FetchedFile(const QString& path) : mFile(path) {}

bool FetchedFile::Open() {
    mOpened = mFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return mOpened || Fail();
}

bool FetchedFile::Write(const QByteArray& data) {
    if (!mError.isEmpty())
        return false;
    for (qint64 written = 0; written < data.size();) {
        const qint64 count = mFile.write(data.constData() + written, data.size() - written);
        if (count <= 0)
            return Fail();
        written += count;
    }
    return true;
}

bool FetchedFile::Finish() {
    if (!mError.isEmpty())
        return false;
    // The close flushes what the buffer still holds and keeps the error of that flush.
    mFile.close();
    return mFile.error() == QFileDevice::NoError || Fail();
}

bool FetchedFile::Fail() {
    const QString reason = mFile.errorString();
    mFile.close();
    // Only a plain file that this fetch emptied is its own to remove: a device or a pipe named as the
    // target stays, and a file that could not be opened was never touched.
    if (mOpened && QFileInfo(mFile.fileName()).isFile())
        QFile::remove(mFile.fileName());
    mError = QStringLiteral("Could not write ") + mFile.fileName() + QStringLiteral(": ") + reason;
    return false;
}

} // namespace Vesk
