/*
 * Wraps SQLite connections, prepared statements and savepoints so that every failure surfaces as a
 * C++ exception. ExecuteSQL and SelectSQL each build a Statement, bind the parameters by position
 * and step it to the end; SelectSQL also copies each row's columns into a RowSet. Failing SQLite
 * calls go through SQLiteDatabase::ThrowError, which also rethrows an exception that a busy
 * handler stored while SQLite was waiting. A Transaction opens a savepoint with a unique name and
 * either releases it or rolls it back, which lets guards nest on one connection.
 */
#include "core/document/Sqlite.h"

#include "core/base/Exceptions.h"

#include <QFile>
#include <atomic>
#include <sqlite3.h>
#include <utility>

// The scan is linear and the first match wins, so of two columns whose names differ only in case,
// the earlier one is found.
qsizetype RowSet::ColumnIndex(const QString& name) const {
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const Variant& RowSet::Value(qsizetype row, const QString& column) const {
    // The column is checked before the row, so an unknown column on an empty set throws
    // KeyNotFoundException, not OutOfBoundsException.
    qsizetype c = ColumnIndex(column);
    if (c < 0)
        throw KeyNotFoundException(QStringLiteral("No column named ") + column);
    if (row < 0 || row >= RowCount())
        throw OutOfBoundsException(QStringLiteral("Row %1 out of bounds").arg(row));
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
}

Dictionary RowSet::RowDictionary(qsizetype row) const {
    if (row < 0 || row >= RowCount())
        throw OutOfBoundsException(QStringLiteral("Row %1 out of bounds").arg(row));
    Dictionary dictionary;
    const auto& values = rows[static_cast<std::size_t>(row)];
    // Names and values are paired by position, because SelectSQL stores each row's values in the
    // same order as the column names.
    for (qsizetype c = 0; c < columns.size(); ++c)
        dictionary.Set(columns[c], values[static_cast<std::size_t>(c)]);
    return dictionary;
}

// ---- Statement

Statement::Statement(SQLiteDatabase& db, const QString& sql) : mDb(db) {
    // The UTF-8 byte length is passed, so SQLite does not scan for a terminator. The tail pointer
    // is null, so only the first statement in the text is prepared. Text with no statement in it
    // leaves mStmt null, which is why the other methods check it.
    QByteArray text = sql.toUtf8();
    int rc =
        sqlite3_prepare_v2(db.Handle(), text.constData(), static_cast<int>(text.size()), &mStmt, nullptr);
    if (rc != SQLITE_OK)
        db.ThrowError(rc);
}

Statement::~Statement() {
    sqlite3_finalize(mStmt);
}

// Element i binds to SQLite index i + 1, because SQLite numbers parameters from 1. A Boolean is
// bound as the integer from IntegerValue.
void Statement::Bind(const std::vector<Variant>& parameters) {
    if (!mStmt)
        return;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const Variant& value = parameters[i];
        int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        switch (value.GetType()) {
        case Variant::Type::Null:
            rc = sqlite3_bind_null(mStmt, index);
            break;
        case Variant::Type::Boolean:
        case Variant::Type::Integer:
            rc = sqlite3_bind_int64(mStmt, index, value.IntegerValue());
            break;
        case Variant::Type::Double:
            rc = sqlite3_bind_double(mStmt, index, value.DoubleValue());
            break;
        case Variant::Type::String: {
            QByteArray text = value.StringValue().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local QByteArray is
            // destroyed when this case ends.
            rc = sqlite3_bind_text(mStmt, index, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        default:
            throw TypeMismatchException(QStringLiteral("A container cannot be bound to an SQL parameter"));
        }
        if (rc != SQLITE_OK)
            mDb.ThrowError(rc);
    }
}

bool Statement::Step() {
    if (!mStmt) // an empty statement text
        return false;
    // Any result other than a row or done is thrown; ThrowError never returns, so no value is
    // needed after it.
    int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    mDb.ThrowError(rc);
}

int Statement::ColumnCount() const {
    return mStmt ? sqlite3_column_count(mStmt) : 0;
}

// These two need a prepared statement, and Column also needs a row, that is, a Step that returned
// true.
QString Statement::ColumnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(mStmt, column));
}

