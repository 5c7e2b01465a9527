// Saving a document whose file other SQLite programs use or used: their journals never reach the saved
// file, and neither during the save nor after it can they write the file it replaced.
#include "ChildRun.h"
#include "Fixtures.h"
#include "ForkedProgram.h"
#include "HookGuard.h"
#include "OtherProgram.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"
#include "WithoutPrivileges.h"

#include "core/document/Database.h"
#include "core/document/DocumentFile.h"
#include "core/document/DocumentSave.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

const QStringList kMine = {QStringLiteral("OLD"), QStringLiteral("MINE")};

// The users whom the tests give files to when they run as root: the one they run a part of a test as
// (RunWithoutPrivileges), and another.
constexpr uid_t kNobody = 65534;
constexpr uid_t kAnotherUser = 1;

// The file given to the user, with those permissions.
bool GiveTo(const QString& path, uid_t user, mode_t mode) {
    const QByteArray native = QFile::encodeName(path);
    return ::chown(native.constData(), user, user) == 0 && ::chmod(native.constData(), mode) == 0;
}

// The folder given to the user with those permissions, inside the test's folder opened to others.
bool ShareFolder(const QTemporaryDir& dir, const QString& folder, uid_t owner, mode_t mode) {
    return ::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0 && GiveTo(folder, owner, mode);
}

// The document's file holds registrar OLD; the open document holds OLD and MINE.
bool SaveOldThenAddMine(const QString& path) {
    Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('OLD')");
    const bool saved = Module_Database::ExportDatabase(path);
    Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('MINE')");
    return saved;
}

// In a child run of this test program: the document it writes into, the registrar it adds, and whether it
// is to find the file free.
const char kOtherDocument[] = "PLENMOOR_OTHER_DOCUMENT";
const char kOtherAdds[] = "PLENMOOR_OTHER_ADDS";
const char kOtherExpects[] = "PLENMOOR_OTHER_EXPECTS";

// Another program in a process of its own (SQLite's locks are a process's: a connection in this one would
// not see them go) adds a registrar to the file. Empty when it could write or was kept out as expected;
// its output otherwise.
QByteArray OtherProcessAdds(const QString& path, const QString& name, bool expected, const char* function) {
    ChildRun other("TestSaveBesideOtherPrograms", QString::fromLatin1(function),
                   {{QString::fromLatin1(kOtherDocument), path},
                    {QString::fromLatin1(kOtherAdds), name},
                    {QString::fromLatin1(kOtherExpects), expected ? "written" : "refused"}});
    return other.Failure(60000);
}

QString IntegrityOf(const QString& path) {
    return SQLiteDatabase::OpenFile(path, false)
        ->SelectSQL("PRAGMA integrity_check")
        .rows[0][0]
        .StringValue();
}

// Counts the SQLite connections that this process makes to the file from now on, through SQLite's automatic
// extensions, which run at every connection's start.
class ConnectionsTo {
public:
    explicit ConnectionsTo(const QString& file) {
        Watched() = QFileInfo(file).canonicalFilePath();
        Count() = 0;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Note));
    }
    ~ConnectionsTo() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Note));
        Watched().clear();
    }
    ConnectionsTo(const ConnectionsTo&) = delete;
    ConnectionsTo& operator=(const ConnectionsTo&) = delete;
    int Made() const { return Count(); }

private:
    static QString& Watched() {
        static QString file;
        return file;
    }
    static std::atomic<int>& Count() {
        static std::atomic<int> count{0};
        return count;
    }
    static int Note(sqlite3* db, char**, const sqlite3_api_routines*) {
        const char* name = sqlite3_db_filename(db, "main");
        if (name && *name && QFileInfo(QFile::decodeName(name)).canonicalFilePath() == Watched())
            ++Count();
        return SQLITE_OK;
    }
};

// Bytes this process has read from files so far; -1 where the system does not count them.
qint64 BytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// Puts the replacement in the document's place as the first connection to the document is made, once
// the connection has the file open, through SQLite's automatic extensions, which run at every
// connection's start.
class ReplaceAtConnect {
public:
    ReplaceAtConnect(const QString& document, const QString& replacement) {
        Document() = QFileInfo(document).absoluteFilePath();
        Replacement() = replacement;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Replace));
    }
    ~ReplaceAtConnect() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Replace));
        Document().clear();
    }
    ReplaceAtConnect(const ReplaceAtConnect&) = delete;
    ReplaceAtConnect& operator=(const ReplaceAtConnect&) = delete;

private:
    static QString& Document() {
        static QString file;
        return file;
    }
    static QString& Replacement() {
        static QString file;
        return file;
    }
    static int Replace(sqlite3* db, char**, const sqlite3_api_routines*) {
        const char* name = sqlite3_db_filename(db, "main");
        if (!Document().isEmpty() && name && QFile::decodeName(name) == Document()) {
            std::rename(QFile::encodeName(Replacement()), QFile::encodeName(Document()));
            Document().clear();
        }
        return SQLITE_OK;
    }
};

// The save or the open of the document; true when it saved or opened.
bool SaveOrOpen(const QString& action, const QString& path) {
    return action == "save" ? Module_Database::ExportDatabase(path) : Module_Database::OpenMainDatabase(path);
}

// Tells another thread when the save or the open of this one has begun to wait for another program's lock.
class WaitBegun {
public:
    WaitBegun() {
        Module_Database::SetLockWaitHookForTesting([this] { mBegun = true; });
    }
    ~WaitBegun() { Module_Database::SetLockWaitHookForTesting({}); }
    WaitBegun(const WaitBegun&) = delete;
    WaitBegun& operator=(const WaitBegun&) = delete;

    // Returns once the wait has begun (a hang detector, not a time limit: false only when it never does).
    bool Await() const {
        const QDeadlineTimer hang(60000);
        while (!mBegun && !hang.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return mBegun;
    }

private:
    std::atomic<bool> mBegun{false};
};

// In a child run that holds the document's lock as another program: the folder where the two leave their
// marks, and how it holds the lock: until it is told that the test is done ("for ever"), or "in turns".
const char kHolderMarks[] = "PLENMOOR_HOLDER_MARKS";
const char kHolderTurns[] = "PLENMOOR_HOLDER_TURNS";

void Leave(const QString& mark) {
    QFile(mark).open(QIODevice::WriteOnly);
}

// A wait for the other process, not a time limit: false only when it never comes.
bool WaitFor(const QString& mark) {
    const QDeadlineTimer hang(60000);
    while (!QFileInfo::exists(mark) && !hang.hasExpired())
        QThread::msleep(2);
    return QFileInfo::exists(mark);
}

// What this thread has spent so far: the processor's time, and the times it fell asleep (its voluntary
// context switches).
struct ThreadUsage {
    std::chrono::microseconds cpu{0};
    long sleeps = 0;
};

ThreadUsage UsageOfThisThread() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto time = [](const timeval& spent) {
        return std::chrono::seconds(spent.tv_sec) + std::chrono::microseconds(spent.tv_usec);
    };
    return {time(usage.ru_utime) + time(usage.ru_stime), usage.ru_nvcsw};
}

} // namespace

class TestSaveBesideOtherPrograms : public QObject {
    Q_OBJECT
private slots:
    void init() { Module_Database::ResetForTesting(); }
    void cleanup() {
        Module_Database::SetWriteFaultForTesting({});
        Module_Database::SetLockWaitHookForTesting({});
        Module_Database::SetLockSleepHookForTesting({});
        Module_Database::SetLockGrantedHookForTesting({});
        Module_Database::ResetForTesting();
    }

