#include "core/document/DocumentFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Module_Database {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool FileStamp::operator==(const FileStamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified) && SameTime(statusChanged, other.statusChanged);
}

FileStamp StampOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

FileStamp StampOfOpenFile(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

QString WriteTarget(const QString& file) {
    const QFileInfo info(file);
    if (!info.isSymLink())
        return file;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

const char* const kCompanionSuffixes[3] = {"-wal", "-journal", "-shm"};

bool HasJournal(const QString& file) {
    return std::any_of(kCompanionSuffixes, kCompanionSuffixes + kJournals, [&file](const char* suffix) {
        return QFileInfo::exists(file + QLatin1String(suffix));
    });
}

bool NoLockService(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL;
}

SQLiteDatabase::FileLocks LocksOfOpenFile(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_GETLK, &probe) != 0 && NoLockService(errno) ? SQLiteDatabase::FileLocks::None
                                                                     : SQLiteDatabase::FileLocks::Kept;
}

SQLiteDatabase::FileLocks LocksOf(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return SQLiteDatabase::FileLocks::Kept;
    const auto locks = LocksOfOpenFile(fd);
    ::close(fd);
    return locks;
}

} // namespace Module_Database
