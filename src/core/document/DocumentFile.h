// What the open and the save of a document share about its file: how one state of the file is told from
// another, the journals SQLite keeps beside it, whether its file system gives locks, and the refusals that
// name what stands in the way.
#pragma once

#include "core/base/Exceptions.h"
#include "core/document/LockWait.h"
#include "core/document/Sqlite.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <time.h>

namespace Module_Database {

// What tells one state of a file from another: a save by anyone moves the modification time or, through a
// rename, brings a new inode; a copy put in its place has an inode of its own even with the same size and
// time. The status-change time moves with every write and cannot be set back, so it tells even a rewrite
// whose modification time was restored.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec statusChanged{};

    bool operator==(const FileStamp& other) const;
    // Alike but for the status-change time, which moves when a file is removed and with nothing else of it.
    bool SameContent(const FileStamp& other) const;
};

// A link is followed: the document is the file it names.
FileStamp StampOf(const QString& path);

// A document file as a window knows it, and as the save judges it before replacing it: the file, with what
// lies beside it that SQLite would put into it. Another program's save, or a write of its own, changes the
// file, or adds frames to its write-ahead log while it still holds it.
struct FileState {
    FileStamp file;
    // The write-ahead log's, while it holds frames that SQLite would put into the file; none otherwise.
    FileStamp log;
    // A rollback journal lies beside the file that SQLite would play back into it.
    bool journal = false;

    bool operator==(const FileState& other) const;
};
// The state of the file that a link names.
FileState StateOf(const QString& file);
// As a save leaves the file it wrote, with nothing beside it.
FileState WrittenState(const FileStamp& written);
// The stamp of the file open at the handle, whatever name it bears now.
FileStamp StampOfOpenFile(int fd);

// A link to a document is followed, so that a save updates the file it points at instead of replacing the
// link with a file of its own.
QString WriteTarget(const QString& file);

// The folder that holds the file, as messages name it: in double quotes, with the system's separators.
QString QuotedFolderOf(const QString& file);

// The database file found at a name, named by a handle that takes no part in locks: whether a program holds
// it can still be told once it bears another name, or none.
class FileFound {
public:
    explicit FileFound(const QString& path);
    ~FileFound();
    FileFound(const FileFound&) = delete;
    FileFound& operator=(const FileFound&) = delete;

    // True when a program holds one of SQLite's locks on it. Looked at through a handle of its own, whose
    // closing lets go of every lock that this process holds on the file.
    bool Held() const;
    bool Found() const { return mFd >= 0; }
    // Its stamp, whatever name it bears now; none when nothing was found.
    FileStamp Stamp() const;
    // No name bears it any more.
    bool Removed() const;

private:
    int mFd = -1;
};

// The state of the file found, with what lies beside it under the name it was found at.
FileState StateOf(const FileFound& file, const QString& name);

// What bears one of those names beside the file, as the open, the save and the question whether the file was
// changed outside the window all judge it.
struct JournalAtName {
    enum class Kind { Nothing, File, NotAFile };
    QString path;
    const char* suffix = nullptr;
    Kind kind = Kind::Nothing;
    // Of what bears the name (of a link, the link's).
    uid_t owner = 0;
    dev_t device = 0;
    ino_t inode = 0;
    // SQLite would put what it holds into the file at its next open. One that cannot be read, or anything but
    // a file at a journal's name, counts: what it holds cannot be told, and a question too many costs the
    // user less than another program's changes saved over without one. The log's index holds none.
    bool holdsChanges = false;
    // A program has it in use: it holds SQLite's lock on the file found at the name or on the log's index,
    // or it let go of them just now, removing what it kept there. Looked at only when asked.
    bool inUse = false;
    // What it is, in words for the user: "an empty journal", "the index of a write-ahead log", "a named
    // pipe", "a link to a folder".
    QString what;
    // Anything but a file: SQLite would wait on it for ever.
    bool waitsForEver = false;
};

// Each of the names in turn. What a journal holds is read without waiting, from the first bytes that tell it.
std::array<JournalAtName, 3> JournalsAt(const QString& file);
// The same, and whether a program has them in use. The locks are looked at through handles of the log's index
// and of the file found, whose closing lets go of every lock that this process holds on them: asked only
// where this process has no connection to the file.
std::array<JournalAtName, 3> JournalsAt(const QString& file, const FileFound& database);
// Tests only: runs each time the journals beside a file were looked at, before whether a program holds them
// is.
void SetHoldersLookHookForTesting(std::function<void()> hook);

// One of those names beside the file that bears something SQLite cannot keep a journal or the log's index in:
// a pipe, a folder, a socket, a device, or any link (SQLite opens none). SQLite takes whatever bears the name
// for its own: its open waits for ever on a pipe at the rollback journal's name, and fails on the rest, or
// removes them.
// Looked at without being opened, so that a pipe cannot hold the caller.
std::optional<JournalAtName> JournalThatIsNoFile(const QString& file);

// An open refused for a reason that its message states whole, in words for the user, naming the file in
// the way.
PLENMOOR_EXCEPTION(OpenRefusedException, IOException)

// The ways round a refused save, as its messages end. File > Save As leaves the window on its own file: what
// it writes is a copy.
inline constexpr char kSaveACopyInWords[] =
    "File > Save As... to save a copy of the document under another name.";
inline constexpr char kSaveElsewhereInWords[] =
    "another folder with File > Save As... to save a copy of the document.";

// A save refused for a reason that its message states whole, in words for the user, naming the file or
// folder in the way.
PLENMOOR_EXCEPTION(SaveRefusedException, IOException)

// What the user was doing with the document when a journal's name beside it bore something that is no file.
enum class DocumentUse { Open, Save };
// Refuses the open (OpenRefusedException) or the save (SaveRefusedException) of the file, which the user
// named as shown (a link to it, for the open), in words that name what bears the journal's name. What bears
// it is left as it is.
void RefuseJournalsThatAreNoFiles(DocumentUse use, const QString& shown, const QString& file);

// What a file system answers for a lock it cannot give at all (an NFS home without its lock service,
// some FUSE mounts), as opposed to a lock that someone else holds.
bool NoLockService(int error);

// SQLite calls a lock that the file system cannot give "database is locked", as it calls one that another
// program holds, or "disk I/O error", or cannot open a write-ahead log at all; the file system itself tells
// which, and is asked first, so that a file system without locks is never waited on.
SQLiteDatabase::FileLocks LocksOfOpenFile(int fd);
SQLiteDatabase::FileLocks LocksOf(const QString& file);

// SQLite's answer for a lock that another connection holds.
bool IsBusy(const DatabaseException& e);

} // namespace Module_Database
