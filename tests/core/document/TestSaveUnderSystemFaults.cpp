// Saving where the file system answers as some do: no locks at all (an NFS home without its lock service),
// no flock (some FUSE mounts), or a failed sync. The answers come from a preloaded library, so this runs
// as its own test (core_document_system_faults) and is skipped in the document program's plain run.
#include "Fixtures.h"
#include "HookGuard.h"
#include "OtherProgram.h"
#include "PreloadedFaults.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/document/Database.h"
#include "core/document/DocumentSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

bool FaultsPreloaded() {
    return ::dlsym(RTLD_DEFAULT, "plenmoor_system_call_faults") != nullptr;
}

// Sets one answer for the lifetime of the guard.
class Fault {
public:
    // An empty value is no fault: the variable is not set at all.
    Fault(const char* name, const QByteArray& value) : mName(name) {
        if (!value.isEmpty())
            qputenv(name, value);
    }
    ~Fault() { qunsetenv(mName); }
    Fault(const Fault&) = delete;
    Fault& operator=(const Fault&) = delete;

private:
    const char* mName;
};

// No locks at all, or no flock only.
class Faults {
public:
    Faults(const QByteArray& locks, bool flockOnly)
        : mLocks("PLENMOOR_FAULT_LOCKS", locks),
          mFlockOnly("PLENMOOR_FAULT_FLOCK_ONLY", flockOnly ? "1" : "") {}

private:
    Fault mLocks;
    Fault mFlockOnly;
};

