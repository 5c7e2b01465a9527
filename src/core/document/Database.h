// The open document: one in-memory SQLite database, the file it came from, and its unsaved-changes flag.
#pragma once

#include "core/base/Exceptions.h"
#include "core/document/DocumentFile.h"
#include "core/document/Sqlite.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace Module_Database {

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
// The document's file as this program last read or wrote it.
FileState MainDatabaseFileState();
// True when the document's file is there but is no longer the file this program last read or wrote (its
// size, modification or status-change time or inode differ), or when SQLite's journal of another program
// lies beside it: another program, or another copy of this one, saved over it, put another file in its
// place or has changes of its own pending. False when the file is gone.
bool MainDatabaseFileChangedOnDisk();
// The document file opened or written last in this run; empty before the first.
QString LastDocumentFile();
// The save tells the open document that it wrote the document into the file, which now stands so.
void DocumentWritten(const QString& document, const FileState& state);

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
// document; OpenRefusedException, with nothing changed, as OpenMainDatabaseInMemory. On success the
// document counts as changed.
bool OpenMainDatabase(const QString& file);
// Fills a new in-memory database from the file, or with the schema when file is empty, and only then makes
// it the open document. A failure leaves the open document, its file and its flag as they were. Another
// program's lock on the file is waited for as long as a save can take, and a file that another copy's save
// replaces during the read is read again. OpenRefusedException, before SQLite opens the file and before
// each try for another program's lock, when a name it keeps a journal under bears something other than a
// file: SQLite could wait on it for ever, or fail.
bool OpenMainDatabaseInMemory(const QString& file);

// True once a document was completely created or opened in this run.
bool HasDocument();

// Tests only: runs each time an open has read the file and let go of it, before the open ends.
void SetReadHookForTesting(std::function<void()> hook);

// Tests only: forget the open document as if the program had just started.
void ResetForTesting();

} // namespace Module_Database
