// The names SQLite keeps its journals and the log's index under beside the document, bearing something that
// is no file: a pipe at the rollback journal's name, which SQLite's open waits on for ever, a folder, which a
// save fails on, a socket, or a link of any kind, which SQLite fails on or takes for a journal, whether it
// was there before the open or the save began or came while they waited for another program's lock. The open
// and the save are refused in words that name it, and leave the document and whatever stands at that name as
// they were. Each open or save runs in a child run of this test program, so that one that waits on a pipe is
// told instead of holding the tests.
#include "ChildRun.h"
#include "Fixtures.h"
#include "OtherProgram.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/document/Database.h"
#include "core/document/DocumentFile.h"
#include "core/document/DocumentSave.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// In a child run: the folder that holds the fixture, and the folder where it leaves its marks.
const char kFolder[] = "PLENMOOR_JOURNALS_FOLDER";
const char kMarks[] = "PLENMOOR_JOURNALS_MARKS";

// Far longer than an open or a save that waits out another program's lock: only one that waits on a pipe
// takes that long. A hang detector, not a time limit.
constexpr int kHangMilliseconds = 20000;

// %1 the name opened, %2 the folder of the file it names, %3 the journal's name, %4 what stands there,
// %5 what would come of it, %6 what the name is kept for.
const QString kOpenRefused =
    "\"%1\" cannot be opened: the folder \"%2\" holds \"%3\", which is %4 and not a file. That name is kept "
    "for %6, %5. Remove \"%3\" and open the document again.";
const QString kOpenWaits = "so opening the document would wait on it for ever";
const QString kOpenNoOther = "and nothing else may bear it";
// %1 the folder, %2 the journal's name, %3 what stands there, %4 the file's name, %5 what would come of it,
// %6 what the name is kept for.
const QString kSaveRefused =
    "The folder \"%1\" holds \"%2\", which is %3 and not a file, so \"%4\" cannot be saved there: that name "
    "is kept for %6, and %5. Remove it and save again, or choose another folder with File > Save As... to "
    "save "
    "a copy of the document.";
const QString kJournal = "the document's journal";
const QString kLogIndex = "the index of the document's journal";
const QString kSaveWaits = "the save would wait on it for ever";
const QString kSaveNoOther = "nothing else may bear it";

bool Symlink(const QString& target, const QString& link) {
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// What stands at the name, a link followed: "pipe", "folder", "file", "socket", "link to a pipe", "dangling
// link", "link loop", or "" when nothing.
QString WhatIsAt(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat named {};
    struct stat status {};
    if (::lstat(native.constData(), &named) != 0)
        return {};
    if (::stat(native.constData(), &status) != 0)
        return errno == ELOOP ? "link loop" : "dangling link";
    const QString what = S_ISFIFO(status.st_mode)   ? "pipe"
                         : S_ISDIR(status.st_mode)  ? "folder"
                         : S_ISREG(status.st_mode)  ? "file"
                         : S_ISSOCK(status.st_mode) ? "socket"
                                                    : "other";
    return S_ISLNK(named.st_mode) ? "link to a " + what : what;
}

// Every name in the folder and the folders below it, hidden ones too, with what stands there.
QStringList Listing(const QString& folder) {
    QStringList names;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.filePath(name);
        names << name + ": " + WhatIsAt(path);
        if (WhatIsAt(path) == "folder")
            for (const QString& inner : Listing(path))
                names << name + "/" + inner;
    }
    return names;
}

// A socket of no program, bound at the name.
bool MakeSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (native.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// Waits for the child to leave the mark; false when it ended or hung without it.
bool WaitForMark(ChildRun& child, const QString& mark) {
    const QDeadlineTimer hang(kHangMilliseconds);
    while (!QFileInfo::exists(mark) && child.Running() && !hang.hasExpired())
        QThread::msleep(5);
    return QFileInfo::exists(mark);
}

bool SaveDocumentWith(const QString& path, const QString& shortName) {
    Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES (?)", {Variant(shortName)});
    const bool saved = Module_Database::ExportDatabase(path);
    Module_Database::ResetForTesting();
    return saved;
}

} // namespace

class TestJournalsThatAreNoFiles : public QObject {
    Q_OBJECT
private slots:
    void init() { Module_Database::ResetForTesting(); }
    void cleanup() {
        Module_Database::SetLockWaitHookForTesting({});
        Module_Database::ResetForTesting();
    }

