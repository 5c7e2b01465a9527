#include "core/document/DocumentFile.h"

#include "core/base/Global.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Module_Database {

using SQLiteFiles::kCompanionSuffixes;
using SQLiteFiles::kDatabaseLockBytes;
using SQLiteFiles::kIndexLockBytes;
using SQLiteFiles::kIndexLocks;
using SQLiteFiles::kLogIndexSuffix;
using SQLiteFiles::kPendingByte;
using SQLiteFiles::kRollbackJournalSuffix;
using SQLiteFiles::kWriteAheadLogSuffix;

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

// Whether SQLite would put what the journal holds into the database, from the first bytes that tell it. Read
// through a handle that follows no link and does not wait: what bears the name was a file when it was looked
// at, but need not be one now.
bool HoldsChanges(const QString& path, const char* suffix) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return errno != ENOENT;
    const bool rollback = suffix == kRollbackJournalSuffix;
    unsigned char bytes[kLogHeader + kFrameHeader] = {};
    const ssize_t wanted = rollback ? ssize_t(sizeof kJournalMagic) : ssize_t(sizeof bytes);
    struct stat status {};
    bool holds = true;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const ssize_t read = ::pread(fd, bytes, std::size_t(wanted), 0);
        if (read >= 0)
            holds = read == wanted && (rollback ? std::memcmp(bytes, kJournalMagic, sizeof kJournalMagic) == 0
                                                : LogHoldsAFrame(bytes, status.st_size));
    }
    ::close(fd);
    return holds;
}

// True when anyone, this process included, holds a lock on those bytes. An open file description's probe
// sees this process's own locks as well; the older probe, where the system has no other, those of others.
bool LockedAt(int fd, off_t start, off_t length) {
    for (const int probe : {F_OFD_GETLK, F_GETLK}) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        if (::fcntl(fd, probe, &lock) == 0)
            return lock.l_type != F_UNLCK;
    }
    return false;
}

bool IndexHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = LockedAt(fd, kIndexLockBytes, kIndexLocks);
    ::close(fd);
    return held;
}

QString KindInWords(mode_t mode) {
    return S_ISFIFO(mode)   ? QStringLiteral("a named pipe")
           : S_ISDIR(mode)  ? QStringLiteral("a folder")
           : S_ISSOCK(mode) ? QStringLiteral("a socket")
           : S_ISREG(mode)  ? QStringLiteral("another file")
                            : QStringLiteral("a device");
}

// A journal that is a file, in words for the user.
QString FileInWords(const JournalAtName& journal) {
    if (journal.suffix == kLogIndexSuffix)
        return QStringLiteral("the index of a write-ahead log");
    const QString kind = journal.suffix == kRollbackJournalSuffix ? QStringLiteral("journal")
                                                                  : QStringLiteral("write-ahead log");
    if (journal.holdsChanges)
        return QStringLiteral("a ") + kind;
    return QFileInfo(journal.path).size() == 0
               ? QStringLiteral("an empty ") + kind
               : QStringLiteral("a ") + kind + QStringLiteral(" that holds no changes");
}

// What bears the name, looked at without being opened.
JournalAtName LookAt(const QString& file, const char* suffix) {
    JournalAtName journal;
    journal.suffix = suffix;
    journal.path = file + QLatin1String(suffix);
    const QByteArray native = QFile::encodeName(journal.path);
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0)
        return journal;
    journal.owner = named.st_uid;
    journal.device = named.st_dev;
    journal.inode = named.st_ino;
    if (S_ISREG(named.st_mode)) {
        journal.kind = JournalAtName::Kind::File;
        return journal;
    }
    journal.kind = JournalAtName::Kind::NotAFile;
    journal.holdsChanges = suffix != kLogIndexSuffix;
    if (!S_ISLNK(named.st_mode)) {
        journal.what = KindInWords(named.st_mode);
        // SQLite opens a rollback journal there to tell whether it is to be played back, and that open waits
        // for a pipe's writer; it opens a log in a way that does not wait, and opens no link.
        journal.waitsForEver = S_ISFIFO(named.st_mode) && suffix == kRollbackJournalSuffix;
        return journal;
    }
    struct stat status {};
    if (::stat(native.constData(), &status) == 0)
        journal.what = QStringLiteral("a link to ") + KindInWords(status.st_mode);
    else if (errno == ENOENT)
        journal.what = QStringLiteral("a link that names nothing");
    else if (errno == ELOOP)
        journal.what = QStringLiteral("a link loop");
    else
        journal.what = QStringLiteral("a link that cannot be followed");
    return journal;
}

FileStamp StampFrom(const struct stat& status) {
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

} // namespace

bool FileStamp::operator==(const FileStamp& other) const {
    return SameContent(other) && SameTime(statusChanged, other.statusChanged);
}

bool FileStamp::SameContent(const FileStamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified);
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

FileFound::FileFound(const QString& path)
    : mFd(::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC)) {}

FileFound::~FileFound() {
    if (mFd >= 0)
        ::close(mFd);
}

FileStamp FileFound::Stamp() const {
    return mFd >= 0 ? StampOfOpenFile(mFd) : FileStamp{};
}

bool FileFound::Removed() const {
    struct stat status {};
    return mFd >= 0 && ::fstat(mFd, &status) == 0 && status.st_nlink == 0;
}

