// The open document: one in-memory SQLite database, the file it came from, and its unsaved-changes flag.
#pragma once

#include "core/base/Exceptions.h"
#include "core/document/Sqlite.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace Module_Database {

// A save refused for a reason that its message states whole, in words for the user, naming the file or
// folder in the way.
PLENMOOR_EXCEPTION(SaveRefusedException, IOException)
// A save refused because another program has the file open: SQLite would put that program's journal back
// over the new file at its next open.
PLENMOOR_EXCEPTION(DocumentInUseException, SaveRefusedException)

// Raised for whoever shows the document (the main window) and for caches that depend on it.
class DocumentNotifier : public QObject {
    Q_OBJECT
signals:
    // A new or opened document replaced the previous one.
    void DocumentReplaced();
    void MainDatabaseFileChanged(const QString& file);
    void ChangedFlagChanged(bool changed);
};
DocumentNotifier& Notifier();

// The open document; null before the first document was created or opened.
std::shared_ptr<SQLiteDatabase> MainDatabase();
// The open document, or NilObjectException when there is none.
SQLiteDatabase& DB();
// The document's file; empty for a document without one.
QString MainDatabaseFile();
void SetMainDatabaseFile(const QString& file);
// True when the document's file is there but is no longer the file this program last read or wrote (its
// size, modification or status-change time or inode differ), or when SQLite's journal of another program
// lies beside it: another program, or another copy of this one, saved over it, put another file in its
// place or has changes of its own pending. False when the file is gone.
bool MainDatabaseFileChangedOnDisk();
// The document file opened or written last in this run; empty before the first.
QString LastDocumentFile();

// The document's unsaved-changes flag (shown by the main window).
bool Changed();
void SetChanged(bool changed);

// Functions run whenever the open document is replaced, before the new one is announced: the model's
// caches register here so that nothing of the old document survives.
void AddDocumentReplacedHook(std::function<void()> hook);

// The fourteen statements of a new document's schema, in order.
const QStringList& SchemaStatements();
// Runs the schema on MainDatabase; false when a statement failed (the rest still run).
bool CreateMainDatabaseSchema();

// Opens a document file: false, with nothing changed, when the file is missing or cannot be read as a
// document. On success the document counts as changed.
bool OpenMainDatabase(const QString& file);
// Fills a new in-memory database from the file, or with the schema when file is empty, and only then makes
// it the open document. A failure leaves the open document, its file and its flag as they were. Another
// program's lock on the file is waited for as long as a save can take, and a file that another copy's save
// replaces during the read is read again.
bool OpenMainDatabaseInMemory(const QString& file);

// Writes the whole open document into the file through a temporary file in the same folder that is then
// renamed over it, so a failure leaves the old file untouched; a link is followed to the file it names.
// The file says it is kept with a rollback journal. A file that SQLite would open as a database (an empty
// one included) is held under SQLite's exclusive lock from before the document's image is made until it is
// replaced, so that no other connection to it can write it or a journal beside its replacement; the lock
// of another program (or of another copy's save) is waited for as long as a save can take. The journals
// of a file that is gone, or that is no database or a damaged one, are removed. Throws
// DocumentInUseException when another program holds a lock on the file for longer,
// SaveRefusedException when the file, its folder or its disk stands in the way, IOException for other
// file errors, and DatabaseException while a transaction is open on the document.
void WriteDocumentToFile(const QString& file);
// WriteDocumentToFile that reports a refusal in its own words, another file error as "An error occurred.
// Error: ...", and answers false.
bool ExportDatabase(const QString& file);

// True once a document was completely created or opened in this run.
bool HasDocument();

// Tests only: runs after the copy into the temporary file and before it replaces the target, so that a
// test can make the write fail at its last step.
void SetWriteFaultForTesting(std::function<void()> fault);
// Tests only: runs when a save has made its temporary file, before it locks it, with the file's path.
void SetTemporaryMadeHookForTesting(std::function<void(const QString&)> hook);

// Tests only: forget the open document as if the program had just started.
void ResetForTesting();

} // namespace Module_Database
