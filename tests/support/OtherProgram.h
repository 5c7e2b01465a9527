// Another program's SQLite connection to a document, and what it leaves beside the file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct sqlite3;
class SQLiteDatabase;

// Another program's own SQLite connection to the document, with its locks, kept open until closed.
class OtherProgram {
public:
    explicit OtherProgram(const QString& file);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Waits for another connection's lock as long as that, as many programs' SQLite does by default.
    void WaitForLocks(int milliseconds);
    // True when the statements ran; false, as for SQLite's "database is locked", otherwise.
    bool Run(const char* sql);
    // Adds a registrar with the short name.
    bool Add(const char* shortName);
    // Begins a write so large that part of it is already in the file, so that its rollback journal is hot
    // (SQLite puts it back at the next open) once the program is killed.
    bool WriteUnderWay(const char* shortName);
    void Close();
    // The program is killed: the file and its journals stay as they are on the disk now, with no one
    // holding them.
    void Killed();

private:
    QString mFile;
    sqlite3* mDb = nullptr;
};

// Another program writes a registrar with the short name and is killed: a committed write-ahead log, or the
// rollback journal of a write half done, is left beside the file. False when it could not write.
bool KilledWhileWriting(const QString& path, bool writeAhead, const char* shortName);

// The write and read versions in a database file's header: 1 for a rollback journal, 2 for write-ahead
// logging.
QByteArray JournalVersions(const QString& path);
// "-wal" and "-journal", for those of SQLite's journals that lie beside the file.
QStringList JournalsBeside(const QString& path);
// The short names of the file's registrars in order, read by a connection of its own.
QStringList RegistrarsInFile(const QString& path);
// The same of an open database.
QStringList RegistrarsIn(SQLiteDatabase& db);
