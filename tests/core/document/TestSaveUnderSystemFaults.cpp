// Saving where the file system answers as some do: no locks at all (an NFS home without its lock service),
// no flock (some FUSE mounts), or a failed sync. The answers come from a preloaded library, so this runs
// as its own test (core_document_system_faults) and is skipped in the document program's plain run.
#include "Fixtures.h"
#include "OtherProgram.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/document/Database.h"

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
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

bool FaultsPreloaded() {
    return ::dlsym(RTLD_DEFAULT, "plenmoor_system_call_faults") != nullptr;
}

// Sets the answers for the lifetime of the guard.
class Faults {
public:
    Faults(const QByteArray& locks, bool flockOnly, const QByteArray& fsync = {}) {
        qputenv("PLENMOOR_FAULT_LOCKS", locks);
        if (flockOnly)
            qputenv("PLENMOOR_FAULT_FLOCK_ONLY", "1");
        qputenv("PLENMOOR_FAULT_FSYNC", fsync);
    }
    ~Faults() {
        for (const char* name : {"PLENMOOR_FAULT_LOCKS", "PLENMOOR_FAULT_FLOCK_ONLY", "PLENMOOR_FAULT_FSYNC"})
            qunsetenv(name);
    }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;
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

    // A new file, an open and a save over it, with a killed save's temporary beside: each ends and
    // succeeds, and the temporary stays, since no lock can tell that it is no one's.
    void savesWithoutLocks_data() {
        QTest::addColumn<QByteArray>("locks");
        QTest::addColumn<bool>("flockOnly");
        QTest::newRow("no locks at all") << QByteArray("ENOLCK") << false;
        QTest::newRow("no locks at all, as not supported") << QByteArray("EOPNOTSUPP") << false;
        QTest::newRow("no flock, SQLite's locks work") << QByteArray("EOPNOTSUPP") << true;
    }
    void savesWithoutLocks() {
        QFETCH(QByteArray, locks);
        QFETCH(bool, flockOnly);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        const QString litter = ".Roster.qvdblite.plenmoor-save-killed";
        {
            QFile killed(dir.filePath(litter));
            QVERIFY(killed.open(QIODevice::WriteOnly));
            killed.write("half a document");
        }
        {
            Faults faults(locks, flockOnly);
            QVERIFY(::flock(-1, 0) != 0 && errno != EBADF);
            FolderWatch watch(dir.path());
            Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('First')");
            QVERIFY(Module_Database::ExportDatabase(path));
            QVERIFY(Module_Database::OpenMainDatabase(path));
            Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('Second')");
            QVERIFY(Module_Database::ExportDatabase(path));
            QCOMPARE(dialogs->Texts(), QStringList());
            QCOMPARE(Listing(dir), QStringList({litter, "Roster.qvdblite"}));
        }
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(path), QStringList({"First", "Second"}));
    }

    // The temporary's sync is where a full disk or a lost server shows itself on some file systems.
    void aFailedSyncLeavesTheOldFileUntouched() {
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('Before')");
        QVERIFY(Module_Database::ExportDatabase(path));
        const QByteArray before = Fixtures::FileHash(path);
        Module_Database::DB().ExecuteSQL("INSERT INTO Registrars (LastName) VALUES ('After')");
        {
            Faults faults({}, false, ".plenmoor-save-");
            QVERIFY(!Module_Database::ExportDatabase(path));
        }
        QCOMPARE(dialogs->Texts(), QStringList{"An error occurred. Error: " + QString(std::strerror(EIO))});
        QCOMPARE(Fixtures::FileHash(path), before);
        QCOMPARE(Listing(dir), QStringList{"Roster.qvdblite"});
    }
};

PLENMOOR_TEST(TestSaveUnderSystemFaults)
#include "TestSaveUnderSystemFaults.moc"