bool FileFound::Held() const {
    if (mFd < 0)
        return false;
    char reopen[32];
    std::snprintf(reopen, sizeof reopen, "/proc/self/fd/%d", mFd);
    const int fd = ::open(reopen, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool held = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                      LockedAt(fd, kPendingByte, kDatabaseLockBytes);
    ::close(fd);
    return held;
}

std::array<JournalAtName, 3> JournalsAt(const QString& file) {
    std::array<JournalAtName, 3> journals;
    for (std::size_t i = 0; i < journals.size(); ++i) {
        journals[i] = LookAt(file, kCompanionSuffixes[i]);
        JournalAtName& journal = journals[i];
        if (journal.kind != JournalAtName::Kind::File)
            continue;
        if (journal.suffix != kLogIndexSuffix)
            journal.holdsChanges = HoldsChanges(journal.path, journal.suffix);
        journal.what = FileInWords(journal);
    }
    return journals;
}

namespace {

std::function<void()> gHoldersLookHook;

// Still the file that was looked at under that name.
bool StillThere(const JournalAtName& journal) {
    struct stat now {};
    return ::lstat(QFile::encodeName(journal.path).constData(), &now) == 0 && now.st_dev == journal.device &&
           now.st_ino == journal.inode;
}

} // namespace

std::array<JournalAtName, 3> JournalsAt(const QString& file, const FileFound& database) {
    std::array<JournalAtName, 3> journals = JournalsAt(file);
    if (std::none_of(journals.begin(), journals.end(),
                     [](const JournalAtName& j) { return j.kind == JournalAtName::Kind::File; }))
        return journals;
    if (gHoldersLookHook)
        gHoldersLookHook();
    // Both are looked at, whatever the first answers.
    const bool index = IndexHeld(file + QLatin1String(kLogIndexSuffix));
    const bool held = database.Held();
    // A program that let go since its journals were looked at removed them as it closed, before it let go of
    // the file: a journal gone from its name by now was that program's, not one left behind.
    for (JournalAtName& journal : journals)
        journal.inUse = journal.kind == JournalAtName::Kind::File && (index || held || !StillThere(journal));
    return journals;
}

void SetHoldersLookHookForTesting(std::function<void()> hook) {
    gHoldersLookHook = std::move(hook);
}

std::optional<JournalAtName> JournalThatIsNoFile(const QString& file) {
    for (const char* suffix : kCompanionSuffixes) {
        JournalAtName journal = LookAt(file, suffix);
        if (journal.kind == JournalAtName::Kind::NotAFile)
            return journal;
    }
    return std::nullopt;
}

void RefuseJournalsThatAreNoFiles(DocumentUse use, const QString& shown, const QString& file) {
    const auto found = JournalThatIsNoFile(file);
    if (!found)
        return;
    using Module_Global::Quoted;
    const QString journal = Quoted(QFileInfo(found->path).fileName());
    const QString keptFor = found->suffix == kLogIndexSuffix
                                ? QStringLiteral("the index of the document's journal")
                                : QStringLiteral("the document's journal");
    if (use == DocumentUse::Open)
        throw OpenRefusedException(
            Quoted(QFileInfo(shown).fileName()) + QStringLiteral(" cannot be opened: the folder ") +
                QuotedFolderOf(file) + QStringLiteral(" holds ") + journal + QStringLiteral(", which is ") +
                found->what + QStringLiteral(" and not a file. That name is kept for ") + keptFor +
                QStringLiteral(", ") +
                (found->waitsForEver ? QStringLiteral("so opening the document would wait on it for ever")
                                     : QStringLiteral("and nothing else may bear it")) +
                QStringLiteral(". Remove ") + journal + QStringLiteral(" and open the document again."),
            EEXIST);
    throw SaveRefusedException(
        QStringLiteral("The folder ") + QuotedFolderOf(file) + QStringLiteral(" holds ") + journal +
            QStringLiteral(", which is ") + found->what + QStringLiteral(" and not a file, so ") +
            Quoted(QFileInfo(shown).fileName()) +
            QStringLiteral(" cannot be saved there: that name is kept for ") + keptFor +
            QStringLiteral(", and ") +
            (found->waitsForEver ? QStringLiteral("the save would wait on it for ever")
                                 : QStringLiteral("nothing else may bear it")) +
            QStringLiteral(". Remove it and save again, or choose ") + QLatin1String(kSaveElsewhereInWords),
        EEXIST);
}

bool FileState::operator==(const FileState& other) const {
    return file == other.file && log == other.log && journal == other.journal;
}

namespace {

FileState StateWith(const FileStamp& stamp, const QString& file) {
    FileState state{stamp, {}, false};
    for (const JournalAtName& journal : JournalsAt(file)) {
        if (!journal.holdsChanges)
            continue;
        if (journal.suffix == kWriteAheadLogSuffix)
            state.log = StampOf(journal.path);
        else if (journal.suffix == kRollbackJournalSuffix)
            state.journal = true;
    }
    return state;
}

} // namespace

FileState StateOf(const QString& file) {
    return StateWith(StampOf(file), file);
}

FileState StateOf(const FileFound& file, const QString& name) {
    return StateWith(file.Stamp(), name);
}

FileState WrittenState(const FileStamp& written) {
    return {written, {}, false};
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

bool IsBusy(const DatabaseException& e) {
    return e.ErrorNumber() == SQLITE_BUSY || e.ErrorNumber() == SQLITE_LOCKED;
}

} // namespace Module_Database
