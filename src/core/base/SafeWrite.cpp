#include "core/base/SafeWrite.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeWrite {

namespace {

bool Fail(QSaveFile& file, QString* error, const QString& reason) {
    if (error)
        *error = reason;
    file.cancelWriting();
    // commit() after cancelWriting() only removes the temporary file.
    file.commit();
    return false;
}

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// The file's own write answers with the system's reason; the device's buffered write has been seen to
// report a short write as success and a failed one as "Unknown error".
bool WriteAll(int handle, const char* bytes, qint64 size, int& error) {
    while (size > 0) {
        const ssize_t written = ::write(handle, bytes, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

bool Commit(QSaveFile& file, QString* error) {
    // write() may only have filled a buffer, and commit() has been seen to answer true after its own
    // flush failed, so the flush and the error state are checked first.
    if (file.error() != QFileDevice::NoError || !file.flush() || file.error() != QFileDevice::NoError)
        return Fail(file, error, file.errorString());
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
    int reason = 0;
    if (!WriteAll(file.handle(), bytes.constData(), bytes.size(), reason))
        return Fail(file, error, SystemErrorText(reason));
    return Commit(file, error);
}

bool AppendLine(const QString& path, const QByteArray& line, QString* error) {
    // Whatever stands in the file's place, opening it never waits; anything but a file is refused below.
    const int handle = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    int reason = handle < 0 ? errno : 0;
    struct stat status {};
    if (!reason && ::fstat(handle, &status) != 0)
        reason = errno;
    if (!reason && !S_ISREG(status.st_mode))
        reason = EISDIR;
    QByteArray bytes = line + '\n';
    char last = '\n';
    if (!reason && status.st_size > 0) {
        const ssize_t read = ::pread(handle, &last, 1, status.st_size - 1);
        if (read != 1)
            reason = read < 0 ? errno : EIO;
    }
    // A line that a crash cut short is closed first, so that it cannot swallow the new one.
    if (last != '\n')
        bytes.prepend('\n');
    if (!reason && WriteAll(handle, bytes.constData(), bytes.size(), reason) && ::fsync(handle) != 0)
        reason = errno;
    if (handle >= 0 && ::close(handle) != 0 && !reason)
        reason = errno;
    if (reason && error)
        *error = SystemErrorText(reason);
    return !reason;
}

} // namespace SafeWrite
