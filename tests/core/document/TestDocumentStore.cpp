// The document schema and the copies of the document between memory and file.
#include "FileSizeLimit.h"
#include "Fixtures.h"
#include "HookGuard.h"
#include "OtherProgram.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"
#include "WithoutPrivileges.h"

#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 RegistrarCountInFile(const QString& path) {
    return SQLiteDatabase::OpenFile(path, false)
        ->SelectSQL("SELECT count(*) FROM Registrars")
        .rows[0][0]
        .IntegerValue();
}

qint64 Scalar(const QString& sql) {
    return Module_Database::DB().SelectSQL(sql).rows.at(0).at(0).IntegerValue();
}

// A new document holding one registrar, saved at the path: the old file that a failed write must keep.
bool SaveFirstDocument(const QString& path) {
    Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('Before')");
    return Module_Database::ExportDatabase(path);
}

// The file descriptors this process holds open.
qsizetype OpenDescriptors() {
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// The bytes of a roster document made by another program and damaged so: "schema" cuts one table's
// statement short, so that SQLite cannot read the schema; "cut" cuts the file to half its length.
QByteArray DamagedDocument(const QString& damage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.qvdblite");
    {
        auto file = SQLiteDatabase::OpenFile(path, true);
        for (const QString& statement : Module_Database::SchemaStatements())
            file->ExecuteSQL(statement);
        if (damage == "schema") {
            file->ExecuteSQL("PRAGMA writable_schema = ON");
            file->ExecuteSQL("UPDATE sqlite_master SET sql = 'CREATE TABLE Shifts (' WHERE name = 'Shifts'");
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return damage == "cut" ? file.read(file.size() / 2) : file.readAll();
}

// The cursor the window shows as each SQLite connection to the file is made, through SQLite's automatic
// extensions, which run at every connection's start.
class CursorAtConnect {
public:
    explicit CursorAtConnect(const QString& file) {
        Watched() = QFileInfo(file).canonicalFilePath();
        Seen().clear();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Note));
    }
    ~CursorAtConnect() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Note));
        Watched().clear();
    }
    CursorAtConnect(const CursorAtConnect&) = delete;
    CursorAtConnect& operator=(const CursorAtConnect&) = delete;
    // One shape per connection to the file; -1 where no cursor of the program's own was shown.
    QList<int> Shapes() const { return Seen(); }

private:
    static QString& Watched() {
        static QString file;
        return file;
    }
    static QList<int>& Seen() {
        static QList<int> shapes;
        return shapes;
    }
    static int Note(sqlite3* db, char**, const sqlite3_api_routines*) {
        const char* name = sqlite3_db_filename(db, "main");
        if (name && *name && QFileInfo(QFile::decodeName(name)).canonicalFilePath() == Watched()) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            Seen() << (cursor ? int(cursor->shape()) : -1);
        }
        return SQLITE_OK;
    }
};

} // namespace

class TestDocumentStore : public QObject {
    Q_OBJECT
private slots:
    void init() { Module_Database::ResetForTesting(); }
    void cleanup() {
        Module_Database::SetWriteFaultForTesting({});
        Module_Database::SetTemporaryMadeHookForTesting({});
    }