    // The document Roster.qvdblite, opened or saved over by its own name or through a link to it in another
    // folder; the previously open document stays open after a refused open. SQLite takes a journal's name for
    // a file at every open of a document, and the log's index's at every open of a document kept in
    // write-ahead mode (an empty file is one to SQLite): each is looked at beside any document.
    void refusedWithWhatIsThereLeftAsItWas_data() {
        QTest::addColumn<QString>("action");   // "open" or "save"
        QTest::addColumn<QString>("journal");  // the suffix of the name
        QTest::addColumn<QString>("obstacle"); // as WhatIsAt tells it
        QTest::addColumn<bool>("throughLink"); // the document is reached through a link in another folder
        QTest::addColumn<QString>("document"); // "plain", "empty" or "write-ahead"
        QTest::addColumn<QString>("what");     // as the message says it
        QTest::addColumn<bool>("waits");       // SQLite would wait on it for ever
        const bool hang = true;
        const bool other = false;
        for (const QString action : {"open", "save"}) {
            const auto row = [&action](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(action + " with " + QString::fromLatin1(name)));
            };
            row("a pipe at the rollback journal") << action << "-journal"
                                                  << "pipe" << false << "plain"
                                                  << "a named pipe" << hang;
            row("a pipe at the write-ahead log") << action << "-wal"
                                                 << "pipe" << false << "plain"
                                                 << "a named pipe" << other;
            row("a folder at the rollback journal") << action << "-journal"
                                                    << "folder" << false << "plain"
                                                    << "a folder" << other;
            row("a folder at the write-ahead log") << action << "-wal"
                                                   << "folder" << false << "plain"
                                                   << "a folder" << other;
            row("a socket at the rollback journal") << action << "-journal"
                                                    << "socket" << false << "plain"
                                                    << "a socket" << other;
            row("a link to a pipe at the rollback journal") << action << "-journal"
                                                            << "link to a pipe" << false << "plain"
                                                            << "a link to a named pipe" << other;
            row("a link to a file at the rollback journal") << action << "-journal"
                                                            << "link to a file" << false << "plain"
                                                            << "a link to another file" << other;
            row("a link to a folder at the write-ahead log") << action << "-wal"
                                                             << "link to a folder" << false << "plain"
                                                             << "a link to a folder" << other;
            row("a pipe beside the file that a link to the document names") << action << "-journal"
                                                                            << "pipe" << true << "plain"
                                                                            << "a named pipe" << hang;
            for (const QString document : {"empty", "write-ahead"}) {
                const QByteArray beside =
                    document == "empty" ? " beside an empty file" : " beside a write-ahead document";
                row("a dangling link at the rollback journal" + beside)
                    << action << "-journal"
                    << "dangling link" << false << document << "a link that names nothing" << other;
                row("a link loop at the rollback journal" + beside)
                    << action << "-journal"
                    << "link loop" << false << document << "a link loop" << other;
            }
            for (const char* obstacle : {"pipe", "socket", "dangling link", "folder"}) {
                const QString what = QString(obstacle) == "dangling link" ? "a link that names nothing"
                                     : QString(obstacle) == "pipe"        ? "a named pipe"
                                                                          : "a " + QString(obstacle);
                row("a " + QByteArray(obstacle) + " at the log's index beside a write-ahead document")
                    << action << "-shm" << obstacle << false << "write-ahead" << what << other;
            }
            row("a folder at the log's index beside a plain document") << action << "-shm"
                                                                       << "folder" << false << "plain"
                                                                       << "a folder" << other;
        }
    }
    void refusedWithWhatIsThereLeftAsItWas() {
        QFETCH(QString, action);
        QFETCH(QString, journal);
        QFETCH(QString, obstacle);
        QFETCH(bool, throughLink);
        QFETCH(QString, document);
        QFETCH(QString, what);
        QFETCH(bool, waits);
        const QString keptFor = journal == "-shm" ? kLogIndex : kJournal;
        if (qEnvironmentVariableIsSet(kFolder)) {
            const QDir dir(qEnvironmentVariable(kFolder));
            const QString name = throughLink ? "This week.qvdblite" : "Roster.qvdblite";
            const QString document = throughLink ? dir.filePath("Desktop/" + name) : dir.filePath(name);
            const QString folder = QDir::toNativeSeparators(dir.absolutePath());
            if (action == "open")
                return OpenInChild(dir.filePath("Previous.qvdblite"), document,
                                   kOpenRefused.arg(name, folder, "Roster.qvdblite" + journal, what,
                                                    waits ? kOpenWaits : kOpenNoOther, keptFor));
            return SaveInChild(document,
                               kSaveRefused.arg(folder, "Roster.qvdblite" + journal, what, "Roster.qvdblite",
                                                waits ? kSaveWaits : kSaveNoOther, keptFor));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveDocumentWith(path, "OLD"));
        QVERIFY(SaveDocumentWith(dir.filePath("Previous.qvdblite"), "PREV"));
        if (document == "empty")
            QVERIFY(QFile(path).resize(0));
        if (document == "write-ahead") {
            QVERIFY(OtherProgram(path).Run("PRAGMA journal_mode = WAL"));
            QCOMPARE(Listing(dir.path()), QStringList({"Previous.qvdblite: file", "Roster.qvdblite: file"}));
        }
        if (throughLink) {
            QVERIFY(QDir(dir.path()).mkdir("Desktop"));
            QVERIFY(Symlink(path, dir.filePath("Desktop/This week.qvdblite")));
        }
        const QString name = path + journal;
        if (obstacle == "folder") {
            QVERIFY(QDir(dir.path()).mkdir(QFileInfo(name).fileName()));
        } else if (obstacle == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        } else if (obstacle == "socket") {
            QVERIFY(MakeSocket(name));
        } else if (obstacle == "dangling link") {
            QVERIFY(Symlink(dir.filePath("nothing"), name));
        } else if (obstacle == "link loop") {
            QVERIFY(Symlink(name, name));
        } else if (obstacle == "link to a file") {
            QFile file(dir.filePath("elsewhere"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(Symlink(file.fileName(), name));
        } else if (obstacle == "link to a folder") {
            QVERIFY(QDir(dir.path()).mkdir("elsewhere"));
            QVERIFY(Symlink(dir.filePath("elsewhere"), name));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("elsewhere")).constData(), 0600), 0);
            QVERIFY(Symlink(dir.filePath("elsewhere"), name));
        }
        const QByteArray hash = Fixtures::FileHash(path);
        const QStringList before = Listing(dir.path());

        ChildRun child(metaObject()->className(),
                       "refusedWithWhatIsThereLeftAsItWas:" + QString::fromUtf8(QTest::currentDataTag()),
                       {{QString::fromLatin1(kFolder), dir.path()}});
        const QByteArray failed = child.Failure(kHangMilliseconds);

        QVERIFY2(failed.isEmpty(), failed.constData());
        QCOMPARE(WhatIsAt(name), obstacle);
        QCOMPARE(Fixtures::FileHash(path), hash);
        QCOMPARE(Listing(dir.path()), before);
    }

    // Another program holds the document's lock while the open or the save waits for it, and a pipe is
    // made at the rollback journal's name meanwhile: SQLite would open that name at its next try for the
    // lock and wait on the pipe for ever. The other program keeps its lock, or lets go of it at once. The
    // wait ends with the refusal of a pipe found before the open or the save began, while the other program
    // may still hold its lock; the document and the pipe stay as they were.
    void aPipeMadeDuringTheWaitEndsIt_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("letGo"); // the other program lets go of its lock once the pipe is there
        for (const QString action : {"open", "save"}) {
            QTest::newRow(qPrintable(action + ", the lock kept")) << action << false;
            QTest::newRow(qPrintable(action + ", the lock let go")) << action << true;
        }
    }
    void aPipeMadeDuringTheWaitEndsIt() {
        QFETCH(QString, action);
        QFETCH(bool, letGo);
        if (qEnvironmentVariableIsSet(kFolder)) {
            const QDir dir(qEnvironmentVariable(kFolder));
            const QString marks = qEnvironmentVariable(kMarks);
            Module_Database::SetLockWaitHookForTesting(
                [marks] { QFile(marks + "/waiting").open(QIODevice::WriteOnly); });
            const QString folder = QDir::toNativeSeparators(dir.absolutePath());
            const QString journal = "Roster.qvdblite-journal";
            if (action == "open")
                return OpenInChild(dir.filePath("Previous.qvdblite"), dir.filePath("Roster.qvdblite"),
                                   kOpenRefused.arg("Roster.qvdblite", folder, journal, "a named pipe",
                                                    kOpenWaits, kJournal));
            return SaveInChild(
                dir.filePath("Roster.qvdblite"),
                kSaveRefused.arg(folder, journal, "a named pipe", "Roster.qvdblite", kSaveWaits, kJournal));
        }
        QTemporaryDir dir;
        QTemporaryDir marks;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveDocumentWith(path, "OLD"));
        QVERIFY(SaveDocumentWith(dir.filePath("Previous.qvdblite"), "PREV"));
        const QByteArray hash = Fixtures::FileHash(path);
        // Taken after the document was read: closing a handle of the file would let go of the lock.
        OtherProgram holder(path);
        QVERIFY(holder.Run("BEGIN EXCLUSIVE"));

        ChildRun child(
            metaObject()->className(),
            "aPipeMadeDuringTheWaitEndsIt:" + QString::fromUtf8(QTest::currentDataTag()),
            {{QString::fromLatin1(kFolder), dir.path()}, {QString::fromLatin1(kMarks), marks.path()}});
        if (!WaitForMark(child, marks.filePath("waiting")))
            QFAIL(("the child did not wait for the lock: " + child.Failure(0)).constData());
        const QString pipe = path + "-journal";
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        if (letGo)
            QVERIFY(holder.Run("ROLLBACK"));
        const QByteArray failed = child.Failure(kHangMilliseconds);
        // Whether the other program still held its lock when the child was done.
        const bool held = holder.Run("ROLLBACK");
        holder.Close();

        QVERIFY2(failed.isEmpty(), failed.constData());
        QCOMPARE(held, !letGo);
        QCOMPARE(WhatIsAt(pipe), "pipe");
        QCOMPARE(Fixtures::FileHash(path), hash);
        QCOMPARE(Listing(dir.path()), QStringList({"Previous.qvdblite: file", "Roster.qvdblite: file",
                                                   "Roster.qvdblite-journal: pipe"}));
    }

    // A link or a pipe that bears the name of a save's temporary is no killed save's file: the save leaves
    // it, and removes the plain file a killed save left.
    void onlyPlainFilesNamedAsTemporariesAreRemoved_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a link to a file of the user's") << "link";
        QTest::newRow("a named pipe") << "pipe";
    }
    void onlyPlainFilesNamedAsTemporariesAreRemoved() {
        QFETCH(QString, obstacle);
        ScriptedDialogsGuard dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath("Roster.qvdblite");
        QVERIFY(SaveDocumentWith(path, "OLD"));
        const QString killed = dir.filePath(".Roster.qvdblite.plenmoor-save-killed");
        QFile litter(killed);
        QVERIFY(litter.open(QIODevice::WriteOnly));
        litter.write("half a document");
        litter.close();
        const QString named = dir.filePath(".Roster.qvdblite.plenmoor-save-" + obstacle);
        QFile notes(dir.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("the user's own");
        notes.close();
        if (obstacle == "link")
            QVERIFY(Symlink(notes.fileName(), named));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(named).constData(), 0600), 0);
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('MINE')");

        QVERIFY(Module_Database::ExportDatabase(path));

        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(RegistrarsInFile(path), QStringList{"MINE"});
        QCOMPARE(Listing(dir.path()), QStringList({".Roster.qvdblite.plenmoor-save-" + obstacle + ": " +
                                                       (obstacle == "link" ? "link to a file" : "pipe"),
                                                   "Roster.qvdblite: file", "notes.txt: file"}));
        QCOMPARE(Fixtures::FileHash(notes.fileName()),
                 QCryptographicHash::hash("the user's own", QCryptographicHash::Sha256));
    }