Variant Statement::Column(int column) const {
    switch (sqlite3_column_type(mStmt, column)) {
    case SQLITE_INTEGER:
        return Variant(static_cast<long long>(sqlite3_column_int64(mStmt, column)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(mStmt, column));
    case SQLITE_NULL:
        return Variant();
    default: {
        // Text and blob values both land here, and a blob is decoded as UTF-8. The text is fetched
        // before the byte count, the order SQLite needs for the count to match the converted text.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
        return Variant(QString::fromUtf8(text, sqlite3_column_bytes(mStmt, column)));
    }
    }
}

void Statement::Reset() {
    if (mStmt) {
        sqlite3_reset(mStmt);
        // Clearing the bindings sets every parameter back to NULL, so a later Bind with fewer
        // values leaves no stale ones.
        sqlite3_clear_bindings(mStmt);
    }
}

// ---- SQLiteDatabase

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::OpenInMemory() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is wrapped before rc is checked, because sqlite3_open_v2 usually returns a handle
    // even on failure: ThrowError can then read its message, and the destructor closes it when the
    // exception unwinds.
    std::shared_ptr<SQLiteDatabase> result(new SQLiteDatabase(db));
    if (rc != SQLITE_OK)
        result->ThrowError(rc);
    return result;
}

std::shared_ptr<SQLiteDatabase> SQLiteDatabase::OpenFile(const QString& path, bool create, FileLocks locks) {
    sqlite3* db = nullptr;
    // Without create, a file that does not exist fails to open and throws.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    // SQLite's file layer without locks still reads a write-ahead log, which its "nolock" option refuses.
    const char* fileLayer = locks == FileLocks::None ? "unix-none" : nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, fileLayer);
    std::shared_ptr<SQLiteDatabase> result(new SQLiteDatabase(db));
    if (rc != SQLITE_OK)
        result->ThrowError(rc);
    return result;
}

