#include "core/document/DocumentFile.h"

#include "core/base/Global.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Module_Database {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// SQLite writes these bytes at the start of a rollback journal only once the journal is on the disk, just
// before it writes the database file itself; a journal without them is not played back.
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// A write-ahead log: a header, then frames of a header and a page each. A frame counts only while it
// carries the salts of the log's header, which SQLite renews whenever it begins the log again; it plays
// frames back from the first on, so a log whose first frame is not whole, or is older than its header,
// holds nothing.
constexpr int kLogHeader = 32;
constexpr int kFrameHeader = 24;
constexpr quint32 kLogMagic = 0x377f0682; // the lowest bit tells the byte order of the checksums
constexpr int kLogPageSize = 8;
constexpr int kLogSalts = 16;
constexpr int kFrameSalts = 8;

bool LogHoldsAFrame(const unsigned char* bytes, off_t size) {
    const quint32 pageSize = qFromBigEndian<quint32>(bytes + kLogPageSize);
    const bool header = (qFromBigEndian<quint32>(bytes) | 1) == (kLogMagic | 1) && pageSize >= 512 &&
                        pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    return header && size >= kLogHeader + kFrameHeader + off_t(pageSize) &&
           std::memcmp(bytes + kLogSalts, bytes + kLogHeader + kFrameSalts, 8) == 0;
}

enum class Journal { Rollback, WriteAhead };

// Whether SQLite would put what the journal holds into the database, from the first bytes that tell it.
// One that is no regular file or cannot be read counts: what it holds cannot be told, and a question too
// many costs the user less than another program's changes saved over without one.
bool HoldsChanges(const QString& path, Journal kind) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno != ENOENT;
    unsigned char bytes[kLogHeader + kFrameHeader] = {};
    const ssize_t wanted = kind == Journal::Rollback ? ssize_t(sizeof kJournalMagic) : ssize_t(sizeof bytes);
    struct stat status {};
    bool holds = true;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const ssize_t read = ::pread(fd, bytes, std::size_t(wanted), 0);
        if (read >= 0)
            holds = read == wanted &&
                    (kind == Journal::Rollback ? std::memcmp(bytes, kJournalMagic, sizeof kJournalMagic) == 0
                                               : LogHoldsAFrame(bytes, status.st_size));
    }
    ::close(fd);
    return holds;
}

FileStamp StampFrom(const struct stat& status) {
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

} // namespace

bool FileStamp::operator==(const FileStamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified) && SameTime(statusChanged, other.statusChanged);
}

FileStamp StampOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? StampFrom(status) : FileStamp{};
}

FileStamp StampOfOpenFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? StampFrom(status) : FileStamp{};
}

QString WriteTarget(const QString& file) {
    const QFileInfo info(file);
    if (!info.isSymLink())
        return file;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

QString QuotedFolderOf(const QString& file) {
    return Module_Global::Quoted(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

std::optional<JournalNotAFile> JournalThatIsNoFile(const QString& file) {
    for (const char* suffix : {kRollbackJournalSuffix, kWriteAheadLogSuffix}) {
        const QString path = file + QLatin1String(suffix);
        const QByteArray native = QFile::encodeName(path);
        struct stat named {};
        struct stat status {};
        // A link that names nothing is no journal: SQLite finds none there.
        if (::lstat(native.constData(), &named) != 0 || ::stat(native.constData(), &status) != 0 ||
            S_ISREG(status.st_mode))
            continue;
        const QString what = S_ISFIFO(status.st_mode)   ? QStringLiteral("a named pipe")
                             : S_ISDIR(status.st_mode)  ? QStringLiteral("a folder")
                             : S_ISSOCK(status.st_mode) ? QStringLiteral("a socket")
                                                        : QStringLiteral("a device");
        // SQLite opens a rollback journal there to tell whether it is to be played back, and that open waits
        // for a pipe's writer; it opens no link, and opens a log in a way that does not wait.
        const bool waits = S_ISFIFO(named.st_mode) && suffix == kRollbackJournalSuffix;
        return JournalNotAFile{
            path, (S_ISLNK(named.st_mode) ? QStringLiteral("a link to ") : QString()) + what, waits};
    }
    return std::nullopt;
}

bool FileState::operator==(const FileState& other) const {
    return file == other.file && log == other.log && journal == other.journal;
}

FileState StateOf(const QString& file) {
    const QString log = file + QLatin1String(kWriteAheadLogSuffix);
    return {StampOf(file), HoldsChanges(log, Journal::WriteAhead) ? StampOf(log) : FileStamp{},
            HoldsChanges(file + QLatin1String(kRollbackJournalSuffix), Journal::Rollback)};
}

FileState WrittenState(const FileStamp& written) {
    return {written, {}, false};
}

bool HasJournal(const QString& file) {
    return HoldsChanges(file + QLatin1String(kWriteAheadLogSuffix), Journal::WriteAhead) ||
           HoldsChanges(file + QLatin1String(kRollbackJournalSuffix), Journal::Rollback);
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

namespace {
std::function<void()> gPauseHook;
} // namespace

void LockDeadline::SetPauseHookForTesting(std::function<void()> hook) {
    gPauseHook = std::move(hook);
}

bool LockDeadline::Pause() const {
    using namespace std::chrono;
    if (gPauseHook)
        gPauseHook();
    const nanoseconds left(remainingTimeNSecs());
    if (left <= nanoseconds::zero())
        return false;
    const auto waited = duration_cast<microseconds>(milliseconds(kLockWaitMilliseconds) - left);
    const microseconds pause = PauseAfter(waited);
    const qint64 length = pause.count();
    const microseconds varied(QRandomGenerator::global()->bounded(length * 3 / 4, length * 5 / 4 + 1));
    std::this_thread::sleep_for(std::min<nanoseconds>(varied, left));
    return true;
}

void LockDeadline::WaitOn(SQLiteDatabase& db) const {
    db.SetBusyHandler([deadline = *this, &db] { return !db.HasMoved() && deadline.Pause(); });
}

std::chrono::microseconds LockDeadline::PauseAfter(std::chrono::microseconds waited) {
    using namespace std::chrono_literals;
    // A save of this program takes some milliseconds, a few tens on a slow disk.
    constexpr auto kQuickPause = 100us;
    constexpr auto kQuickWait = 15ms;
    // Past that, a lock freed is taken later by about an eighth of the time waited beyond it, and one freed
    // late in a long wait within about a tenth of a second.
    constexpr auto kLongestPause = 100ms;
    return std::clamp<std::chrono::microseconds>((waited - kQuickWait) / 8, kQuickPause, kLongestPause);
}

bool IsBusy(const DatabaseException& e) {
    return e.ErrorNumber() == SQLITE_BUSY || e.ErrorNumber() == SQLITE_LOCKED;
}

} // namespace Module_Database