    void newDocumentHasTheSchemaVerbatim() {
        QVERIFY(Module_Database::OpenMainDatabaseInMemory(QString()));
        QVERIFY(Module_Database::Changed());
        QVERIFY(Module_Database::MainDatabaseFile().isEmpty());
        SQLiteDatabase& db = Module_Database::DB();
        RowSet tables = db.SelectSQL("SELECT sql FROM sqlite_master ORDER BY rowid");
        QStringList created;
        for (const QString& statement : Module_Database::SchemaStatements()) {
            if (statement.startsWith("CREATE"))
                created << statement;
        }
        QCOMPARE(tables.RowCount(), 7);
        for (qsizetype i = 0; i < created.size(); ++i)
            QCOMPARE(tables.rows[i][0].StringValue(), created[i]);
        QVERIFY(created.contains("CREATE TABLE LeaveTypes (Type_ID INTEGER,LeaveName TEXT,LeaveShortName "
                                 "TEXT,PRIMARY KEY(Type_ID))"));
        QCOMPARE(db.PageSize(), 8192);

        RowSet leaveTypes = db.SelectSQL("SELECT Type_ID, LeaveName, LeaveShortName FROM LeaveTypes");
        const QStringList names = {"Annual Leave", "Maternity Leave", "Study Leave", "Exam Leave", "ADO",
                                   "RDO",          "Secondment"};
        QCOMPARE(leaveTypes.RowCount(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(leaveTypes.rows[i][0].IntegerValue(), i + 1);
            QCOMPARE(leaveTypes.rows[i][1].StringValue(), names[i]);
        }
        QCOMPARE(leaveTypes.rows[1][2].StringValue(), QString("Mat L"));
        for (const char* table : {"Registrars", "Shifts", "ShiftRules", "Leave", "Terms", "PublicHolidays"})
            QCOMPARE(Scalar(QString("SELECT count(*) FROM %1").arg(table)), 0);
    }

    void columnDefaultsAndLeaveTypeAffinity() {
        SQLiteDatabase& db = Fixtures::NewDocument();
        db.ExecuteSQL("INSERT INTO Registrars DEFAULT VALUES");
        db.ExecuteSQL("INSERT INTO Shifts DEFAULT VALUES");
        db.ExecuteSQL("INSERT INTO ShiftRules DEFAULT VALUES");
        Dictionary reg = db.SelectSQL("SELECT * FROM Registrars").RowDictionary(0);
        QCOMPARE(reg.Value("Level").IntegerValue(), 1);
        QCOMPARE(reg.Value("Transition").StringValue(), QString("start"));
        QVERIFY(reg.Value("LastName").IsNull());
        Dictionary shift = db.SelectSQL("SELECT * FROM Shifts").RowDictionary(0);
        QCOMPARE(shift.Value("Name").StringValue(), QString("New Shift"));
        QCOMPARE(shift.Value("Type").IntegerValue(), 496);
        QCOMPARE(shift.Value("Duration").IntegerValue(), 1);
        for (const char* column : {"BlockStartDay", "BlockDaysPre", "BlockDaysPost", "Participants"})
            QCOMPARE(shift.Value(column).IntegerValue(), 0);
        QCOMPARE(db.SelectSQL("SELECT Type FROM ShiftRules").rows[0][0].StringValue(),
                 QString("MinSumLevel"));

        // The column is declared STRING: a numeric name comes back as a number, which readers turn to text.
        db.ExecuteSQL("INSERT INTO Leave (Reg_fID, Type) VALUES (1, ?)", {"12"});
        Variant type = db.SelectSQL("SELECT Type FROM Leave").rows[0][0];
        QCOMPARE(type.GetType(), Variant::Type::Integer);
        QCOMPARE(type.StringValue(), QString("12"));
    }

    void secondSchemaRunFailsButStillSeeds() {
        Fixtures::NewDocument();
        QVERIFY(!Module_Database::CreateMainDatabaseSchema());
        QCOMPARE(Scalar("SELECT count(*) FROM LeaveTypes"), 14);
        QCOMPARE(Scalar("SELECT max(Type_ID) FROM LeaveTypes"), 14);
    }

    void saveAndOpenRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Week 3.qvdblite");
        SQLiteDatabase& db = Fixtures::NewDocument();
        db.ExecuteSQL("INSERT INTO Registrars (LastName, FirstName) VALUES (?, ?)", {"O'Brien", "Siobhán"});
        QVERIFY(Module_Database::ExportDatabase(path));

        Module_Database::SetChanged(false);
        QSignalSpy replaced(&Module_Database::Notifier(),
                            &Module_Database::DocumentNotifier::DocumentReplaced);
        QVERIFY(Module_Database::OpenMainDatabase(path));
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(Module_Database::MainDatabaseFile(), path);
        QVERIFY(Module_Database::Changed());
        RowSet rows = Module_Database::DB().SelectSQL("SELECT LastName, FirstName FROM Registrars");
        QCOMPARE(rows.rows[0][1].StringValue(), QString("Siobhán"));
        QCOMPARE(Module_Database::DB().PageSize(), 8192);

        // A change in memory reaches the file only through a save.
        Module_Database::DB().ExecuteSQL("DELETE FROM Registrars");
        QVERIFY(Module_Database::OpenMainDatabase(path));
        QCOMPARE(Scalar("SELECT count(*) FROM Registrars"), 1);
    }

