#include "core/document/Database.h"

#include "core/base/Alerts.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/WaitCursor.h"
#include "core/document/DocumentFile.h"

#include <QDebug>
#include <QFileInfo>
#include <vector>

namespace Module_Database {

namespace {

std::shared_ptr<SQLiteDatabase> gMainDatabase;
QString gMainDatabaseFile;
// The document's file as this program last read or wrote it.
FileState gMainFileState;
QString gLastDocumentFile;
// That file as this program last read or wrote it.
FileState gLastDocumentState;
bool gChanged = false;
std::function<void()> gReadHook;

std::vector<std::function<void()>>& Hooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// A connection to the file that waits for another program's lock until the deadline, or, on a file system
// without locks, keeps a write-ahead log's index in its own memory instead of the shared file that would
// need locks.
std::shared_ptr<SQLiteDatabase> ConnectTo(const QString& file, SQLiteDatabase::FileLocks locks,
                                          const LockDeadline& deadline) {
    auto db = SQLiteDatabase::OpenFile(file, false, locks);
    if (locks == SQLiteDatabase::FileLocks::None)
        db->ExecuteSQL(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    else
        deadline.WaitOn(*db);
    return db;
}

// In write-ahead mode the last connection to close removes the log, once it is all in the file. When nothing
// was written into the log since the read began (or into the one the read made itself), the file holds just
// what the read saw, with the log as it stood then, or none once removed. Otherwise the file is known as it
// stood before the read: the frames written since are changes that this window has not seen.
FileState StateOnceLetGo(const FileState& held, const FileFound& log, const FileState& before,
                         const FileStamp& logBefore) {
    if (!log.Found())
        return held;
    const FileStamp now = log.Stamp();
    if (!(logBefore.exists ? now.SameContent(logBefore) : now.size == 0))
        return before;
    return log.Removed() ? WrittenState(held.file) : FileState{held.file, before.log, held.journal};
}

// Copies the file's database into memory and answers the state of the file it read. Another copy of this
// program may replace the file while this one waits for its lock: the file waited on is then no longer the
// document, and the one now in its place is read instead, at once, as often as that happens within the one
// deadline. The file is asked whether it was replaced once its first page is read under the lock, before the
// whole of it is read. Its state is taken through handles of the file and of its log found before SQLite let
// go of them, never by the name afterwards, where another copy's save may by then have put its own file.
FileState ReadFileInto(const QString& file, SQLiteDatabase& memory) {
    const LockDeadline deadline(
        [file] { RefuseJournalsThatAreNoFiles(DocumentUse::Open, file, WriteTarget(file)); });
    const auto locks = LocksOf(file);
    for (;;) {
        const QString target = WriteTarget(file);
        // SQLite looks for a journal beside the file that a link to the document names, opening the name as a
        // file; the user hears of it in a message instead of a window that never comes.
        RefuseJournalsThatAreNoFiles(DocumentUse::Open, file, target);
        const QString logName = target + QLatin1String(SQLiteFiles::kWriteAheadLogSuffix);
        // Found before SQLite opens the name: should another file come to bear it in between, the state kept
        // is of a file no longer there, and the next save asks.
        const FileFound read(target);
        const FileState before = StateOf(read, target);
        const FileStamp logBefore = StampOf(logName);
        auto source = ConnectTo(file, locks, deadline);
        try {
            source->ExecuteSQL(QStringLiteral("BEGIN"));
            // Takes the lock and reads the first page, not the schema: only the copy in memory needs it.
            source->ExecuteSQL(QStringLiteral("PRAGMA schema_version"));
        } catch (const DatabaseException& e) {
            if (!IsBusy(e) || deadline.hasExpired() || !source->HasMoved())
                throw;
            continue;
        }
        if (source->HasMoved() && !deadline.hasExpired())
            continue;
        source->BackupTo(memory);
        const FileFound log(logName);
        const bool moved = source->HasMoved();
        // The state is taken while the read still holds the file, so that no other program can have written
        // it meanwhile; a journal that a killed program left has been put into it by the read itself. In
        // rollback mode the lock ends with the transaction. In write-ahead mode it lasts until the connection
        // closes, and the close would put the log into the file after the state is taken: the log goes in
        // first.
        const bool writeAhead = log.Found();
        if (writeAhead) {
            source->ExecuteSQL(QStringLiteral("COMMIT"));
            source->Checkpoint();
        }
        const FileState held = StateOf(read, target);
        if (!writeAhead)
            source->ExecuteSQL(QStringLiteral("COMMIT"));
        source.reset();
        if (gReadHook)
            gReadHook();
        if (!moved || deadline.hasExpired())
            return StateOnceLetGo(held, log, before, logBefore);
    }
}

void BindFile(const QString& file, const FileState& state) {
    gMainDatabaseFile = file;
    gMainFileState = state;
    emit Notifier().MainDatabaseFileChanged(file);
}

// Both name one file; an empty name names none.
bool SamePath(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool IsMainDatabaseFile(const QString& file) {
    return SamePath(file, gMainDatabaseFile);
}

void Adopt(std::shared_ptr<SQLiteDatabase> db) {
    for (const auto& hook : Hooks())
        hook();
    gMainDatabase = std::move(db);
    emit Notifier().DocumentReplaced();
}

} // namespace

DocumentNotifier& Notifier() {
    static DocumentNotifier notifier;
    return notifier;
}

std::shared_ptr<SQLiteDatabase> MainDatabase() {
    return gMainDatabase;
}

SQLiteDatabase& DB() {
    if (!gMainDatabase)
        throw NilObjectException(QStringLiteral("No document is open"));
    return *gMainDatabase;
}

QString MainDatabaseFile() {
    return gMainDatabaseFile;
}

void SetMainDatabaseFile(const QString& file) {
    // A file taken right after this program wrote it stands as written: a save of another copy since then
    // is a change outside this window.
    BindFile(file, SamePath(file, gLastDocumentFile) ? gLastDocumentState : StateOf(WriteTarget(file)));
}

QString LastDocumentFile() {
    return gLastDocumentFile;
}

FileState MainDatabaseFileState() {
    return gMainFileState;
}

bool MainDatabaseFileChangedOnDisk() {
    if (gMainDatabaseFile.isEmpty())
        return false;
    const FileState now = StateOf(WriteTarget(gMainDatabaseFile));
    return now.file.exists && !(now == gMainFileState);
}

void DocumentWritten(const QString& document, const FileState& state) {
    if (IsMainDatabaseFile(document))
        gMainFileState = state;
    gLastDocumentFile = document;
    gLastDocumentState = state;
}

bool Changed() {
    return gChanged;
}

void SetChanged(bool changed) {
    gChanged = changed;
    emit Notifier().ChangedFlagChanged(changed);
}

void AddDocumentReplacedHook(std::function<void()> hook) {
    Hooks().push_back(std::move(hook));
}

bool HasDocument() {
    return gMainDatabase != nullptr;
}

void SetReadHookForTesting(std::function<void()> hook) {
    gReadHook = std::move(hook);
}

void ResetForTesting() {
    for (const auto& hook : Hooks())
        hook();
    gMainDatabase.reset();
    gMainDatabaseFile.clear();
    gMainFileState = {};
    gLastDocumentFile.clear();
    gLastDocumentState = {};
    gChanged = false;
}

const QStringList& SchemaStatements() {
    static const QStringList statements = {
        QStringLiteral(
            "CREATE TABLE Registrars (Reg_ID INTEGER, LastName TEXT, FirstName TEXT, ShortName TEXT, "
            "Level INTEGER DEFAULT 1, Transition TEXT DEFAULT 'start', Notes TEXT, "
            "PRIMARY KEY(Reg_ID))"),
        QStringLiteral(
            "CREATE TABLE Shifts (Shift_ID INTEGER, Name TEXT DEFAULT 'New Shift', ShortName TEXT, "
            "Type INTEGER DEFAULT %1, ShiftTime TEXT, BlockStartDay INTEGER DEFAULT 0, "
            "Duration INTEGER DEFAULT 1, BlockDaysPre INTEGER DEFAULT 0, "
            "BlockDaysPost INTEGER DEFAULT 0, Participants INTEGER DEFAULT 0, "
            "PRIMARY KEY(Shift_ID))")
            .arg(496),
        QStringLiteral(
            "CREATE TABLE ShiftRules (Rule_ID INTEGER, Type TEXT DEFAULT 'MinSumLevel', Rule TEXT, "
            "PRIMARY KEY(Rule_ID))"),
        QStringLiteral(
            "CREATE TABLE Leave (Leave_ID INTEGER, Reg_fID INTEGER, Type STRING, StartSQLDate TEXT, "
            "EndSQLDate TEXT, PRIMARY KEY(Leave_ID))"),
        QStringLiteral("CREATE TABLE LeaveTypes (Type_ID INTEGER,LeaveName TEXT,LeaveShortName TEXT,PRIMARY "
                       "KEY(Type_ID))"),
        QStringLiteral(
            "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Annual Leave', 'Annual L')"),
        QStringLiteral(
            "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Maternity Leave', 'Mat L')"),
        QStringLiteral(
            "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Study Leave', 'Study L')"),
        QStringLiteral("INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Exam Leave', 'Exam L')"),
        QStringLiteral("INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('ADO', 'ADO')"),
        QStringLiteral("INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('RDO', 'RDO')"),
        QStringLiteral(
            "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Secondment', 'Secondment')"),
        QStringLiteral("CREATE TABLE Terms (Term_ID INTEGER, Year INTEGER, TermNo INTEGER, StartDate TEXT, "
                       "EndDate TEXT, Participants TEXT, Shifts TEXT, ShiftRules TEXT, DailyRoster TEXT, "
                       "PRIMARY KEY(Term_ID))"),
        QStringLiteral("CREATE TABLE PublicHolidays (PubHol_ID INTEGER, SQLDate TEXT, Name TEXT, PRIMARY "
                       "KEY(PubHol_ID))"),
    };
    return statements;
}

namespace {

bool RunSchema(SQLiteDatabase& db) {
    QStringList failures;
    for (const QString& statement : SchemaStatements()) {
        try {
            db.ExecuteSQL(statement);
        } catch (const DatabaseException& e) {
            failures << QStringLiteral("Error %1 - %2").arg(e.ErrorNumber()).arg(e.Message());
        }
    }
    if (failures.isEmpty())
        return true;
    Module_ErrorHandling::LogDebugError(QStringLiteral("Module_Database.CreateMainDatabaseSchema\n") +
                                            failures.join(QLatin1Char('\n')),
                                        true);
    return false;
}

} // namespace

bool CreateMainDatabaseSchema() {
    return RunSchema(DB());
}

namespace {

// The schema is read here first, in one query: a file whose schema is damaged throws DatabaseException.
bool HasDocumentTables(SQLiteDatabase& db) {
    static const QStringList kTables = {"Registrars", "Shifts", "ShiftRules",    "Leave",
                                        "LeaveTypes", "Terms",  "PublicHolidays"};
    static const QString kQuery =
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('") +
        kTables.join(QStringLiteral("', '")) + QStringLiteral("')");
    return db.SelectSQL(kQuery).rows.at(0).at(0).IntegerValue() == kTables.size();
}

} // namespace

bool OpenMainDatabase(const QString& file) {
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    if (!OpenMainDatabaseInMemory(file))
        return false;
    SetChanged(true);
    return true;
}

bool OpenMainDatabaseInMemory(const QString& file) {
    std::shared_ptr<SQLiteDatabase> memory;
    FileState state;
    bool document = false;
    try {
        memory = SQLiteDatabase::OpenInMemory();
        if (file.isEmpty()) {
            memory->ExecuteSQL(QStringLiteral("PRAGMA page_size = 8192;"));
            if (!RunSchema(*memory))
                return false;
            Adopt(std::move(memory));
            SetChanged(true);
            return true;
        }
        const WaitCursor wait;
        state = ReadFileInto(file, *memory);
        document = HasDocumentTables(*memory);
    } catch (const DatabaseException& e) {
        // The caller says that the document could not be opened; the reason goes to the log only, so that
        // one failed open shows one message.
        qWarning().noquote() << "Failed to create backup database. Error:" << e.Message();
        Module_ErrorHandling::LogReport(e, QStringLiteral("Module_Database.OpenMainDatabaseInMemory"));
        return false;
    }
    if (!document) {
        qWarning().noquote() << "Not a roster document:" << file;
        return false;
    }
    Adopt(std::move(memory));
    BindFile(file, state);
    gLastDocumentFile = file;
    gLastDocumentState = state;
    return true;
}

} // namespace Module_Database
