/*
 * Acts as a second program with its own SQLite connection to a document, for tests of foreign
 * locks and of the journals a crash leaves behind. The connection lives from construction until
 * Close or destruction. Killed freezes the files mid-write, and the free functions read what
 * remains.
 */
#include "OtherProgram.h"

#include "core/document/Sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <sqlite3.h>

OtherProgram::OtherProgram(const QString& file) : mFile(file) {
    sqlite3_open_v2(QFile::encodeName(file).constData(), &mDb, SQLITE_OPEN_READWRITE, nullptr);
}

OtherProgram::~OtherProgram() {
    Close();
}

void OtherProgram::WaitForLocks(int milliseconds) {
    sqlite3_busy_timeout(mDb, milliseconds);
}

bool OtherProgram::Run(const char* sql) {
    return sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool OtherProgram::Add(const char* shortName) {
    return Run(QByteArray("INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('T', 'S', '") +
               shortName + "')");
}

bool OtherProgram::WriteUnderWay(const char* shortName) {
    // A two-page cache forces dirty pages of the 200000-byte padding row into the file before any
    // commit, and the transaction is left open.
    return Run("PRAGMA cache_size = 2") && Run("BEGIN IMMEDIATE") && Add(shortName) &&
           Run("INSERT INTO Registrars (ShortName, Notes) VALUES ('PAD', zeroblob(200000))");
}

void OtherProgram::Close() {
    sqlite3_close(mDb);
    mDb = nullptr;
}

void OtherProgram::Killed() {
    // Snapshots each file before the rollback and close change or remove it, then writes the bytes
    // back, as a killed process would leave them.
    QMap<QString, QByteArray> left;
    for (const QString& name : {mFile, mFile + "-wal", mFile + "-journal", mFile + "-shm"}) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            left[name] = file.readAll();
    }
    Run("ROLLBACK");
    Close();
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        QFile file(it.key());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(it.value());
    }
}

bool KilledWhileWriting(const QString& path, bool writeAhead, const char* shortName) {
    OtherProgram other(path);
    // In WAL mode the autocommitted row survives only in the restored -wal file; otherwise the
    // open transaction leaves a hot rollback journal.
    const bool wrote = writeAhead ? other.Run("PRAGMA journal_mode = WAL") && other.Add(shortName)
                                  : other.WriteUnderWay(shortName);
    other.Killed();
    return wrote;
}

QByteArray JournalVersions(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // Bytes 18 and 19 of an SQLite header hold the write and read format versions.
    return file.read(20).mid(18, 2);
}

QStringList JournalsBeside(const QString& path) {
    QStringList present;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        if (QFileInfo::exists(path + suffix))
            present << suffix;
    }
    return present;
}

QStringList RegistrarsInFile(const QString& path) {
    return RegistrarsIn(*SQLiteDatabase::OpenFile(path, false));
}

QStringList RegistrarsIn(SQLiteDatabase& db) {
    const RowSet rows = db.SelectSQL(QStringLiteral("SELECT ShortName FROM Registrars ORDER BY Reg_ID"));
    QStringList names;
    for (qsizetype i = 0; i < rows.RowCount(); ++i)
        names << rows.Value(i, QStringLiteral("ShortName")).StringValue();
    return names;
}