    void openedFileKeepsItsPageSize() {
        QTemporaryDir dir;
        const QString path = dir.filePath("small-pages.qvdblite");
        {
            auto file = SQLiteDatabase::OpenFile(path, true);
            file->ExecuteSQL("PRAGMA page_size = 1024");
            for (const QString& statement : Module_Database::SchemaStatements())
                file->ExecuteSQL(statement);
            file->ExecuteSQL("INSERT INTO Terms DEFAULT VALUES");
        }
        QVERIFY(Module_Database::OpenMainDatabase(path));
        QCOMPARE(Module_Database::DB().PageSize(), 1024);
        QCOMPARE(Scalar("SELECT count(*) FROM Terms"), 1);
    }

    void failedOpenKeepsTheOpenDocument_data() {
        QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not a database")
            << QByteArray("This is a plain text file, not a roster.\n").repeated(200);
        QTest::newRow("a roster whose schema cannot be read") << DamagedDocument("schema");
        QTest::newRow("a roster cut to half its length") << DamagedDocument("cut");
    }
    void failedOpenKeepsTheOpenDocument() {
        QFETCH(QByteArray, content);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString good = dir.filePath("good.qvdblite");
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('Keep')");
        QVERIFY(Module_Database::ExportDatabase(good));
        QVERIFY(Module_Database::OpenMainDatabase(good));
        Module_Database::SetChanged(false);
        auto before = Module_Database::MainDatabase();

        const QString bad = dir.filePath("bad.qvdblite");
        if (!content.isEmpty()) {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(!Module_Database::OpenMainDatabase(bad));
        QCOMPARE(Module_Database::MainDatabase(), before);
        QCOMPARE(Module_Database::MainDatabaseFile(), good);
        QVERIFY(!Module_Database::Changed());
        QCOMPARE(Scalar("SELECT count(*) FROM Registrars"), 1);
    }

    // A save may wait for another program's lock: the window shows it waits, and no longer once a
    // message says why the save failed.
    void theSaveShowsTheWaitCursorUntilItEnds() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveFirstDocument(path));
        const QCursor* during = nullptr;
        Module_Database::SetWriteFaultForTesting([&] {
            during = QGuiApplication::overrideCursor();
            QVERIFY(during && during->shape() == Qt::WaitCursor);
            throw IOException("Disk full");
        });

        QVERIFY(!Module_Database::ExportDatabase(path));

