#include "core/base/SafeWrite.h"

#include <QSaveFile>

namespace SafeWrite {

namespace {

bool Fail(QSaveFile& file, QString* error) {
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    // commit() after cancelWriting() only removes the temporary file.
    file.commit();
    return false;
}

} // namespace

bool Commit(QSaveFile& file, QString* error) {
    // write() may only have filled a buffer, and commit() has been seen to answer true after its own
    // flush failed, so the flush and the error state are checked first.
    if (file.error() != QFileDevice::NoError || !file.flush() || file.error() != QFileDevice::NoError)
        return Fail(file, error);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size())
        return Fail(file, error);
    return Commit(file, error);
}

} // namespace SafeWrite