private:
    // In the child: the previous document open, the open of the document refused in those words, and the
    // previous document still the open one.
    void OpenInChild(const QString& previous, const QString& document, const QString& expected) {
        ScriptedDialogsGuard dialogs;
        QVERIFY(Module_Database::OpenMainDatabase(previous));
        try {
            Module_Database::OpenMainDatabase(document);
            QFAIL("the open was not refused");
        } catch (const Module_Database::OpenRefusedException& e) {
            QCOMPARE(e.Message(), expected);
        }
        QCOMPARE(Module_Database::MainDatabaseFile(), previous);
        QCOMPARE(RegistrarsIn(Module_Database::DB()), QStringList{"PREV"});
        QCOMPARE(dialogs->Texts(), QStringList());
    }

    // In the child: a save over the document, refused in those words.
    void SaveInChild(const QString& document, const QString& expected) {
        ScriptedDialogsGuard dialogs;
        Fixtures::NewDocument().ExecuteSQL("INSERT INTO Registrars (ShortName) VALUES ('MINE')");
        QVERIFY(!Module_Database::ExportDatabase(document));
        QCOMPARE(dialogs->Texts(), QStringList{expected});
    }
};

PLENMOOR_TEST(TestJournalsThatAreNoFiles)
#include "TestJournalsThatAreNoFiles.moc"