        QVERIFY(during);
        QCOMPARE(dialogs->Texts(), QStringList{"An error occurred. Error: Disk full"});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // An open may wait for another program's lock as a save does: the window shows it waits while the open
    // connects to the file, and no longer once the open has ended, a failed one included.
    void theOpenShowsTheWaitCursorUntilItEnds_data() {
        QTest::addColumn<bool>("document");
        QTest::newRow("a document") << true;
        QTest::newRow("a file that is no database") << false;
    }
    void theOpenShowsTheWaitCursorUntilItEnds() {
        QFETCH(bool, document);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        if (document) {
            QVERIFY(SaveFirstDocument(path));
        } else {
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            QCOMPARE(junk.write(QByteArray(4096, 'x')), 4096);
        }
        const CursorAtConnect watch(path);

        QCOMPARE(Module_Database::OpenMainDatabase(path), document);

        QCOMPARE(watch.Shapes(), QList<int>{Qt::WaitCursor});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void failedWriteLeavesTheOldFileUntouched() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveFirstDocument(path));
        const QByteArray before = Fixtures::FileHash(path);

        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('After')");
        Module_Database::SetWriteFaultForTesting([] { throw IOException("Disk full"); });
        QVERIFY(!Module_Database::ExportDatabase(path));
        QCOMPARE(dialogs->Texts(), QStringList{"An error occurred. Error: Disk full"});
        QCOMPARE(Fixtures::FileHash(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
    }

    void changeBehindTheProgramIsNoticed_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("noticed");
        QTest::newRow("untouched") << "none" << false;
        QTest::newRow("saved in place by another program") << "in place" << true;
        QTest::newRow("a copy put in its place, same size and time") << "copy over" << true;
        QTest::newRow("only its modification time moved") << "touched" << true;
        QTest::newRow("removed: written again as before") << "removed" << false;
        QTest::newRow("saved by this program since") << "own save" << false;
        QTest::newRow("rewritten in place, same size, time put back") << "same size" << true;
    }
    void changeBehindTheProgramIsNoticed() {
        QFETCH(QString, change);
        QFETCH(bool, noticed);
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        const QByteArray native = QFile::encodeName(path);
        Fixtures::NewDocument();
        QVERIFY(Module_Database::ExportDatabase(path));
        // Saved a minute ago, so that a write now cannot share its time with that save.
        struct stat saved {};
        QCOMPARE(::stat(native.constData(), &saved), 0);
        saved.st_mtim.tv_sec -= 60;
        const timespec times[2] = {saved.st_mtim, saved.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
        QVERIFY(Module_Database::OpenMainDatabase(path));
        QVERIFY(!Module_Database::MainDatabaseFileChangedOnDisk());

        if (change == "in place") {
            SQLiteDatabase::OpenFile(path, false)
                ->ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('X')");
        } else if (change == "copy over") {
            const QByteArray copy = QFile::encodeName(dir.filePath("copy"));
            QVERIFY(QFile::copy(path, dir.filePath("copy")));
            QCOMPARE(::utimensat(AT_FDCWD, copy.constData(), times, 0), 0);
            QCOMPARE(std::rename(copy.constData(), native.constData()), 0);
            QCOMPARE(QFileInfo(path).size(), saved.st_size);
        } else if (change == "touched") {
            const timespec later[2] = {{saved.st_mtim.tv_sec + 1, saved.st_mtim.tv_nsec},
                                       {saved.st_mtim.tv_sec + 1, saved.st_mtim.tv_nsec}};
            QCOMPARE(::utimensat(AT_FDCWD, native.constData(), later, 0), 0);
        } else if (change == "removed") {
            QVERIFY(QFile::remove(path));
        } else if (change == "own save") {
            Module_Database::WriteDocumentToFile(path);
        } else if (change == "same size") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray bytes = file.readAll();
            QVERIFY(file.seek(0));
            QCOMPARE(file.write(bytes), bytes.size());
            file.close();
            QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
        }
        QCOMPARE(Module_Database::MainDatabaseFileChangedOnDisk(), noticed);
    }

