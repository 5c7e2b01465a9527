// A thin RAII layer over the SQLite C API: connection, prepared statement, savepoint guard, backup.
#pragma once

#include "core/base/Variant.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_file;

// The rows of one query, values typed as SQLite stored them.
class RowSet {
public:
    QStringList columns;
    std::vector<std::vector<Variant>> rows;

    qsizetype RowCount() const { return static_cast<qsizetype>(rows.size()); }
    bool IsEmpty() const { return rows.empty(); }
    // Column lookup without regard to case; -1 when absent.
    qsizetype ColumnIndex(const QString& name) const;
    // Throws KeyNotFoundException for an unknown column and OutOfBoundsException for a bad row.
    const Variant& Value(qsizetype row, const QString& column) const;
    // The row as a dictionary of column name to value, in column order.
    Dictionary RowDictionary(qsizetype row) const;
};

class SQLiteDatabase;

class Statement {
public:
    Statement(SQLiteDatabase& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(const std::vector<Variant>& parameters);
    // True while a row is available.
    bool Step();
    int ColumnCount() const;
    QString ColumnName(int column) const;
    Variant Column(int column) const;
    void Reset();

private:
    SQLiteDatabase& mDb;
    sqlite3_stmt* mStmt = nullptr;
};

class SQLiteDatabase {
public:
    // Throw DatabaseException when the connection cannot be made.
    static std::shared_ptr<SQLiteDatabase> OpenInMemory();
    // How a connection to a file keeps other connections out: with SQLite's file locks, or with none, for a
    // file system that refuses every lock (where SQLite would call each read "database is locked").
    enum class FileLocks { Kept, None };
    // Opens an existing file, or creates it when create is true.
    static std::shared_ptr<SQLiteDatabase> OpenFile(const QString& path, bool create,
                                                    FileLocks locks = FileLocks::Kept);

    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // Run a statement to its end; values are bound, never written into the text.
    void ExecuteSQL(const QString& sql, const std::vector<Variant>& parameters = {});
    RowSet SelectSQL(const QString& sql, const std::vector<Variant>& parameters = {});
    // Rows changed by the last INSERT, UPDATE or DELETE.
    qint64 Changes() const;
    qint64 LastRowID() const;
    int PageSize();
    // How long a statement waits for another connection's lock before it answers "database is locked".
    void SetBusyTimeout(int milliseconds);
    // A statement that finds another connection's lock calls the handler, which may sleep, and looks again
    // while it answers true; once it answers false, the statement answers "database is locked". An
    // exception the handler throws ends the wait too, and the statement throws it instead.
    void SetBusyHandler(std::function<bool()> handler);
    // True when the file this connection has open was removed or another file was put under its name.
    bool HasMoved();
    // The size of the database file, through the connection's own handle; -1 when it cannot be told.
    qint64 FileSize();
    // Bytes of the database file read through the connection's own handle (any other handle of the file,
    // once closed, would let go of the connection's locks); empty where the file ends before them.
    QByteArray ReadFromFile(qint64 offset, int size);

    // Puts what it can of a write-ahead log into the file, waiting for no other connection, as the last
    // connection to close it would; nothing in rollback mode.
    void Checkpoint();

    // Copies this whole database over the destination in one pass (SQLite online backup).
    void BackupTo(SQLiteDatabase& destination);
    // The whole database as the bytes of a database file; DatabaseException when it cannot be made, and
    // "database is locked" while a transaction is open.
    struct Image {
        struct Free {
            void operator()(unsigned char* bytes) const;
        };
        std::unique_ptr<unsigned char, Free> bytes;
        qint64 size = 0;
    };
    Image Serialize();

    sqlite3* Handle() const { return mDb; }
    // Raise DatabaseException carrying SQLite's current error code and message.
    [[noreturn]] void ThrowError(int code) const;

private:
    explicit SQLiteDatabase(sqlite3* db) : mDb(db) {}
    static int LookAgain(void* connection, int attempts);
    sqlite3_file* File();
    sqlite3* mDb;
    std::function<bool()> mBusyHandler;
    // What the busy handler threw, carried past SQLite to the statement that called it.
    mutable std::exception_ptr mBusyFailure;
};

// A savepoint that is rolled back unless committed; savepoints nest, so guards may nest too.
class Transaction {
public:
    explicit Transaction(SQLiteDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();
    void Rollback();

private:
    SQLiteDatabase& mDb;
    QString mName;
    bool mDone = false;
};

// What SQLite keeps on the disk beside a database of a name, and where in the file it takes its locks.
namespace SQLiteFiles {

// First the rollback journal and the write-ahead log, changes not yet in the file that the next open of that
// name replays into whatever file then bears it; then the log's index.
inline constexpr char kRollbackJournalSuffix[] = "-journal";
inline constexpr char kWriteAheadLogSuffix[] = "-wal";
inline constexpr char kLogIndexSuffix[] = "-shm";
inline constexpr const char* kCompanionSuffixes[] = {kRollbackJournalSuffix, kWriteAheadLogSuffix,
                                                     kLogIndexSuffix};

// The locks on a database file: the pending and the reserved byte and the shared range after them, where
// SQLite holds them whatever the size of the file. A reader takes the pending byte for a moment and then the
// shared range; only a writer ever takes the reserved byte.
inline constexpr qint64 kPendingByte = 0x40000000;
inline constexpr qint64 kSharedFirstByte = kPendingByte + 2;
inline constexpr qint64 kSharedBytes = 510;
inline constexpr qint64 kDatabaseLockBytes = 2 + kSharedBytes;
// On the log's index: a byte for each lock of the log, then the one that every connection to it holds while
// it has the log open.
inline constexpr qint64 kIndexLockBytes = 120;
inline constexpr qint64 kIndexLocks = 8 + 1;

} // namespace SQLiteFiles