    // Another program wrote the document and was killed; then the file went, and this program saves under
    // its name.
    void journalOfAFileThatIsGoneIsNotReplayed_data() {
        QTest::addColumn<bool>("writeAhead"); // else a rollback journal
        QTest::addColumn<QString>("gone");
        QTest::newRow("write-ahead log, file removed") << true << "removed";
        QTest::newRow("write-ahead log, file moved away") << true << "moved";
        QTest::newRow("rollback journal, file removed") << false << "removed";
        QTest::newRow("rollback journal, file moved away") << false << "moved";
        QTest::newRow("rollback journal, a text file in its place") << false << "text";
    }
    void journalOfAFileThatIsGoneIsNotReplayed() {
        QFETCH(bool, writeAhead);
        QFETCH(QString, gone);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        QVERIFY(KilledWhileWriting(path, writeAhead, "THEIRS"));
        QCOMPARE(JournalsBeside(path), QStringList(writeAhead ? "-wal" : "-journal"));
        if (gone == "moved") {
            QVERIFY(QFile::rename(path, dir.filePath("Elsewhere.qvdblite")));
        } else {
            QVERIFY(QFile::remove(path));
            if (gone == "text") {
                QFile text(path);
                QVERIFY(text.open(QIODevice::WriteOnly));
                text.write("Notes for the next term\n");
            }
        }

        QVERIFY(Module_Database::ExportDatabase(path));

        QCOMPARE(dialogs->Texts(), QStringList());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
        QCOMPARE(IntegrityOf(path), QString("ok"));
        QCOMPARE(JournalsBeside(path), QStringList());
    }