bool SQLiteDatabase::HasMoved() {
    int moved = 0;
    // A failed file control counts as not moved.
    return sqlite3_file_control(mDb, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

sqlite3_file* SQLiteDatabase::File() {
    sqlite3_file* file = nullptr;
    // A null result means "cannot tell", and FileSize and ReadFromFile fall back on it.
    if (sqlite3_file_control(mDb, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return nullptr;
    return file;
}

qint64 SQLiteDatabase::FileSize() {
    sqlite3_file* file = File();
    sqlite3_int64 size = 0;
    return file && file->pMethods->xFileSize(file, &size) == SQLITE_OK ? size : -1;
}

QByteArray SQLiteDatabase::ReadFromFile(qint64 offset, int size) {
    sqlite3_file* file = File();
    if (!file)
        return {};
    QByteArray bytes(size, '\0');
    // When the file ends before offset + size, SQLite's xRead returns a short-read code instead of
    // SQLITE_OK, so the caller gets empty bytes rather than a partial buffer.
    const int rc = file->pMethods->xRead(file, bytes.data(), size, offset);
    if (rc == SQLITE_OK)
        return bytes;
    return {};
}

SQLiteDatabase::~SQLiteDatabase() {
    sqlite3_close_v2(mDb);
}

void SQLiteDatabase::ThrowError(int code) const {
    // Masking with 0xff reduces an extended code to its primary one; for example, 517 & 0xff is 5,
    // SQLITE_BUSY. Exchanging the stored exception for null means it is rethrown only once.
    if (mBusyFailure && (code & 0xff) == SQLITE_BUSY)
        std::rethrow_exception(std::exchange(mBusyFailure, nullptr));
    QString message = mDb ? QString::fromUtf8(sqlite3_errmsg(mDb)) : QString::fromUtf8(sqlite3_errstr(code));
    // The connection's message is used only when its last error code equals code. Otherwise, as
    // with SQLITE_NOMEM passed directly from Serialize, the generic text for code is used.
    if (message.isEmpty() || (mDb && sqlite3_errcode(mDb) != code))
        message = QString::fromUtf8(sqlite3_errstr(code));
    throw DatabaseException(message, code & 0xff);
}

void SQLiteDatabase::ExecuteSQL(const QString& sql, const std::vector<Variant>& parameters) {
    Statement statement(*this, sql);
    statement.Bind(parameters);
    // Rows produced by the statement are stepped through and discarded.
    while (statement.Step()) {
    }
}

RowSet SQLiteDatabase::SelectSQL(const QString& sql, const std::vector<Variant>& parameters) {
    Statement statement(*this, sql);
    statement.Bind(parameters);
    RowSet result;
    // Column names are read before the first Step. A statement with empty text gives zero columns
    // and zero rows.
    int columns = statement.ColumnCount();
    for (int c = 0; c < columns; ++c)
        result.columns.append(statement.ColumnName(c));
    while (statement.Step()) {
        std::vector<Variant> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(statement.Column(c));
        result.rows.push_back(std::move(row));
    }
    return result;
}

qint64 SQLiteDatabase::Changes() const {
    return sqlite3_changes64(mDb);
}
qint64 SQLiteDatabase::LastRowID() const {
    return sqlite3_last_insert_rowid(mDb);
}

int SQLiteDatabase::PageSize() {
    RowSet rs = SelectSQL(QStringLiteral("PRAGMA page_size"));
    return rs.IsEmpty() ? 0 : static_cast<int>(rs.rows[0][0].IntegerValue());
}

void SQLiteDatabase::SetBusyTimeout(int milliseconds) {
    // SQLite keeps only one busy handler, so this call and SetBusyHandler replace each other.
    sqlite3_busy_timeout(mDb, milliseconds);
}

void SQLiteDatabase::SetBusyHandler(std::function<bool()> handler) {
    mBusyHandler = std::move(handler);
    // An empty function removes the handler. this is passed as the context so that LookAgain can
    // reach the stored function.
    sqlite3_busy_handler(mDb, mBusyHandler ? &SQLiteDatabase::LookAgain : nullptr, this);
}

// Returning 0 makes SQLite give up with SQLITE_BUSY. That code reaches ThrowError, which rethrows
// the stored exception in place of the generic message.
int SQLiteDatabase::LookAgain(void* connection, int) {
    auto* db = static_cast<SQLiteDatabase*>(connection);
    // No exception may cross SQLite's own frames.
    try {
        return db->mBusyHandler() ? 1 : 0;
    } catch (...) {
        db->mBusyFailure = std::current_exception();
        return 0;
    }
}

void SQLiteDatabase::Checkpoint() {
    // What is left in the log the next checkpoint puts there; there is nothing to tell.
    sqlite3_wal_checkpoint_v2(mDb, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void SQLiteDatabase::BackupTo(SQLiteDatabase& destination) {
    // Source and destination are both the "main" schema. A null backup object means the
    // destination connection holds the error.
    sqlite3_backup* backup = sqlite3_backup_init(destination.mDb, "main", mDb, "main");
    if (!backup)
        destination.ThrowError(sqlite3_errcode(destination.mDb));
    // A page count of -1 copies every page in one step. Finish is called before any throw, so the
    // backup object is always released.
    int rc = sqlite3_backup_step(backup, -1);
    int finish = sqlite3_backup_finish(backup);
    // A busy source may carry what its busy handler threw.
    if (rc != SQLITE_DONE)
        ThrowError(rc);
    if (finish != SQLITE_OK)
        destination.ThrowError(finish);
}

void SQLiteDatabase::Image::Free::operator()(unsigned char* bytes) const {
    // Serialize's bytes come from SQLite's allocator, so they must go back through sqlite3_free.
    sqlite3_free(bytes);
}

SQLiteDatabase::Image SQLiteDatabase::Serialize() {
    // The image would hold rows that the open transaction may still roll back; the online backup refused
    // such a copy in the same words.
    if (!sqlite3_get_autocommit(mDb))
        throw DatabaseException(QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)), SQLITE_BUSY);
    Image image;
    sqlite3_int64 size = 0;
    // Flags 0 ask SQLite for a fresh copy that the caller owns. A null result is reported as out
    // of memory.
    image.bytes.reset(sqlite3_serialize(mDb, "main", &size, 0));
    if (!image.bytes)
        ThrowError(SQLITE_NOMEM);
    image.size = size;
    return image;
}

// ---- Transaction

namespace {
// The counter is atomic, so Transactions created on different threads still get distinct names.
std::atomic<int> gSavepointCounter{0};
}

Transaction::Transaction(SQLiteDatabase& db)
    : mDb(db), mName(QStringLiteral("plenmoor_sp%1").arg(++gSavepointCounter)) {
    mDb.ExecuteSQL(QStringLiteral("SAVEPOINT ") + mName);
}

Transaction::~Transaction() {
    if (!mDone) {
        try {
            Rollback();
        } catch (const RuntimeException&) {
            // A failed rollback in a destructor cannot be reported further; the savepoint stays open
            // and the connection reports the next error.
        }
    }
}

void Transaction::Commit() {
    // If RELEASE throws, mDone stays false, and the destructor then tries a rollback.
    mDb.ExecuteSQL(QStringLiteral("RELEASE ") + mName);
    mDone = true;
}

void Transaction::Rollback() {
    // mDone is set first, so a rollback that throws is not tried again by the destructor. ROLLBACK
    // TO leaves the savepoint open, which is why a RELEASE follows it.
    mDone = true;
    mDb.ExecuteSQL(QStringLiteral("ROLLBACK TO ") + mName);
    mDb.ExecuteSQL(QStringLiteral("RELEASE ") + mName);
}