    void fullDiskHalfWayLeavesTheOldFileUntouched() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveFirstDocument(path));
        const QByteArray before = Fixtures::FileHash(path);
        Module_Database::DB().ExecuteSQL("INSERT INTO Terms (DailyRoster) VALUES (?)",
                                         {QString(300000, QLatin1Char('x'))});

        bool written = true;
        {
            FileSizeLimit limit(128 * 1024); // the write stops half-way, as on a full disk
            written = Module_Database::ExportDatabase(path);
        }
        QVERIFY(!written);
        QCOMPARE(dialogs->Texts(), QStringList{"An error occurred. Error: " + QString(std::strerror(EFBIG))});
        QCOMPARE(Fixtures::FileHash(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});

        // With room again the whole document arrives, sound and without any journal beside it.
        QVERIFY(Module_Database::ExportDatabase(path));
        auto file = SQLiteDatabase::OpenFile(path, false);
        QCOMPARE(file->SelectSQL("PRAGMA integrity_check").rows[0][0].StringValue(), QString("ok"));
        QCOMPARE(file->SelectSQL("SELECT length(DailyRoster) FROM Terms").rows[0][0].IntegerValue(), 300000);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
    }

    // The image would hold rows that the transaction may still roll back.
    void saveInsideATransactionIsRefused_data() {
        QTest::addColumn<QString>("begin");
        QTest::newRow("transaction") << "BEGIN";
        QTest::newRow("savepoint") << "SAVEPOINT open";
    }
    void saveInsideATransactionIsRefused() {
        QFETCH(QString, begin);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveFirstDocument(path));
        const QByteArray before = Fixtures::FileHash(path);
        SQLiteDatabase& db = Module_Database::DB();
        db.ExecuteSQL(begin);
        db.ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('Uncommitted')");

        try {
            Module_Database::WriteDocumentToFile(path);
            QFAIL("the save was not refused");
        } catch (const DatabaseException& e) {
            QCOMPARE(e.Message(), QString("database is locked"));
        }
        QCOMPARE(Fixtures::FileHash(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
        db.ExecuteSQL("ROLLBACK");
        QVERIFY(Module_Database::ExportDatabase(path));
    }

    // A save removes the temporary a killed save left, never one that another save is still writing.
    void onlyTemporariesNoOneWritesAreRemoved() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveFirstDocument(path));
        const QString held = ".Roster.qvdblite.plenmoor-save-held";
        const QStringList litter = {".Roster.qvdblite.plenmoor-save-killed",
                                    ".Roster.qvdblite.plenmoor-save-killed-journal"};
        for (const QString& name : litter + QStringList{held}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half a document");
        }
        const int writer = ::open(QFile::encodeName(dir.filePath(held)).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(writer >= 0);
        QCOMPARE(::flock(writer, LOCK_EX | LOCK_NB), 0);

        QVERIFY(Module_Database::ExportDatabase(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({held, "Roster.qvdblite"}));
        ::close(writer);
        QVERIFY(Module_Database::ExportDatabase(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
    }

    // A second save of the same document starts while the first one's temporary is whole but not yet
    // renamed. Into a new file both succeed; over a database file the first holds SQLite's lock on it, which
    // a save within the first cannot wait out, so the second is refused as any other program holding the
    // file for longer than a save takes would be.
    void twoSavesAtOnce_data() {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("a new file: both succeed") << false;
        QTest::newRow("over a database file: the second is refused") << true;
    }
    void twoSavesAtOnce() {
        QFETCH(bool, fileThere);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        if (fileThere)
            QVERIFY(SaveFirstDocument(path));
        else
            Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('Before')");
        bool inner = false;
        bool innerWritten = false;
        Module_Database::SetWriteFaultForTesting([&] {
            if (inner)
                return;
            inner = true;
            innerWritten = Module_Database::ExportDatabase(path);
        });
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('After')");

        QVERIFY(Module_Database::ExportDatabase(path));

        QVERIFY(inner);
        QCOMPARE(innerWritten, !fileThere);
        QCOMPARE(dialogs->Texts(),
                 fileThere
                     ? QStringList{"Another program has \"Roster.qvdblite\" open, so it cannot be saved over "
                                   "now. Close it in the other program and save again, or choose File > Save "
                                   "As... to save a copy of the document under another name."}
                     : QStringList());
        QCOMPARE(RegistrarCountInFile(path), 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
    }

    // Another save's clean-up takes this save's temporary in the moment between its making and its lock:
    // removes it, or removes it and another save makes one of the same name.
    void aTemporaryTakenBeforeItIsLockedIsNotUsed_data() {
        QTest::addColumn<bool>("madeAgain");
        QTest::newRow("removed") << false;
        QTest::newRow("removed, and the name made again by another save") << true;
    }
    void aTemporaryTakenBeforeItIsLockedIsNotUsed() {
        QFETCH(bool, madeAgain);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveFirstDocument(path));
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('After')");
        QString taken;
        int otherSave = -1;
        Module_Database::SetTemporaryMadeHookForTesting([&](const QString& temporary) {
            if (!taken.isEmpty())
                return;
            taken = temporary;
            QFile::remove(temporary);
            if (madeAgain) {
                QFile other(temporary);
                other.open(QIODevice::WriteOnly);
                other.write("another save's document");
                other.close();
                otherSave = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
                ::flock(otherSave, LOCK_EX);
            }
        });

        QVERIFY(Module_Database::ExportDatabase(path));

        QVERIFY(!taken.isEmpty());
        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(Scalar("SELECT count(*) FROM Registrars"), 2);
        QCOMPARE(RegistrarCountInFile(path), 2);
        QStringList expected{"Roster.qvdblite"};
        if (madeAgain) {
            expected.prepend(QFileInfo(taken).fileName());
            QFile other(taken);
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), QByteArray("another save's document"));
            ::close(otherSave);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // What stands in the way of a save, named in the message.
    void refusalsNameWhatStandsInTheWay_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("message"); // %1: the folder
        const QString folder =
            "The folder \"%1\" cannot be written to, so \"Roster.qvdblite\" cannot be "
            "saved there. Choose another folder with File > Save As... to save a copy of the "
            "document.";
        QTest::newRow("a folder that cannot be written") << "folder" << folder;
        QTest::newRow("a journal in a folder that cannot be written") << "folder and journal" << folder;
        // Unlocked, another program could write it during the save.
        QTest::newRow("a file that cannot be read")
            << "unreadable"
            << "\"Roster.qvdblite\" cannot be read, so it cannot be saved over. Choose File > Save As... to "
               "save a copy of the document under another name.";
    }
    void refusalsNameWhatStandsInTheWay() {
        QFETCH(QString, obstacle);
        QFETCH(QString, message);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveFirstDocument(path));
        if (obstacle.contains("journal")) {
            QFile journal(path + "-journal");
            QVERIFY(journal.open(QIODevice::WriteOnly));
            journal.write(QByteArray(512, 'j'));
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        const QByteArray hash = Fixtures::FileHash(path);
        // Open to others, so that a user without privileges reaches it, but theirs to write only where the
        // row says.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(dir.path(), obstacle.startsWith("folder") ? open & ~QFile::WriteOwner
                                                                                : open | QFile::WriteOther));
        QVERIFY(QFile::setPermissions(path, obstacle == "unreadable"
                                                ? QFile::WriteOwner | QFile::WriteOther
                                                : QFile::permissions(path) | QFile::WriteOther));

        const QString shown = RunWithoutPrivileges([&] {
            Module_Database::ExportDatabase(path);
            return dialogs->Texts().join('\n');
        });

        QVERIFY(QFile::setPermissions(dir.path(), open | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        if (shown == kNoUnprivilegedUser)
            QSKIP("root cannot become an unprivileged user here");
        QCOMPARE(shown, message.contains("%1") ? message.arg(dir.path()) : message);
        QCOMPARE(Fixtures::FileHash(path), hash);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
    }

    // A folder that this user may write into but not read (mode 0333) cannot be opened to sync it after the
    // rename. The file holds the document all the same, and the rename is the file system's to keep: the save
    // stands, with nothing to say.
    void aFolderThatCannotBeReadIsSavedInto_data() {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("a new file") << false;
        QTest::newRow("over the document's file") << true;
    }
    void aFolderThatCannotBeReadIsSavedInto() {
        QFETCH(bool, fileThere);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('OLD')");
        if (fileThere) {
            QVERIFY(Module_Database::ExportDatabase(path));
            // Root saves as the user "nobody", whose file it is.
            if (::geteuid() == 0)
                QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('NEW')");
        const QByteArray folder = QFile::encodeName(dir.path());
        QCOMPARE(::chmod(folder.constData(), 0333), 0);

        const QString shown = RunWithoutPrivileges([&] {
            const bool saved = Module_Database::ExportDatabase(path);
            return (QStringList(saved ? "saved" : "not saved") + dialogs->Texts()).join('\n');
        });

        QCOMPARE(::chmod(folder.constData(), 0700), 0);
        if (shown == kNoUnprivilegedUser)
            QSKIP("root cannot become an unprivileged user here");
        QCOMPARE(shown, QString("saved"));
        QCOMPARE(RegistrarsInFile(path), QStringList({"OLD", "NEW"}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
    }

    // A folder that was never there, or that went after the document was saved in it (a USB stick pulled
    // out, a share unmounted).
    void aFolderThatIsNotThereIsNamed_data() {
        QTest::addColumn<bool>("savedThereBefore");
        QTest::newRow("never there") << false;
        QTest::newRow("gone since the last save") << true;
    }
    void aFolderThatIsNotThereIsNamed() {
        QFETCH(bool, savedThereBefore);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString folder = dir.filePath("stick/Rosters");
        const QString path = folder + "/Roster.qvdblite";
        Fixtures::NewDocument();
        if (savedThereBefore) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(Module_Database::ExportDatabase(path));
            QVERIFY(QDir(dir.filePath("stick")).removeRecursively());
        }

        QVERIFY(!Module_Database::ExportDatabase(path));

        QCOMPARE(
            dialogs->Texts(),
            QStringList{"The folder \"" + folder +
                        "\" is not there any more, so \"Roster.qvdblite\" cannot be saved in it. If it is "
                        "on a disk or a network share that was removed, connect it again and save again, "
                        "or choose another folder with File > Save As... to save a copy of the document."});
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!Module_Database::ExportDatabase(QString()));
    }

    // Nothing of a damaged file can be read, so the save that the user asked for replaces it, with its
    // journals, as it replaces a file of any other kind.
    void aDamagedFileIsReplaced_data() {
        QTest::addColumn<QByteArray>("content"); // empty: the document as saved, cut to half its length
        QTest::newRow("SQLite's header, then nothing that can be read")
            << QByteArray("SQLite format 3", 16) + QByteArray(4000, 'x');
        QTest::newRow("SQLite's header cut short")
            << QByteArray("SQLite format 3", 16) + QByteArray(10, '\xff');
        // Its first page says it is longer than it is: SQLite calls it corrupt rather than no database.
        QTest::newRow("the document cut to half its length") << QByteArray();
    }
    void aDamagedFileIsReplaced() {
        QFETCH(QByteArray, content);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveFirstDocument(path));
        if (content.isEmpty()) {
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            content = saved.read(saved.size() / 2);
        }
        for (const QString& name : {path, path + "-journal"}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('After')");

        QVERIFY(Module_Database::ExportDatabase(path));

        QCOMPARE(dialogs->Texts(), QStringList());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarCountInFile(path), 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
    }

    // Another program that removes every temporary the save makes, as soon as it is made: the save gives
    // up after a hundred tries, says so, and leaves nothing behind.
    void aTemporaryThatKeepsVanishingEndsTheSave() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveFirstDocument(path));
        const QByteArray before = Fixtures::FileHash(path);
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('After')");
        int made = 0;
        // Far more than the save tries: a save that never gives up ends here, and succeeds.
        Module_Database::SetTemporaryMadeHookForTesting([&](const QString& temporary) {
            if (++made < 1000)
                QFile::remove(temporary);
        });

        QVERIFY(!Module_Database::ExportDatabase(path));

        QCOMPARE(made, 101);
        QCOMPARE(
            dialogs->Texts(),
            QStringList{"\"Roster.qvdblite\" was not saved: another program removed the file it was "
                        "being written into from the folder \"" +
                        dir.path() +
                        "\" again and again. Save again, or choose another folder with File > Save As... "
                        "to save a copy of the document."});
        QCOMPARE(Fixtures::FileHash(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
    }

    void writeThroughALinkUpdatesTheLinkedDocument() {
        QTemporaryDir dir;
        const QString real = dir.filePath("Real.qvdblite");
        const QString link = dir.filePath("Link.qvdblite");
        QVERIFY(SaveFirstDocument(real));
        QVERIFY(QFile::link(real, link));
        QVERIFY(Module_Database::OpenMainDatabase(link));

        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('After')");
        QVERIFY(Module_Database::ExportDatabase(Module_Database::MainDatabaseFile()));

        QVERIFY(QFileInfo(link).isSymLink());
        auto file = SQLiteDatabase::OpenFile(real, false);
        QCOMPARE(file->SelectSQL("SELECT count(*) FROM Registrars").rows[0][0].IntegerValue(), 2);
    }

    void newFileGetsTheUsualPermissions() {
        QTemporaryDir dir;
        const QString plain = dir.filePath("plain.txt");
        QFile probe(plain);
        QVERIFY(probe.open(QIODevice::WriteOnly)); // as any program creates a file
        probe.close();
        const QString path = dir.filePath("Roster.qvdblite");
        Fixtures::NewDocument();
        QVERIFY(Module_Database::ExportDatabase(path));
        QCOMPARE(QFile::permissions(path), QFile::permissions(plain));

        // An existing file keeps its own.
        const auto own =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        QVERIFY(QFile::setPermissions(path, own));
        QVERIFY(Module_Database::ExportDatabase(path));
        QCOMPARE(QFile::permissions(path), own);
    }

    // The saved file is a new one that takes the old one's place: it keeps the old file's permissions (a
    // roster shared with a group stays so) whatever the user's umask, and a new file gets what the system
    // gives any new file under it.
    void aSaveKeepsTheFilesPermissions_data() {
        QTest::addColumn<int>("mask");     // the user's umask
        QTest::addColumn<int>("existing"); // the file's mode before the save; -1: no file yet
        QTest::addColumn<int>("saved");
        QTest::newRow("a new file, umask 022") << 0022 << -1 << 0644;
        QTest::newRow("a new file, umask 002") << 0002 << -1 << 0664;
        QTest::newRow("a new file, umask 077") << 0077 << -1 << 0600;
        QTest::newRow("a file shared with its group, umask 022") << 0022 << 0664 << 0664;
        QTest::newRow("a file others may read, umask 077") << 0077 << 0644 << 0644;
        QTest::newRow("a file of its owner's only, umask 002") << 0002 << 0600 << 0600;
    }
    void aSaveKeepsTheFilesPermissions() {
        QFETCH(int, mask);
        QFETCH(int, existing);
        QFETCH(int, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        const QByteArray native = QFile::encodeName(path);
        const mode_t userMask = ::umask(mode_t(mask));
        const HookGuard restore([userMask] { ::umask(userMask); });
        if (existing >= 0) {
            QVERIFY(SaveFirstDocument(path));
            QCOMPARE(::chmod(native.constData(), mode_t(existing)), 0);
        } else {
            Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('Before')");
        }
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('After')");

        QVERIFY(Module_Database::ExportDatabase(path));

        struct stat status {};
        QCOMPARE(::stat(native.constData(), &status), 0);
        QCOMPARE(QString::number(status.st_mode & 07777, 8), QString::number(saved, 8));
        QCOMPARE(RegistrarCountInFile(path), 2);
    }

    // Each save opens the folder to sync it, the file to lock it and a temporary to write: none of them
    // stays open after it, however often the user saves or opens in one session.
    void savesLeaveNothingOpen_data() {
        QTest::addColumn<QString>("each");
        QTest::newRow("a save over the file") << "over";
        QTest::newRow("a save into a new file") << "new";
        QTest::newRow("an open, then a save") << "open";
    }
    void savesLeaveNothingOpen() {
        QFETCH(QString, each);
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        // Once first, so that what a run opens once for its whole length is open before the count.
        QVERIFY(SaveFirstDocument(path));
        QVERIFY(Module_Database::OpenMainDatabase(path));
        QVERIFY(Module_Database::ExportDatabase(path));
        const qsizetype before = OpenDescriptors();
        QVERIFY(before > 0);

        for (int round = 0; round < 3; ++round) {
            if (each == "new")
                QVERIFY(QFile::remove(path));
            if (each == "open")
                QVERIFY(Module_Database::OpenMainDatabase(path));
            QVERIFY(Module_Database::ExportDatabase(path));
        }

        QCOMPARE(OpenDescriptors(), before);
    }

    void writeReplacesAnExistingFileWhole() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(100000, 'x'));
        junk.close();
        Fixtures::NewDocument();
        QVERIFY(Module_Database::ExportDatabase(path));
        auto file = SQLiteDatabase::OpenFile(path, false);
        QCOMPARE(file->SelectSQL("SELECT count(*) FROM LeaveTypes").rows[0][0].IntegerValue(), 7);
        QCOMPARE(file->PageSize(), 8192);
    }
};

PLENMOOR_TEST(TestDocumentStore)
#include "TestDocumentStore.moc"