    // In a folder where everyone may make files but remove only their own (sticky, as /tmp), another
    // user's program was killed while writing the document and left its rollback journal, which this user
    // cannot remove. Beside the saved file it would be rolled back into that file at its next open: the
    // save is refused in words that name it, before SQLite opens the file, so that the file and the
    // journal stay as they were. SQLite itself would refuse a journal it may not write in its own words,
    // and would play one it may write into the file before it failed to remove it.
    void aJournalThisUserCannotRemoveStopsTheSave_data() {
        QTest::addColumn<QString>("file"); // what stands at the document's name
        QTest::addColumn<int>("journalMode");
        QTest::newRow("no file any more") << "gone" << 0644;
        QTest::newRow("a text file in its place") << "text" << 0644;
        QTest::newRow("an empty file") << "empty" << 0644;
        QTest::newRow("the database the journal belongs to") << "database" << 0644;
        QTest::newRow("the database, a journal anyone may write") << "database" << 0666;
        QTest::newRow("an empty file, a journal anyone may write") << "empty" << 0666;
    }
    void aJournalThisUserCannotRemoveStopsTheSave() {
        QFETCH(QString, file);
        QFETCH(int, journalMode);
        const QString shown =
            "The folder \"%1\" holds \"Roster.qvdblite-journal\", which another program left beside "
            "\"Roster.qvdblite\" and which you may not remove, so \"Roster.qvdblite\" cannot be saved there: "
            "its next open would put what it holds back over the saved document. Ask the file's owner to "
            "remove "
            "it and save again, or choose another folder with File > Save As... to save a copy of the "
            "document.";
        if (::geteuid() != 0)
            QSKIP("only root can give the journal to another user");
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString shared = dir.filePath("shared");
        QVERIFY(QDir().mkdir(shared));
        const QString path = shared + "/Roster.qvdblite";
        const QString journal = path + "-journal";
        QVERIFY(SaveOldThenAddMine(path));
        QVERIFY(KilledWhileWriting(path, false, "THEIRS"));
        QCOMPARE(JournalsBeside(path), QStringList("-journal"));
        if (file != "database") {
            QVERIFY(QFile::remove(path));
            QFile other(path);
            if (file != "gone")
                QVERIFY(other.open(QIODevice::WriteOnly));
            if (file == "text")
                other.write("Notes for the next term\n");
        }
        const uid_t nobody = 65534, anotherUser = 1;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QCOMPARE(::chown(QFile::encodeName(journal).constData(), anotherUser, anotherUser), 0);
        QCOMPARE(::chmod(QFile::encodeName(journal).constData(), mode_t(journalMode)), 0);
        if (file != "gone")
            QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
        const QByteArray before = Fixtures::FileHash(path);
        const QByteArray journalBefore = Fixtures::FileHash(journal);

        const QString answer = RunWithoutPrivileges([&] {
            const bool saved = Module_Database::ExportDatabase(path);
            return (QStringList(saved ? "saved" : "not saved") + dialogs->Texts()).join('\n');
        });

        if (answer == kNoUnprivilegedUser)
            QSKIP("root cannot become an unprivileged user here");
        QCOMPARE(answer, "not saved\n" + shown.arg(shared));
        QCOMPARE(Fixtures::FileHash(path), before);
        QCOMPARE(Fixtures::FileHash(journal), journalBefore);
        QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 file == "gone" ? QStringList{"Roster.qvdblite-journal"}
                                : QStringList({"Roster.qvdblite", "Roster.qvdblite-journal"}));
    }

    // A program was killed while writing the document and left its rollback journal, in a folder where this
    // user may remove it: another user's, as root, as the owner of a folder where each may otherwise remove
    // only their own (sticky, as /tmp), or in a folder that is not sticky; or the user's own. The save puts
    // the file back as it was before the killed write, removes the journal and replaces the file.
    void aJournalIsRemovedWhereThisUserMay_data() {
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<int>("folderOwner");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("journalOwner");
        QTest::newRow("root, in another user's sticky folder") << true << 2 << 01777 << int(kAnotherUser);
        QTest::newRow("the sticky folder's owner") << false << int(kNobody) << 01777 << int(kAnotherUser);
        QTest::newRow("a folder that is not sticky") << false << 0 << 0777 << int(kAnotherUser);
        QTest::newRow("the user's own journal in a sticky folder") << false << 0 << 01777 << int(kNobody);
    }
    void aJournalIsRemovedWhereThisUserMay() {
        QFETCH(bool, asRoot);
        QFETCH(int, folderOwner);
        QFETCH(int, folderMode);
        QFETCH(int, journalOwner);
        if (::geteuid() != 0)
            QSKIP("only root can give the journal to another user");
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString shared = dir.filePath("shared");
        const QString path = shared + "/Roster.qvdblite";
        QVERIFY(QDir().mkdir(shared));
        QVERIFY(SaveOldThenAddMine(path));
        QVERIFY(KilledWhileWriting(path, false, "THEIRS"));
        QVERIFY(ShareFolder(dir, shared, uid_t(folderOwner), mode_t(folderMode)));
        // SQLite plays a journal back only through a handle that may write it.
        QVERIFY(GiveTo(path + "-journal", uid_t(journalOwner), 0666));
        QVERIFY(GiveTo(path, kNobody, 0644));

        const auto save = [&] {
            const bool saved = Module_Database::ExportDatabase(path);
            return (QStringList(saved ? "saved" : "not saved") + dialogs->Texts()).join('\n');
        };
        const QString answer = asRoot ? save() : RunWithoutPrivileges(save);

        if (answer == kNoUnprivilegedUser)
            QSKIP("root cannot become an unprivileged user here");
        QCOMPARE(answer, QString("saved"));
        QCOMPARE(RegistrarsInFile(path), kMine);
        QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList{"Roster.qvdblite"});
    }

    // In a folder where each may remove only their own (sticky, as /tmp), another user's program has the
    // document open in write-ahead mode, or had it and left what SQLite keeps beside it, which this user
    // cannot remove. A log that the program still has open is its own: the save waits for it as for any
    // program that has the document open, and saves once the program lets go. What a program left is told for
    // what it is.
    void anotherUsersJournalsInAStickyFolder_data() {
        QTest::addColumn<QString>("other");      // what the other user's program does
        QTest::addColumn<QString>("shown");      // empty: saved; %1 the folder
        QTest::addColumn<QStringList>("beside"); // what bears the journals' names after the save
        const QString inUse = "Another program has \"Roster.qvdblite\" open, so it cannot be saved over now. "
                              "Close it in the other program and save again, or choose File > Save As... to "
                              "save a copy of the document under another name.";
        const QString left =
            "The folder \"%1\" holds \"%2\"%3, which another program left beside \"Roster.qvdblite\" and "
            "which you "
            "may not remove, so \"Roster.qvdblite\" cannot be saved there: %4. Ask the file's owner to "
            "remove it "
            "and save again, or choose another folder with File > Save As... to save a copy of the document.";
        const QString holdsNothing =
            "it holds no changes, but programs that write the saved document could fail "
            "on it";
        const QStringList log = {"Roster.qvdblite-shm", "Roster.qvdblite-wal"};
        QTest::newRow("has it open in write-ahead mode past the wait") << "open" << inUse << log;
        QTest::newRow("has it open in write-ahead mode and closes it once the save looked at it")
            << "closes" << QString() << QStringList();
        QTest::newRow("has it open in write-ahead mode and closes it as the save looks at who holds it")
            << "closes as looked at" << QString() << QStringList();
        QTest::newRow("was killed after a write in write-ahead mode")
            << "killed"
            << left.arg("%1", "Roster.qvdblite-wal", "",
                        "its next open would put what it holds back over the saved document")
            << log;
        QTest::newRow("left an empty journal")
            << "empty journal"
            << left.arg("%1", "Roster.qvdblite-journal", ", an empty journal", holdsNothing)
            << QStringList{"Roster.qvdblite-journal"};
        QTest::newRow("left the index of its log alone")
            << "index"
            << left.arg("%1", "Roster.qvdblite-shm", ", the index of a write-ahead log", holdsNothing)
            << QStringList{"Roster.qvdblite-shm"};
    }
    void anotherUsersJournalsInAStickyFolder() {
        QFETCH(QString, other);
        QFETCH(QString, shown);
        QFETCH(QStringList, beside);
        if (::geteuid() != 0)
            QSKIP("only root can run a program as another user");
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString shared = dir.filePath("shared");
        const QString path = shared + "/Roster.qvdblite";
        QVERIFY(QDir().mkdir(shared));
        QVERIFY(SaveOldThenAddMine(path));
        QVERIFY(ShareFolder(dir, shared, 0, 01777));
        // The other user may write the document, which this user may replace.
        QVERIFY(GiveTo(path, kNobody, 0666));
        auto program = std::make_unique<ForkedProgram>(path, kAnotherUser);
        if (!program->Started())
            QSKIP("root cannot become another user here");
        if (other == "empty journal") {
            QVERIFY(program->Run("PRAGMA journal_mode = TRUNCATE"));
            QVERIFY(program->Run("INSERT INTO Registrars (ShortName) VALUES ('THEIRS')"));
            program->Close();
        } else {
            QVERIFY(program->Run("PRAGMA journal_mode = WAL"));
            QVERIFY(program->Run("INSERT INTO Registrars (ShortName) VALUES ('THEIRS')"));
        }
        if (other == "killed" || other == "index")
            program->Killed();
        if (other == "index")
            QVERIFY(QFile::remove(path + "-wal"));
        // Let go once the save has looked at whether a program has the log open.
        if (other == "closes")
            QVERIFY(program->RunOnceLookedAt(path + "-shm", {}));
        // The program closes after the save looked at the names, before it looks at their holders.
        const HookGuard closes([] { Module_Database::SetHoldersLookHookForTesting({}); });
        if (other == "closes as looked at")
            Module_Database::SetHoldersLookHookForTesting([&program, done = false]() mutable {
                if (!std::exchange(done, true))
                    program->Close();
            });
        const QByteArray before = Fixtures::FileHash(path);

        const QString answer = RunWithoutPrivileges([&] {
            const bool saved = Module_Database::ExportDatabase(path);
            return (QStringList(saved ? "saved" : "not saved") + dialogs->Texts()).join('\n');
        });

        if (answer == kNoUnprivilegedUser)
            QSKIP("root cannot become an unprivileged user here");
        if (shown.isEmpty()) {
            QCOMPARE(answer, QString("saved"));
            if (other == "closes")
                QVERIFY(program->Answer());
            QCOMPARE(RegistrarsInFile(path), kMine);
        } else {
            QCOMPARE(answer, "not saved\n" + QString(shown).replace("%1", shared));
            QCOMPARE(Fixtures::FileHash(path), before);
        }
        QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList{"Roster.qvdblite"} + beside);
        // The program that still has the document open writes it as before.
        if (other == "open") {
            QVERIFY(program->Run("INSERT INTO Registrars (ShortName) VALUES ('AFTER')"));
            program->Close();
            QCOMPARE(RegistrarsInFile(path), QStringList({"OLD", "THEIRS", "AFTER"}));
        }
    }

    // Another program tries to write the file while it is saved and after: in rollback mode it had the
    // file open before the save; in write-ahead mode it opens it during the save. Then it is killed, or
    // it closes.
    void othersCannotWriteDuringOrAfterTheSave_data() {
        QTest::addColumn<bool>("writeAhead");
        QTest::addColumn<bool>("killed");
        QTest::newRow("rollback journal, killed") << false << true;
        QTest::newRow("rollback journal, closed") << false << false;
        QTest::newRow("write-ahead log, killed") << true << true;
        QTest::newRow("write-ahead log, closed") << true << false;
    }
    void othersCannotWriteDuringOrAfterTheSave() {
        QFETCH(bool, writeAhead);
        QFETCH(bool, killed);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        std::unique_ptr<OtherProgram> other;
        if (!writeAhead) {
            other = std::make_unique<OtherProgram>(path);
            QVERIFY(other->Run("SELECT count(*) FROM Registrars"));
        }
        bool wroteDuring = false;
        Module_Database::SetWriteFaultForTesting([&] {
            if (!other)
                other = std::make_unique<OtherProgram>(path);
            wroteDuring = other->Run(writeAhead ? "PRAGMA journal_mode = WAL" : "SELECT 1") &&
                          other->Run("BEGIN IMMEDIATE") && other->Add("DURING") && other->Run("COMMIT");
        });

        QVERIFY(Module_Database::ExportDatabase(path));

        QVERIFY(!wroteDuring);
        other->Run("ROLLBACK");
        QVERIFY(!(other->Run("BEGIN IMMEDIATE") && other->Add("AFTER")));
        if (killed) {
            other->Killed();
        } else {
            other->Run("COMMIT");
            other->Close();
        }
        other.reset();
        QCOMPARE(dialogs->Texts(), QStringList());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
        QCOMPARE(IntegrityOf(path), QString("ok"));
        QCOMPARE(JournalsBeside(path), QStringList());
        QCOMPARE(JournalVersions(path), QByteArray("\x01\x01"));
    }

    // An empty file is a database to SQLite (the sqlite3 shell, touch or a file manager's "new empty
    // file" make one), so another program may write into it during the save and leave its journal. One that
    // waits for locks (as most do by default) opens it during the save and gets its lock once the saved
    // file is in place, on the file that no longer bears the name: SQLite lets no one write a file that was
    // replaced under its name unless it holds no page at all, so the file that was empty must hold one by
    // then. The other program's first write finds the file without a page: in write-ahead mode committed,
    // in rollback mode a large one under way, whose journal the next open would replay.
    void anEmptyFileIsLockedToo_data() {
        QTest::addColumn<bool>("writeAhead");
        QTest::addColumn<bool>("waits");
        QTest::newRow("rollback journal of a half-done write, killed") << false << false;
        QTest::newRow("write-ahead log, committed, killed") << true << false;
        QTest::newRow("waits for the lock; rollback journal of a half-done write, killed") << false << true;
        QTest::newRow("waits for the lock; write-ahead log, committed, killed") << true << true;
    }
    void anEmptyFileIsLockedToo() {
        QFETCH(bool, writeAhead);
        QFETCH(bool, waits);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('OLD'), ('MINE')");
        std::unique_ptr<OtherProgram> other;
        std::thread waiting;
        bool wrote = false;
        const auto write = [&] {
            const char* table =
                "CREATE TABLE Registrars (Reg_ID INTEGER PRIMARY KEY, LastName, FirstName, ShortName, Notes)";
            wrote = writeAhead
                        ? other->Run("PRAGMA journal_mode = WAL") && other->Run(table) && other->Add("THEIRS")
                        : other->Run("PRAGMA cache_size = 2") && other->Run("BEGIN IMMEDIATE") &&
                              other->Run(table) && other->Add("THEIRS") &&
                              other->Run("INSERT INTO Registrars (ShortName, Notes) "
                                         "VALUES ('PAD', zeroblob(200000))");
        };
        Module_Database::SetWriteFaultForTesting([&] {
            other = std::make_unique<OtherProgram>(path);
            if (!waits)
                return write();
            other->WaitForLocks(5000);
            waiting = std::thread(write);
        });

        const bool saved = Module_Database::ExportDatabase(path);
        if (waiting.joinable())
            waiting.join();

        QVERIFY(saved);
        QVERIFY(other);
        QVERIFY(!wrote);
        other->Killed();
        other.reset();
        QCOMPARE(dialogs->Texts(), QStringList());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
        QCOMPARE(IntegrityOf(path), QString("ok"));
        QCOMPARE(JournalsBeside(path), QStringList());
    }

    // Another program's short transaction is waited out, not refused: it commits once the save has begun
    // to wait for it, and the save writes the file only after that.
    void aShortTransactionIsWaitedOut() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        OtherProgram other(path);
        QVERIFY(other.Run("BEGIN EXCLUSIVE") && other.Add("THEIRS"));
        const WaitBegun waiting;
        std::atomic<bool> committing{false};
        bool began = false;
        bool committed = false;
        std::thread commit([&] {
            began = waiting.Await();
            committing = true;
            committed = other.Run("COMMIT");
        });

        const bool saved = Module_Database::ExportDatabase(path);
        // The save ended after the other program began its commit, the first moment its lock could go.
        const bool waited = committing;
        commit.join();

        QVERIFY(began);
        QVERIFY(saved);
        QVERIFY(waited);
        QVERIFY(committed);
        QCOMPARE(dialogs->Texts(), QStringList());
        other.Close();
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
    }

    // Another program keeps the file with a write-ahead log, which the save puts into the file; that needs
    // the other program gone, and SQLite does not wait for it. The save waits until the program closes the
    // file, a moment after the save began.
    void aWriteAheadLogHeldOpenForAMomentIsWaitedOut() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        OtherProgram other(path);
        QVERIFY(other.Run("PRAGMA journal_mode = WAL") && other.Run("SELECT count(*) FROM Registrars"));
        std::atomic<bool> closing{false};
        std::thread close([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            closing = true;
            other.Close();
        });

        const bool saved = Module_Database::ExportDatabase(path);
        // The save ended after the other program began to close the file, the first moment it was gone.
        const bool waited = closing;
        close.join();

        QVERIFY(saved);
        QVERIFY(waited);
        QCOMPARE(dialogs->Texts(), QStringList());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
        QCOMPARE(JournalsBeside(path), QStringList());
    }

    // Another program holds the document and goes on holding it past the save, while a moment after the
    // save began to wait for it a copy is put in the name's place (as another copy's save, or a sync tool,
    // does). The file the save waits on is no longer the document: the save takes the one at the name at
    // once, and does not wait out the holder.
    void aFileReplacedWhileItsHolderKeepsItIsNotWaitedOut() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        const QString replacement = dir.filePath("Replacement.qvdblite");
        QVERIFY(QFile::copy(path, replacement));
        OtherProgram holder(path);
        QVERIFY(holder.Run("BEGIN EXCLUSIVE"));
        const ConnectionsTo connections(path);
        std::atomic<bool> saveOver{false};
        bool replaced = false;
        std::thread replace([&] {
            // The save's first connection to the file, which then waits for the holder's lock.
            while (connections.Made() == 0 && !saveOver)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // QFile::rename leaves an existing file alone.
            replaced = std::rename(QFile::encodeName(replacement), QFile::encodeName(path)) == 0;
        });

        const bool saved = Module_Database::ExportDatabase(path);
        saveOver = true;
        // The holder had not let go of its lock when the save returned.
        const bool stillHeld = holder.Run("ROLLBACK");
        replace.join();

        QVERIFY(replaced);
        QVERIFY(saved);
        QVERIFY(stillHeld);
        QCOMPARE(dialogs->Texts(), QStringList());
        holder.Close();
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
        QCOMPARE(IntegrityOf(path), QString("ok"));
        QCOMPARE(JournalsBeside(path), QStringList());
    }

    // The open's side of a file replaced while its holder keeps it: the open that waits for the holder's
    // lock reads the file now at the name at once, before the holder lets go of the one it replaced.
    void anOpenTakesAFileReplacedWhileItsHolderKeepsIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        Module_Database::ResetForTesting();
        const QString replacement = dir.filePath("Replacement.qvdblite");
        QVERIFY(QFile::copy(path, replacement));
        QVERIFY(OtherProgram(replacement).Add("NEW"));
        OtherProgram holder(path);
        QVERIFY(holder.Run("BEGIN EXCLUSIVE"));
        const WaitBegun waiting;
        bool replaced = false;
        std::thread replace([&] {
            replaced =
                waiting.Await() && std::rename(QFile::encodeName(replacement), QFile::encodeName(path)) == 0;
        });

        const bool opened = Module_Database::OpenMainDatabase(path);
        replace.join();
        // The holder had not let go of its lock when the open returned.
        const bool stillHeld = holder.Run("ROLLBACK");

        QVERIFY(replaced);
        QVERIFY(opened);
        QVERIFY(stillHeld);
        QCOMPARE(RegistrarsIn(Module_Database::DB()), QStringList({"OLD", "NEW"}));
    }

    // Another program holds the document and, again and again, puts in its place a copy of it that it
    // holds too. An open waits for it no longer in all than a save can take, not as long for each file it
    // finds at the name.
    void anOpenWaitsNoLongerInAllThanASaveTakes() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        Module_Database::ResetForTesting();
        std::atomic<int> replaced{0};
        std::atomic<bool> holding{false};
        std::atomic<bool> stop{false};
        std::thread holder([&] {
            auto held = std::make_unique<OtherProgram>(path);
            held->Run("BEGIN EXCLUSIVE");
            holding = true;
            for (int round = 0; round < 20 && !stop; ++round) {
                for (int tick = 0; tick < 100 && !stop; ++tick)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                const QString copy = dir.filePath(QStringLiteral("Copy%1.qvdblite").arg(round));
                QFile::copy(path, copy);
                auto next = std::make_unique<OtherProgram>(copy);
                next->Run("BEGIN EXCLUSIVE");
                std::rename(QFile::encodeName(copy), QFile::encodeName(path));
                held = std::move(next);
                ++replaced;
            }
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        const bool opened = Module_Database::OpenMainDatabase(path);
        const int replacedMeanwhile = replaced;
        stop = true;
        holder.join();

        QVERIFY(!opened);
        // Replaced once a second: five times in the five seconds a save can take, and a margin.
        QVERIFY2(replacedMeanwhile <= 6, qPrintable(QString::number(replacedMeanwhile)));
    }

    // Another program holds the document; halfway through the wait it puts in its place a copy that it
    // holds too, and lets go of that one only well past the end of the wait. The save or the open waits five
    // seconds in all, not five more for the file it finds after the first: it gives up before the holder
    // lets go.
    void aWaitHasOneDeadlineForAllTheFilesItFinds_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("open") << "open";
    }
    void aWaitHasOneDeadlineForAllTheFilesItFinds() {
        QFETCH(QString, action);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        std::atomic<bool> holding{false};
        std::atomic<bool> letGo{false};
        std::thread holder([&] {
            auto held = std::make_unique<OtherProgram>(path);
            held->Run("BEGIN EXCLUSIVE");
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            const QString copy = dir.filePath("Copy.qvdblite");
            QFile::copy(path, copy);
            auto next = std::make_unique<OtherProgram>(copy);
            next->Run("BEGIN EXCLUSIVE");
            std::rename(QFile::encodeName(copy), QFile::encodeName(path));
            held = std::move(next);
            std::this_thread::sleep_for(std::chrono::milliseconds(4000));
            letGo = true;
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        const bool done = SaveOrOpen(action, path);
        const bool beforeTheHolderLetGo = !letGo;
        holder.join();

        QVERIFY(!done);
        QVERIFY(beforeTheHolderLetGo);
    }

    // Another copy's save puts its file in the document's place after the open connected to the one that
    // bore the name: as the open connects, before it takes the lock, or while it waits for another
    // program's lock. The open reads the file now at the name, and of the one replaced, which may be large,
    // no more than its first page.
    void anOpenReadsNoMoreOfAReplacedFileThanItsFirstPage_data() {
        QTest::addColumn<bool>("held"); // by another program, which lets go right after the replacement
        QTest::newRow("replaced as the open connects") << false;
        QTest::newRow("replaced while the open waits for another program's lock") << true;
    }
    void anOpenReadsNoMoreOfAReplacedFileThanItsFirstPage() {
        QFETCH(bool, held);
        if (BytesRead() < 0)
            QSKIP("the system does not count the bytes this process reads");
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        Fixtures::NewDocument().ExecuteSQL(
            "INSERT INTO Registrars (ShortName, Notes) VALUES ('OLD', randomblob(4000000))");
        QVERIFY(Module_Database::ExportDatabase(path));
        const qint64 replacedSize = QFileInfo(path).size();
        const QString replacement = dir.filePath("Replacement.qvdblite");
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('NEW')");
        QVERIFY(Module_Database::ExportDatabase(replacement));
        Module_Database::ResetForTesting();
        std::unique_ptr<ReplaceAtConnect> atConnect;
        std::unique_ptr<OtherProgram> holder;
        const WaitBegun waiting;
        std::thread replace;
        if (held) {
            holder = std::make_unique<OtherProgram>(path);
            QVERIFY(holder->Run("BEGIN EXCLUSIVE"));
            replace = std::thread([&] {
                if (waiting.Await())
                    std::rename(QFile::encodeName(replacement), QFile::encodeName(path));
                holder->Run("ROLLBACK");
            });
        } else {
            atConnect = std::make_unique<ReplaceAtConnect>(path, replacement);
        }
        const qint64 readBefore = BytesRead();

        const bool opened = Module_Database::OpenMainDatabase(path);

        const qint64 read = BytesRead() - readBefore;
        if (replace.joinable())
            replace.join();
        QVERIFY(!QFileInfo::exists(replacement));
        QVERIFY(opened);
        QCOMPARE(RegistrarsIn(Module_Database::DB()), QStringList{"NEW"});
        QVERIFY2(read < replacedSize / 4, qPrintable(QStringLiteral("%1 of %2").arg(read).arg(replacedSize)));
    }

    // While the save waits for another program's lock, a file is put in the name's place (as another
    // copy's save does) and a third program opens it. The save locks the file that bears the name when
    // it writes, not the one it waited on, so the third program cannot write beside the saved file.
    void aFileReplacedWhileTheSaveWaitsIsTheOneLocked() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        const QString replacement = dir.filePath("Replacement.qvdblite");
        QVERIFY(QFile::copy(path, replacement));
        OtherProgram holder(path);
        QVERIFY(holder.Run("BEGIN EXCLUSIVE"));
        std::unique_ptr<OtherProgram> third;
        bool replaced = false;
        std::thread replace([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // QFile::rename leaves an existing file alone.
            replaced = std::rename(QFile::encodeName(replacement), QFile::encodeName(path)) == 0;
            third = std::make_unique<OtherProgram>(path);
            third->Run("SELECT count(*) FROM Registrars");
            holder.Run("ROLLBACK");
        });
        bool wroteDuring = false;
        Module_Database::SetWriteFaultForTesting([&] { wroteDuring = third->WriteUnderWay("THEIRS"); });

        const bool saved = Module_Database::ExportDatabase(path);
        replace.join();

        QVERIFY(replaced);
        QVERIFY(saved);
        QVERIFY(!wroteDuring);
        third->Killed();
        third.reset();
        holder.Close();
        QCOMPARE(dialogs->Texts(), QStringList());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
        QCOMPARE(JournalsBeside(path), QStringList());
    }

    // While the save waits for another program's lock, the document is removed (that program's own save
    // put it elsewhere, or the user moved it away). The name is free: the save writes the document there,
    // as into a new file, while the other program still holds the file that was removed.
    void aDocumentRemovedWhileTheSaveWaitsIsSavedAnew_data() {
        QTest::addColumn<bool>("moved"); // else removed
        QTest::newRow("removed") << false;
        QTest::newRow("moved to another name") << true;
    }
    void aDocumentRemovedWhileTheSaveWaitsIsSavedAnew() {
        QFETCH(bool, moved);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        const QString elsewhere = dir.filePath("Elsewhere.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        OtherProgram holder(path);
        QVERIFY(holder.Run("BEGIN EXCLUSIVE"));
        const WaitBegun waiting;
        bool gone = false;
        std::thread remove([&] {
            gone = waiting.Await() && (moved ? QFile::rename(path, elsewhere) : QFile::remove(path));
        });

        const bool saved = Module_Database::ExportDatabase(path);
        remove.join();
        // The holder's lock went with the file it holds.
        const bool stillHeld = moved && !OtherProgram(elsewhere).Run("BEGIN IMMEDIATE");

        QVERIFY(gone);
        QCOMPARE(dialogs->Texts(), QStringList());
        QVERIFY(saved);
        QVERIFY(!moved || stillHeld);
        holder.Close();
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
        QCOMPARE(JournalsBeside(path), QStringList());
        if (moved)
            QCOMPARE(RegistrarsInFile(elsewhere), QStringList{"OLD"});
    }

    // Another program's document is moved away (by the user, or by that program's own save) while the program
    // still has it open, and its journal bears the old name: a rollback journal in the middle of a write,
    // moved while the save waits for the program's lock, or a write-ahead log, moved before the save. The
    // journal is the program's as long as it holds the moved file: the save leaves it, and writes the
    // document at the free name once the program has let go and its journal is gone; a program that keeps it
    // past the wait is told of, nothing is written, and the program goes on writing its document.
    void theJournalOfADocumentMovedAwayIsLeftToItsProgram_data() {
        QTest::addColumn<bool>("writeAhead");
        QTest::addColumn<bool>("letsGo"); // once the save has looked at whether it holds the file; else never
        QTest::addColumn<QString>("journal");
        QTest::newRow("a rollback journal, its program commits while the save waits")
            << false << true << "-journal";
        QTest::newRow("a rollback journal, its program holds the moved document past the wait")
            << false << false << "-journal";
        QTest::newRow("a write-ahead log, its program holds the moved document past the wait")
            << true << false << "-wal";
    }
    void theJournalOfADocumentMovedAwayIsLeftToItsProgram() {
        QFETCH(bool, writeAhead);
        QFETCH(bool, letsGo);
        QFETCH(QString, journal);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        const QString elsewhere = dir.filePath("Elsewhere.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        ForkedProgram other(path);
        QVERIFY(other.Started());
        std::thread move;
        std::atomic<bool> saveOver{false};
        bool watching = false;
        bool moved = false;
        const ConnectionsTo connections(path);
        if (writeAhead) {
            QVERIFY(other.Run("PRAGMA journal_mode = WAL") &&
                    other.Run("INSERT INTO Registrars (ShortName) VALUES ('THEIRS')"));
            moved = QFile::rename(path, elsewhere);
        } else {
            QVERIFY(other.Run("PRAGMA cache_size = 2") && other.Run("BEGIN IMMEDIATE") &&
                    other.Run("INSERT INTO Registrars (ShortName) VALUES ('THEIRS')") &&
                    other.Run("INSERT INTO Registrars (ShortName, Notes) VALUES ('PAD', zeroblob(200000))"));
            move = std::thread([&] {
                // The save's first connection to the file, which then waits for the other program's lock.
                while (connections.Made() == 0 && !saveOver)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // The program commits once the save has looked at whether anyone holds the moved file.
                if (letsGo)
                    watching = other.RunOnceLookedAt(path, "COMMIT");
                moved = QFile::rename(path, elsewhere);
            });
        }
        const QByteArray journalBefore = Fixtures::FileHash(path + journal);

        const bool saved = Module_Database::ExportDatabase(path);
        saveOver = true;
        if (move.joinable())
            move.join();

        QVERIFY(moved);
        if (letsGo) {
            QVERIFY(watching);
            QVERIFY(other.Answer());
            QCOMPARE(dialogs->Texts(), QStringList());
            QVERIFY(saved);
            QCOMPARE(RegistrarsInFile(path), kMine);
            QCOMPARE(JournalsBeside(path), QStringList());
            QCOMPARE(RegistrarsInFile(elsewhere), QStringList({"OLD", "THEIRS", "PAD"}));
            return;
        }
        QVERIFY(!saved);
        QCOMPARE(
            dialogs->Texts(),
            QStringList{"The folder \"" + QDir::toNativeSeparators(dir.path()) +
                        "\" holds \"Roster.qvdblite" + journal +
                        "\", which another program still uses for the document that bore the name "
                        "\"Roster.qvdblite\" until it was moved or removed, so \"Roster.qvdblite\" cannot "
                        "be saved there now: the saved document would take that program's changes for its "
                        "own. Close the document in the other program and save again, or choose File > "
                        "Save As... to save a copy of the document under another name."});
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(Fixtures::FileHash(path + journal), journalBefore);
        if (writeAhead) {
            QVERIFY(QFileInfo::exists(path + "-shm"));
            QVERIFY(other.Run("INSERT INTO Registrars (ShortName) VALUES ('AFTER')"));
            QVERIFY(other.Run("SELECT count(*) FROM Registrars"));
        } else {
            QVERIFY(other.Run("COMMIT"));
            QCOMPARE(JournalsBeside(path), QStringList());
            QCOMPARE(RegistrarsInFile(elsewhere), QStringList({"OLD", "THEIRS", "PAD"}));
        }
    }

    // A lock on the document is held for longer than a save or an open waits for it: by another connection
    // of this process; by another program in a process of its own; by another program's write under way,
    // which keeps out a save but not an open and which no lock request can wait for, while a third program
    // reads; or by another program that let go of its lock once the open's wait had asked the system for
    // it, and at once began to commit a write while a third program read: refused, it keeps its pending
    // lock, as a program with no busy timeout does until it tries again. Each gives up once its wait is
    // over. Looking at the lock every tenth of a millisecond for all that time would cost more than a save
    // itself: this thread sleeps between looks, at most some hundreds of times, and spends some
    // milliseconds in all, where a wait that spun would spend seconds.
    void aLockHeldLongerThanTheWaitIsLookedAtSeldom_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("holder");
        const QStringList refused{"Another program has \"Roster.qvdblite\" open, so it cannot be saved over "
                                  "now. Close it in the other program and save again, or choose File > Save "
                                  "As... to save a copy of the document under another name."};
        QTest::newRow("save") << "save" << refused << "this process";
        QTest::newRow("open") << "open" << QStringList() << "this process";
        QTest::newRow("save beside another process") << "save" << refused << "another process";
        QTest::newRow("open beside another process") << "open" << QStringList() << "another process";
        QTest::newRow("save beside another process's write and a third's read")
            << "save" << refused << "a write under way";
        QTest::newRow("open beside another process's commit left pending")
            << "open" << QStringList() << "a commit left pending";
    }
    void aLockHeldLongerThanTheWaitIsLookedAtSeldom() {
        using namespace std::chrono_literals;
        QFETCH(QString, action);
        QFETCH(QStringList, shown);
        QFETCH(QString, holder);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        // A program forked after another holds that one's pipe of commands open too: the last forked is to
        // end first.
        std::unique_ptr<OtherProgram> here;
        std::unique_ptr<ForkedProgram> reader;
        std::unique_ptr<ForkedProgram> writer;
        if (holder == "a write under way" || holder == "a commit left pending") {
            reader = std::make_unique<ForkedProgram>(path);
            QVERIFY(reader->Started());
        }
        // Its read began before the write.
        if (holder == "a write under way")
            QVERIFY(reader->Run("BEGIN; SELECT count(*) FROM Registrars"));
        if (holder == "this process") {
            here = std::make_unique<OtherProgram>(path);
            QVERIFY(here->Run("BEGIN EXCLUSIVE"));
        } else {
            writer = std::make_unique<ForkedProgram>(path);
            QVERIFY(writer->Started());
            QVERIFY(writer->Run(holder == "a write under way" ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE"));
        }
        std::mutex mutex;
        std::condition_variable changed;
        int waits = 0;
        bool letGo = false;
        bool committed = false;
        bool leftPending = false;
        const HookGuard unhook([] {
            Module_Database::SetLockWaitHookForTesting({});
            Module_Database::SetLockGrantedHookForTesting({});
        });
        // The writer lets go once the first wait has asked the system for its lock, and commits while the
        // wait holds the lock it was granted; this thread waits for that (a hang detector, not a time
        // limit), so that the open takes no lock before it.
        if (holder == "a commit left pending") {
            Module_Database::SetLockWaitHookForTesting([&] {
                if (++waits != 2)
                    return;
                letGo = writer->Run("ROLLBACK");
                std::unique_lock lock(mutex);
                changed.wait_for(lock, 60s, [&] { return committed; });
            });
            Module_Database::SetLockGrantedHookForTesting([&] {
                const std::lock_guard lock(mutex);
                if (committed)
                    return;
                leftPending =
                    reader->Run("BEGIN; SELECT count(*) FROM Registrars") &&
                    !writer->Run("BEGIN IMMEDIATE; INSERT INTO Registrars (ShortName) VALUES ('THEIRS'); "
                                 "COMMIT") &&
                    reader->Run("COMMIT");
                committed = true;
                changed.notify_all();
            });
        }

        const ThreadUsage before = UsageOfThisThread();
        QVERIFY(!SaveOrOpen(action, path));
        const ThreadUsage after = UsageOfThisThread();

        QCOMPARE(dialogs->Texts(), shown);
        if (holder == "a commit left pending") {
            QVERIFY(letGo);
            QVERIFY(leftPending);
        }
        const long slept = after.sleeps - before.sleeps;
        const auto cpu = std::chrono::duration_cast<std::chrono::milliseconds>(after.cpu - before.cpu);
        QVERIFY2(slept <= 500, qPrintable(QString::number(slept)));
        QVERIFY2(cpu.count() <= 250, qPrintable(QStringLiteral("%1 ms").arg(cpu.count())));
    }

    // Two other programs (processes of their own) read the document in turns: each ends its read only once
    // the other has begun a read of its own, or was refused one, so that one of them reads at every moment
    // unless something keeps the next read out. The turn passes each time the save begins to wait. A save
    // that held nothing between its tries would find the next reader reading at each, until its wait is
    // over; the pending lock that it keeps while it waits lets the read under way end and no new one begin,
    // so that it gets in once that read has ended.
    void readersTakingTurnsDoNotKeepTheSaveOut() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        ForkedProgram first(path);
        ForkedProgram second(path);
        QVERIFY(first.Started() && second.Started());
        ForkedProgram* const readers[] = {&first, &second};
        // A read begins once it holds the lock that its first statement takes; a refused one is ended.
        const auto beginRead = [](ForkedProgram& reader) {
            if (reader.Run("BEGIN; SELECT count(*) FROM Registrars"))
                return true;
            reader.Run("ROLLBACK");
            return false;
        };
        QVERIFY(beginRead(first));
        int reading = 0; // -1 once neither reads
        int refused = 0;
        const HookGuard unhook([] { Module_Database::SetLockWaitHookForTesting({}); });
        Module_Database::SetLockWaitHookForTesting([&] {
            const int next = reading == 0 ? 1 : 0;
            const bool began = beginRead(*readers[next]);
            if (reading >= 0)
                readers[reading]->Run("COMMIT");
            reading = began ? next : -1;
            refused += began ? 0 : 1;
        });

        const bool saved = Module_Database::ExportDatabase(path);
        if (reading >= 0)
            readers[reading]->Run("COMMIT");

        QVERIFY(saved);
        QVERIFY(refused > 0);
        QCOMPARE(dialogs->Texts(), QStringList());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
    }

    // Another program (a process of its own) holds the document's lock for longer than a save or an open
    // waits for it. Each gives up once its five seconds are over: not before, and not a pause later, as
    // none of its sleeps was to last past its deadline.
    void aWaitEndsWhenItsTimeIsOver_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("save") << "save"
                              << QStringList{"Another program has \"Roster.qvdblite\" open, so it cannot be "
                                             "saved over now. Close it in the other program and save again, "
                                             "or choose File > Save As... to save a copy of the document "
                                             "under another name."};
        QTest::newRow("open") << "open" << QStringList();
    }
    void aWaitEndsWhenItsTimeIsOver() {
        QFETCH(QString, action);
        QFETCH(QStringList, shown);
        if (qEnvironmentVariableIsSet(kHolderMarks))
            return HoldAsAnotherProcess();
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        QTemporaryDir marks;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        const auto holder = HoldingProgram(path, marks, "for ever");
        if (!holder)
            return;
        int sleeps = 0;
        QStringList pastTheDeadline;
        const HookGuard unhook([] { Module_Database::SetLockSleepHookForTesting({}); });
        Module_Database::SetLockSleepHookForTesting(
            [&](std::chrono::nanoseconds longest, std::chrono::nanoseconds left) {
                ++sleeps;
                if (longest > left)
                    pastTheDeadline << QStringLiteral("%1 ns with %2 ns left")
                                           .arg(qint64(longest.count()))
                                           .arg(qint64(left.count()));
            });

        QElapsedTimer waited;
        waited.start();
        const bool done = SaveOrOpen(action, path);
        const qint64 elapsed = waited.elapsed();
        Leave(marks.filePath("done"));
        const QByteArray failed = holder->Failure();

        QVERIFY2(failed.isEmpty(), failed.constData());
        QVERIFY(!done);
        QCOMPARE(dialogs->Texts(), shown);
        QVERIFY2(elapsed >= Module_Database::kLockWaitMilliseconds, qPrintable(QString::number(elapsed)));
        QVERIFY(sleeps > 0);
        QVERIFY2(pastTheDeadline.isEmpty(), qPrintable(pastTheDeadline.join(", ")));
    }

    // Another program (a process of its own) holds the document's lock for a second at a time, and takes it
    // back 10 ms after it let go of it, waiting out a save or an open that took it meanwhile; after the
    // second time it keeps it. The save or the open that waits for it takes it as soon as it is let go,
    // however long it has waited: the first time, or, on a machine too busy to wake it within the 10 ms,
    // the second; past that it would find the lock held until its wait is over.
    void aWaitTakesTheLockWhenItIsLetGo_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("open") << "open";
    }
    void aWaitTakesTheLockWhenItIsLetGo() {
        QFETCH(QString, action);
        if (qEnvironmentVariableIsSet(kHolderMarks))
            return HoldAsAnotherProcess();
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        QTemporaryDir marks;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        const auto holder = HoldingProgram(path, marks, "in turns");
        if (!holder)
            return;
        Module_Database::SetLockWaitHookForTesting([&marks] {
            if (!QFileInfo::exists(marks.filePath("waiting")))
                Leave(marks.filePath("waiting"));
        });

        const bool done = SaveOrOpen(action, path);
        Leave(marks.filePath("done"));
        const QByteArray failed = holder->Failure();

        QVERIFY2(failed.isEmpty(), failed.constData());
        QVERIFY(done);
        QCOMPARE(dialogs->Texts(), QStringList());
    }

    // Another program with no busy timeout (SQLite's own default) lets go of its exclusive lock while a save
    // or an open waits for it, and at once begins its next write, while the wait still holds the lock that
    // the system granted it. That lock is a reader's: it never takes the reserved byte that the write
    // needs, and the write is not refused. The program lets go once the wait has asked the system for the
    // lock (the second time the wait begins), and ends its write the next time, which only a save, kept
    // out by it, comes to.
    void theNextWriteOfTheProgramWaitedForIsNotRefused_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("open") << "open";
    }
    void theNextWriteOfTheProgramWaitedForIsNotRefused() {
        using namespace std::chrono_literals;
        QFETCH(QString, action);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        ForkedProgram other(path);
        QVERIFY(other.Started());
        QVERIFY(other.Run("BEGIN EXCLUSIVE"));
        std::mutex mutex;
        std::condition_variable changed;
        int waits = 0;
        bool rolledBack = false;
        bool letGo = false;
        bool tried = false;
        bool began = false;
        bool writing = false;
        const HookGuard unhook([] {
            Module_Database::SetLockWaitHookForTesting({});
            Module_Database::SetLockGrantedHookForTesting({});
        });
        // The waits of this thread. The one that lets go waits until the other program has tried its write (a
        // hang detector, not a time limit): a save or an open that took a lock of its own before that would
        // refuse the write as any other program may.
        Module_Database::SetLockWaitHookForTesting([&] {
            if (++waits == 2) {
                rolledBack = other.Run("ROLLBACK");
                std::unique_lock lock(mutex);
                letGo = true;
                changed.notify_all();
                changed.wait_for(lock, 60s, [&] { return tried; });
            } else if (waits == 3 && writing) {
                writing = !other.Run("ROLLBACK");
            }
        });
        // The thread that waits in the system for the lock, while it holds it.
        Module_Database::SetLockGrantedHookForTesting([&] {
            std::unique_lock lock(mutex);
            if (tried || !changed.wait_for(lock, 60s, [&] { return letGo; }))
                return;
            began = other.Run("BEGIN IMMEDIATE");
            writing = began;
            tried = true;
            changed.notify_all();
        });

        const bool done = SaveOrOpen(action, path);
        if (writing)
            other.Run("ROLLBACK");

        QVERIFY(rolledBack);
        QVERIFY(tried);
        QVERIFY(began);
        QVERIFY(done);
        QCOMPARE(dialogs->Texts(), QStringList());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), action == "save" ? kMine : QStringList{"OLD"});
    }

    // A hard link to the document under a temporary's name (a backup tool's, or a user's) is no save's
    // temporary: the save leaves it alone and holds its lock on the file until the file is replaced.
    void aLinkNamedAsATemporaryKeepsTheFileLocked() {
        if (qEnvironmentVariableIsSet(kOtherDocument))
            return AddAsAnotherProcess();
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        const QString link = dir.filePath(".Roster.qvdblite.plenmoor-save-LINKED");
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
        QByteArray during = "the save did not write";
        Module_Database::SetWriteFaultForTesting([&] {
            during = OtherProcessAdds(path, "DURING", false, "aLinkNamedAsATemporaryKeepsTheFileLocked");
        });

        QVERIFY(Module_Database::ExportDatabase(path));

        QVERIFY2(during.isEmpty(), during.constData());
        QCOMPARE(dialogs->Texts(), QStringList());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), kMine);
        QVERIFY(QFileInfo::exists(link));
        QCOMPARE(RegistrarsInFile(link), QStringList{"OLD"});
        // The same other program writes the saved file once the save is over.
        const QByteArray after =
            OtherProcessAdds(path, "AFTER", true, "aLinkNamedAsATemporaryKeepsTheFileLocked");
        QVERIFY2(after.isEmpty(), after.constData());
        QCOMPARE(RegistrarsInFile(path), kMine + QStringList{"AFTER"});
    }

    // The lock a save takes stays with the file it replaced: the file in its place is free for any
    // program, after one save and after the next.
    void theSavedFileIsFreeForOthers() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveOldThenAddMine(path));
        OtherProgram before(path);
        QVERIFY(before.Run("SELECT 1 FROM Registrars"));
        for (const char* name : {"FIRST", "SECOND"}) {
            QVERIFY(Module_Database::ExportDatabase(path));
            QVERIFY(!before.Add(name));
            OtherProgram after(path);
            QVERIFY(after.Add(name));
        }
        QCOMPARE(RegistrarsInFile(path), QStringList({"OLD", "MINE", "SECOND"}));
    }