// A save that makes files without end must fail the test before it fills the disk: the program ends as
// soon as the folder holds more files than the test ever makes.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : mFolder(QFile::encodeName(folder)) {
        mThread = std::thread([this] {
            while (!mStop) {
                if (Count() > kMost) {
                    std::fprintf(stderr, "FAIL!  : the save filled %s with files\n", mFolder.constData());
                    ::_exit(1);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~FolderWatch() {
        mStop = true;
        mThread.join();
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

private:
    static constexpr int kMost = 20;
    int Count() const {
        DIR* dir = ::opendir(mFolder.constData());
        int count = 0;
        while (dir && ::readdir(dir))
            ++count;
        if (dir)
            ::closedir(dir);
        return count;
    }
    QByteArray mFolder;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// Sets the file's times back by that many seconds from the modification time of another file in its folder,
// as the file system's clock gave it.
bool SetBack(const QString& path, const QString& reference, int seconds) {
    struct stat status {};
    if (::stat(QFile::encodeName(reference).constData(), &status) != 0)
        return false;
    timespec times[2] = {status.st_mtim, status.st_mtim};
    times[0].tv_sec -= seconds;
    times[1].tv_sec -= seconds;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

QStringList Listing(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestSaveUnderSystemFaults : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!FaultsPreloaded())
            QSKIP("runs with the system-call faults preloaded (ctest core_document_system_faults)");
        Module_Database::ResetForTesting();
    }
    void cleanup() { Module_Database::ResetForTesting(); }

    // A new file, an open and a save over it, with killed saves' temporaries beside: each ends and
    // succeeds. No lock tells whether a temporary is still being written, its age does: one untouched for
    // two hours goes, one just written (as a save under way has) stays.
    void savesWithoutLocks_data() {
        QTest::addColumn<QByteArray>("locks");
        QTest::addColumn<bool>("flockOnly");
        QTest::addColumn<QString>("name");
        const QString plain = "Roster.qvdblite";
        // What a web address gives a meaning to, in case the file is named to SQLite as one.
        const QString marked = "Roster #2?a=1%20&b.qvdblite";
        QTest::newRow("no locks at all") << QByteArray("ENOLCK") << false << plain;
        QTest::newRow("no locks at all, as not supported") << QByteArray("EOPNOTSUPP") << false << plain;
        QTest::newRow("no locks at all, # ? % & in the name") << QByteArray("ENOLCK") << false << marked;
        QTest::newRow("no flock, SQLite's locks work") << QByteArray("EOPNOTSUPP") << true << plain;
    }
    void savesWithoutLocks() {
        QFETCH(QByteArray, locks);
        QFETCH(bool, flockOnly);
        QFETCH(QString, name);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QString litter = "." + name + ".plenmoor-save-killed";
        const QString aged = "." + name + ".plenmoor-save-killed-long-ago";
        for (const QString& left : {litter, aged}) {
            QFile killed(dir.filePath(left));
            QVERIFY(killed.open(QIODevice::WriteOnly));
            killed.write("half a document");
        }
        QVERIFY(SetBack(dir.filePath(aged), dir.filePath(litter), 2 * 60 * 60));
        {
            Faults faults(locks, flockOnly);
            QVERIFY(::flock(-1, 0) != 0 && errno != EBADF);
            FolderWatch watch(dir.path());
            Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('First')");
            QVERIFY(Module_Database::ExportDatabase(path));
            QCOMPARE(Listing(dir), QStringList({litter, name}));
            QVERIFY(Module_Database::OpenMainDatabase(path));
            Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('Second')");
            QVERIFY(Module_Database::ExportDatabase(path));
            QCOMPARE(dialogs->Texts(), QStringList());
            QCOMPARE(Listing(dir), QStringList({litter, name}));
        }
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), QStringList({"First", "Second"}));
    }

    // Where no lock tells whether a temporary beside the document is still being written, its age does. A
    // save held up for a while (a machine put to sleep, a share that stops answering) keeps its temporary
    // untouched for many minutes: only one untouched for an hour is a killed save's.
    void aTemporaryWithoutLocksGoesOnlyAfterAnHour_data() {
        QTest::addColumn<int>("age"); // seconds since it was last written
        QTest::addColumn<bool>("removed");
        QTest::newRow("half an hour old") << 30 * 60 << false;
        QTest::newRow("59 minutes old") << 59 * 60 << false;
        QTest::newRow("61 minutes old") << 61 * 60 << true;
        QTest::newRow("two hours old") << 2 * 60 * 60 << true;
    }
    void aTemporaryWithoutLocksGoesOnlyAfterAnHour() {
        QFETCH(int, age);
        QFETCH(bool, removed);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        const QString temporary = ".Roster.qvdblite.plenmoor-save-q7Xk2B";
        {
            Faults faults("ENOLCK", false);
            QVERIFY(::flock(-1, 0) != 0 && errno != EBADF);
            Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('First')");
            QVERIFY(Module_Database::ExportDatabase(path));
            {
                QFile left(dir.filePath(temporary));
                QVERIFY(left.open(QIODevice::WriteOnly));
                left.write("half a document");
            }
            QVERIFY(SetBack(dir.filePath(temporary), dir.filePath(temporary), age));
            Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('Second')");

            QVERIFY(Module_Database::ExportDatabase(path));

            QCOMPARE(dialogs->Texts(), QStringList());
            QCOMPARE(Listing(dir),
                     removed ? QStringList{"Roster.qvdblite"} : QStringList({temporary, "Roster.qvdblite"}));
        }
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), QStringList({"First", "Second"}));
    }

    // Another program wrote the document where locks work, and was killed; now the file system gives
    // none (a home moved to a share without its lock service). The journal is put into the file as SQLite
    // does: a committed write-ahead log kept, a rollback journal's half-done write undone.
    void aJournalLeftBesideWhereNoLocksAreGiven_data() {
        QTest::addColumn<bool>("writeAhead");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("write-ahead log") << true << QStringList({"OLD", "THEIRS"});
        QTest::newRow("hot rollback journal") << false << QStringList({"OLD"});
    }
    void aJournalLeftBesideWhereNoLocksAreGiven() {
        QFETCH(bool, writeAhead);
        QFETCH(QStringList, read);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster #1.qvdblite");
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('OLD')");
        QVERIFY(Module_Database::ExportDatabase(path));
        Module_Database::ResetForTesting();
        QVERIFY(KilledWhileWriting(path, writeAhead, "THEIRS"));
        QCOMPARE(JournalsBeside(path), QStringList(writeAhead ? "-wal" : "-journal"));
        {
            Faults faults("ENOLCK", false);
            QVERIFY(Module_Database::OpenMainDatabase(path));
            QCOMPARE(RegistrarsIn(Module_Database::DB()), read);
            Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('OURS')");
            QVERIFY(Module_Database::ExportDatabase(path));
            QCOMPARE(dialogs->Texts(), QStringList());
        }
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), read << "OURS");
        QCOMPARE(JournalsBeside(path), QStringList());
        QCOMPARE(Listing(dir), QStringList{"Roster #1.qvdblite"});
    }

    // flock interrupted by a signal is asked again; one that fails takes the temporary with it.
    void aFlockThatFailsOnce_data() {
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QString>("shown"); // %1: the folder
        QTest::newRow("interrupted") << QByteArray("EINTR") << QString();
        QTest::newRow("input/output error")
            << QByteArray("EIO")
            << "The disk that holds the folder \"%1\" reported an error, so \"Roster.qvdblite\" was not "
               "saved. Save again, or choose another folder with File > Save As... to save a copy of the "
               "document.";
    }
    void aFlockThatFailsOnce() {
        QFETCH(QByteArray, error);
        QFETCH(QString, shown);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('First')");
        QVERIFY(Module_Database::ExportDatabase(path));
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('Second')");
        {
            Fault once("PLENMOOR_FAULT_FLOCK_ONCE", error);
            QCOMPARE(Module_Database::ExportDatabase(path), shown.isEmpty());
            QVERIFY(qEnvironmentVariableIsEmpty("PLENMOOR_FAULT_FLOCK_ONCE"));
        }
        QCOMPARE(dialogs->Texts(), shown.isEmpty() ? QStringList() : QStringList{shown.arg(dir.path())});
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path),
                 shown.isEmpty() ? QStringList({"First", "Second"}) : QStringList({"First"}));
        QCOMPARE(Listing(dir), QStringList{"Roster.qvdblite"});
    }

    // A full disk shows itself at the write, a lost device or server at the sync: the message says so and
    // names the folder, and the old file stays as it was.
    void aDiskFaultLeavesTheOldFileUntouched_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("shown"); // %1: the folder
        QTest::newRow("disk full")
            << QByteArray("PLENMOOR_FAULT_WRITE")
            << "There is not enough space on the disk to save \"Roster.qvdblite\" in the folder \"%1\". Make "
               "room on the disk and save again, or choose another folder with File > Save As... to save a "
               "copy of the document.";
        QTest::newRow("sync fails")
            << QByteArray("PLENMOOR_FAULT_FSYNC")
            << "The disk that holds the folder \"%1\" reported an error, so \"Roster.qvdblite\" was not "
               "saved. Save again, or choose another folder with File > Save As... to save a copy of the "
               "document.";
    }
    void aDiskFaultLeavesTheOldFileUntouched() {
        QFETCH(QByteArray, fault);
        QFETCH(QString, shown);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('Before')");
        QVERIFY(Module_Database::ExportDatabase(path));
        const QByteArray before = Fixtures::FileHash(path);
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('After')");
        {
            Fault faults(fault.constData(), ".plenmoor-save-");
            QVERIFY(!Module_Database::ExportDatabase(path));
        }
        QCOMPARE(dialogs->Texts(), QStringList{shown.arg(dir.path())});
        QCOMPARE(Fixtures::FileHash(path), before);
        QCOMPARE(Listing(dir), QStringList{"Roster.qvdblite"});
    }

    // The rename lasts only once the folder that holds it is synced after it. A file system that cannot
    // sync a folder says so and keeps the rename as it does; an error that the disk reports there comes
    // when the file already holds the document, so the save stands and the user is told.
    void theFolderIsSyncedAfterTheRename_data() {
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QString>("shown"); // %1: the folder
        QTest::newRow("synced") << QByteArray() << QString();
        QTest::newRow("a file system that cannot sync a folder") << QByteArray("EINVAL") << QString();
        QTest::newRow("a folder sync not supported") << QByteArray("EOPNOTSUPP") << QString();
        QTest::newRow("input/output error")
            << QByteArray("EIO")
            << "\"Roster.qvdblite\" was saved, but the disk that holds the folder \"%1\" reported an error "
               "while making sure that it is kept, so it may be lost if the computer stops now. Save again, "
               "or choose another folder with File > Save As... to save a copy of the document.";
    }
    void theFolderIsSyncedAfterTheRename() {
        QFETCH(QByteArray, error);
        QFETCH(QString, shown);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('First')");
        QVERIFY(Module_Database::ExportDatabase(path));
        QVERIFY(Module_Database::OpenMainDatabase(path));
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('Second')");
        static int atTheRename;
        atTheRename = -1;
        const HookGuard unhook([] { PreloadedFaults::AfterNextRename(nullptr); });
        PreloadedFaults::AfterNextRename([] { atTheRename = PreloadedFaults::FolderSyncs(); });
        bool saved = false;
        {
            Fault fault("PLENMOOR_FAULT_FOLDER_SYNC", error);
            saved = Module_Database::ExportDatabase(path);
        }
        QVERIFY(saved);
        QVERIFY(atTheRename >= 0);
        QVERIFY(PreloadedFaults::FolderSyncs() > atTheRename);
        QCOMPARE(dialogs->Texts(), shown.isEmpty() ? QStringList() : QStringList{shown.arg(dir.path())});
        QVERIFY(!Module_Database::MainDatabaseFileChangedOnDisk());
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), QStringList({"First", "Second"}));
        QCOMPARE(Listing(dir), QStringList{"Roster.qvdblite"});
    }

    // Another copy of the program may save the document right after this save has put its file in place:
    // the file at the name is then that copy's, and is taken as changed outside this window, both for a
    // document saved into its own file and for one that takes the file it was first saved into.
    void anotherSaveRightAfterTheRenameIsNoticed_data() {
        QTest::addColumn<bool>("ownFile");
        QTest::newRow("the document's own file") << true;
        QTest::newRow("a new document's first save") << false;
    }
    void anotherSaveRightAfterTheRenameIsNoticed() {
        QFETCH(bool, ownFile);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        static QByteArray document, otherSave;
        document = QFile::encodeName(dir.filePath("Roster.qvdblite"));
        otherSave = QFile::encodeName(dir.filePath(".Roster.qvdblite.other-copy"));
        const QString path = QFile::decodeName(document);
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('OLD')");
        QVERIFY(Module_Database::ExportDatabase(QFile::decodeName(otherSave)));
        QVERIFY(OtherProgram(QFile::decodeName(otherSave)).Add("THEIRS"));
        if (ownFile) {
            QVERIFY(Module_Database::ExportDatabase(path));
            QVERIFY(Module_Database::OpenMainDatabase(path));
        }
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('MINE')");

        const HookGuard unhook([] { PreloadedFaults::AfterNextRename(nullptr); });
        PreloadedFaults::AfterNextRename([] { std::rename(otherSave.constData(), document.constData()); });
        QVERIFY(Module_Database::ExportDatabase(path));
        if (!ownFile)
            Module_Database::SetMainDatabaseFile(path);

        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(RegistrarsInFile(path), QStringList({"OLD", "THEIRS"}));
        QVERIFY(Module_Database::MainDatabaseFileChangedOnDisk());
    }

    // Another program opens the saved file the moment it is in place and begins a write there, before the
    // save has ended. Whatever the save replaced, its end removes nothing beside the new file: the other
    // program's journal stays, so that when it is killed before it commits, the next open puts the saved
    // document back rather than reading its half-done write.
    void aWriteBegunOnTheSavedFileAtOnceKeepsItsJournal_data() {
        QTest::addColumn<QString>("replaced");
        QTest::newRow("a document") << "document";
        QTest::newRow("an empty file") << "empty";
        QTest::newRow("a document another program left in write-ahead mode") << "write-ahead";
    }
    void aWriteBegunOnTheSavedFileAtOnceKeepsItsJournal() {
        QFETCH(QString, replaced);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        static QString path;
        static std::unique_ptr<OtherProgram> other;
        static bool began;
        path = dir.filePath("Roster.qvdblite");
        began = false;
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('OLD')");
        if (replaced == "empty") {
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        } else {
            QVERIFY(Module_Database::ExportDatabase(path));
            if (replaced == "write-ahead")
                QVERIFY(OtherProgram(path).Run("PRAGMA journal_mode = WAL"));
        }
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('MINE')");

        const HookGuard unhook([] {
            PreloadedFaults::AfterNextRename(nullptr);
            other.reset();
        });
        PreloadedFaults::AfterNextRename([] {
            other = std::make_unique<OtherProgram>(path);
            began = other->WriteUnderWay("THEIRS");
        });
        QVERIFY(Module_Database::ExportDatabase(path));

        QVERIFY(began);
        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(JournalsBeside(path), QStringList("-journal"));
        other->Killed();
        other.reset();
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), QStringList({"OLD", "MINE"}));
        QCOMPARE(SQLiteDatabase::OpenFile(path, false)
                     ->SelectSQL("PRAGMA integrity_check")
                     .rows[0][0]
                     .StringValue(),
                 QString("ok"));
        QCOMPARE(JournalsBeside(path), QStringList());
    }
};

PLENMOOR_TEST(TestSaveUnderSystemFaults)
#include "TestSaveUnderSystemFaults.moc"
