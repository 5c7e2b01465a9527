// The save of the open document into a file: the whole document replaces the file at once, with no other
// program able to write the file or a journal beside it meanwhile.
#pragma once

#include "core/base/Exceptions.h"
#include "core/document/DocumentFile.h"

#include <QString>
#include <functional>

namespace Module_Database {

// A save refused because another program has the file open: SQLite would put that program's journal back
// over the new file at its next open.
PLENMOOR_EXCEPTION(DocumentInUseException, SaveRefusedException)

// A save into a file that no longer stood as the caller knew it once the save held it: nothing was written,
// and the file was let go before this was thrown. Carries the file as it stood under the save's lock, or
// once let go where letting go put a log into it.
class FileChangedOutsideException : public IOException {
public:
    explicit FileChangedOutsideException(const FileState& state)
        : IOException(QStringLiteral("The file was changed outside this window")), mState(state) {}
    QString TypeName() const override { return QStringLiteral("FileChangedOutsideException"); }
    const FileState& State() const { return mState; }

private:
    FileState mState;
};

// Writes the whole open document into the file through a temporary file in the same folder that is then
// renamed over it, so a failure leaves the old file untouched; a link is followed to the file it names.
// The file says it is kept with a rollback journal. A file that SQLite would open as a database (an empty
// one included) is held under SQLite's exclusive lock from before the document's image is made until it is
// replaced, so that no other connection to it can write it or a journal beside its replacement; the lock
// of another program (or of another copy's save) is waited for as long as a save can take. The journals
// of a file that is gone (before the save, or while it waits), or that is no database or a damaged one, are
// removed once no program has them in use; nothing beside the file is removed or written once it is
// replaced. Throws DocumentInUseException when another program holds a lock on the file, or has a journal
// beside it in use (that of a file moved away from the name included), for longer, SaveRefusedException when
// the file, its folder or its disk stands in the way, a journal that another program left is one this user
// may not remove, or something other than a file bears the name of a journal beside it (looked at first,
// whatever stands at the file's name, and again before each try for another program's lock), IOException for
// other file errors, and DatabaseException while a transaction is open on the document. Once the file holds
// the document the save stands: answers what the user is still to be told (the disk reported an error while
// making sure that the file is kept), or nothing. Given what the caller knows of the file, a file at the name
// that stands otherwise once the save holds it (after any wait for another program, with whatever SQLite put
// into it from a journal) is not replaced: FileChangedOutsideException. A file gone meanwhile is saved anew.
QString WriteDocumentToFile(const QString& file, const FileState* known = nullptr);
// WriteDocumentToFile that reports a refusal in its own words, another file error as "An error occurred.
// Error: ...", and answers false; a save that stands answers true, after showing what it has to tell.
bool ExportDatabase(const QString& file);
// ExportDatabase into a file known to stand as given: one that stands otherwise is left as it is, nothing is
// shown, and FileChangedOutsideException tells how it stood once let go.
bool ExportDatabaseOver(const QString& file, const FileState& known);

// Tests only: runs after the copy into the temporary file and before it replaces the target, so that a
// test can make the write fail at its last step.
void SetWriteFaultForTesting(std::function<void()> fault);
// Tests only: runs when a save has let go of a file that it found changed, before it says so.
void SetLetGoHookForTesting(std::function<void()> hook);
// Tests only: runs when a save has made its temporary file, before it locks it, with the file's path.
void SetTemporaryMadeHookForTesting(std::function<void(const QString&)> hook);

} // namespace Module_Database