private:
    // Another program, this test function in a child process, that holds the document's lock ("for ever", or
    // "in turns") once it has left its "holding" mark; null, with the test failed, when it never does.
    std::unique_ptr<ChildRun> HoldingProgram(const QString& path, const QTemporaryDir& marks,
                                             const char* turns) {
        auto holder = std::make_unique<ChildRun>(
            "TestSaveBesideOtherPrograms",
            QString::fromLatin1(QTest::currentTestFunction()) + ":" +
                QString::fromUtf8(QTest::currentDataTag()),
            QList<QPair<QString, QString>>{{QString::fromLatin1(kOtherDocument), path},
                                           {QString::fromLatin1(kHolderMarks), marks.path()},
                                           {QString::fromLatin1(kHolderTurns), QString::fromLatin1(turns)}});
        if (WaitFor(marks.filePath("holding")))
            return holder;
        QTest::qFail(("the other program did not hold the lock: " + holder->Failure(0)).constData(), __FILE__,
                     __LINE__);
        return nullptr;
    }

    // In a child run: holds the document's lock, and lets go of it when the test is done; "in turns", once
    // the test began to wait for it, it lets go of it after a second and takes it back 10 ms later, waiting
    // out whoever took it meanwhile, twice, unless the test is done by then.
    void HoldAsAnotherProcess() {
        using namespace std::chrono_literals;
        const QString marks = qEnvironmentVariable(kHolderMarks);
        OtherProgram holder(qEnvironmentVariable(kOtherDocument));
        holder.WaitForLocks(60000);
        QVERIFY(holder.Run("BEGIN EXCLUSIVE"));
        Leave(marks + "/holding");
        if (qEnvironmentVariable(kHolderTurns) == "in turns") {
            QVERIFY(WaitFor(marks + "/waiting"));
            for (int turn = 1; turn <= 2 && !QFileInfo::exists(marks + "/done"); ++turn) {
                std::this_thread::sleep_for(1s);
                QVERIFY(holder.Run("ROLLBACK"));
                std::this_thread::sleep_for(10ms);
                QVERIFY(holder.Run("BEGIN EXCLUSIVE"));
            }
        }
        QVERIFY(WaitFor(marks + "/done"));
    }

    // In a child run: writes at once, or finds the file locked.
    void AddAsAnotherProcess() {
        OtherProgram other(qEnvironmentVariable(kOtherDocument));
        const bool wrote = other.Run("BEGIN IMMEDIATE") &&
                           other.Add(qEnvironmentVariable(kOtherAdds).toUtf8().constData()) &&
                           other.Run("COMMIT");
        QCOMPARE(wrote, qEnvironmentVariable(kOtherExpects) == "written");
    }
};

PLENMOOR_TEST(TestSaveBesideOtherPrograms)
#include "TestSaveBesideOtherPrograms.moc"
