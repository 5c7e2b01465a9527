// Saving a document whose file another program saved over since this one opened it, or still holds open
// with SQLite's journal beside it: the question, each of its answers, and the other program's file when
// the user keeps it.
#include "Fixtures.h"
#include "HookGuard.h"
#include "OtherProgram.h"
#include "ShellTestSupport.h"
#include "TestRegistry.h"

#include "core/document/DocumentFile.h"
#include "core/document/DocumentSave.h"

#include <QFileInfo>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace ShellTest;

namespace {

const QStringList kButtons = {QStringLiteral("Save As..."), QStringLiteral("Cancel"),
                              QStringLiteral("Save Over It")};

// A document file saved a minute ago and opened, with one registrar added in memory: a later write by
// anyone cannot share its modification time.
struct OpenedDocument {
    Fixture f;
    QString file = f.path(QStringLiteral("Roster.qvdblite"));

    OpenedDocument() {
        MakeDocumentFile(file, QStringLiteral("OLD"));
        const QByteArray native = QFile::encodeName(file);
        struct stat status {};
        ::stat(native.constData(), &status);
        const timespec earlier[2] = {{status.st_mtim.tv_sec - 60, 0}, {status.st_mtim.tv_sec - 60, 0}};
        ::utimensat(AT_FDCWD, native.constData(), earlier, 0);
        f.Start({file});
        Module_Database::DB().ExecuteSQL(QStringLiteral(
            "INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('M', 'E', 'MINE')"));
        Module_Database::SetChanged(true);
    }

    // Another copy of the program saves the same document with its own registrar.
    void SavedElsewhere() {
        SQLiteDatabase::OpenFile(file, false)
            ->ExecuteSQL(QStringLiteral(
                "INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('T', 'S', 'THEIRS')"));
    }

    QString question() const {
        return QStringLiteral("\"Roster.qvdblite\" was changed outside this window since you opened or last "
                              "saved it.");
    }
};

const QString kHeldOpen = QStringLiteral(
    "Another program has \"Roster.qvdblite\" open, so it cannot be saved over now. Close it in "
    "the other program and save again, or choose File > Save As... to save a copy of the document under "
    "another name.");

} // namespace

class TestSaveOverChangedFile : public QObject {
    Q_OBJECT
private slots:
    void answers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAsName");    // the Save As dialog's answer; empty: cancelled
        QTest::addColumn<QString>("documentFile");  // the document's file afterwards
        QTest::addColumn<QStringList>("inOwnFile"); // registrars in Roster.qvdblite afterwards
        QTest::addColumn<bool>("savedFirst");       // this window saved before the file was changed outside
        const QStringList theirs = {QStringLiteral("OLD"), QStringLiteral("THEIRS")};
        const QStringList mineThenTheirs = {QStringLiteral("OLD"), QStringLiteral("MINE"),
                                            QStringLiteral("THEIRS")};
        QTest::newRow("save over it")
            << int(Dialogs::Alternate) << QString() << QStringLiteral("Roster.qvdblite")
            << QStringList({QStringLiteral("OLD"), QStringLiteral("MINE")}) << false;
        QTest::newRow("save as") << int(Dialogs::Action) << QStringLiteral("Mine")
                                 << QStringLiteral("Mine.qvdblite") << theirs << false;
        QTest::newRow("save as, dialog cancelled")
            << int(Dialogs::Action) << QString() << QStringLiteral("Roster.qvdblite") << theirs << false;
        QTest::newRow("cancel") << int(Dialogs::Cancel) << QString() << QStringLiteral("Roster.qvdblite")
                                << theirs << false;
        // Nothing was left unsaved, but the file no longer holds what the window shows.
        QTest::newRow("cancel, after a save of this window")
            << int(Dialogs::Cancel) << QString() << QStringLiteral("Roster.qvdblite") << mineThenTheirs
            << true;
        QTest::newRow("save as, dialog cancelled, after a save of this window")
            << int(Dialogs::Action) << QString() << QStringLiteral("Roster.qvdblite") << mineThenTheirs
            << true;
    }

    void answers() {
        QFETCH(int, answer);
        QFETCH(QString, saveAsName);
        QFETCH(QString, documentFile);
        QFETCH(QStringList, inOwnFile);
        QFETCH(bool, savedFirst);
        OpenedDocument d;
        if (savedFirst) {
            QVERIFY(d.f.window()->DoSave());
            QVERIFY(!d.f.window()->isWindowModified());
        }
        d.SavedElsewhere();
        const QByteArray theirBytes = Fixtures::FileHash(d.file);
        d.f.dialogs->NextAlert(answer);
        if (answer == Dialogs::Action)
            d.f.dialogs->NextFile(saveAsName.isEmpty() ? QString() : d.f.path(saveAsName));

        const bool saved = d.f.window()->DoSave();

        QVERIFY(!d.f.dialogs->unanswered());
        QVERIFY2(!d.f.dialogs->shown().empty(), "no question came");
        const auto& asked = d.f.dialogs->shown().front();
        QCOMPARE(asked.message, d.question());
        QCOMPARE(asked.explanation,
                 QStringLiteral("Saving over it replaces those changes with this document. "
                                "Choose Save As... to keep both."));
        QCOMPARE(asked.buttons, kButtons);
        QCOMPARE(asked.icon, Dialogs::Icon::Caution);
        QCOMPARE(d.f.dialogs->shown().size(), std::size_t(answer == Dialogs::Action ? 2 : 1));
        const bool written = answer == Dialogs::Alternate || !saveAsName.isEmpty();
        QCOMPARE(saved, written);
        // Unless written, the window holds what its file does not: its title says so, and quitting asks.
        QCOMPARE(Module_Database::Changed(), !written);
        QCOMPARE(d.f.window()->isWindowModified(), !written);
        QCOMPARE(Module_Database::MainDatabaseFile(), d.f.path(documentFile));
        QCOMPARE(RegistrarsInFile(d.file), inOwnFile);
        if (!written) {
            QCOMPARE(Fixtures::FileHash(d.file), theirBytes);
            QCOMPARE(QDir(d.f.dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("Roster.qvdblite")});
        }
        if (!saveAsName.isEmpty())
            QCOMPARE(RegistrarsInFile(Module_Database::MainDatabaseFile()),
                     QStringList({QStringLiteral("OLD"), QStringLiteral("MINE")}));
        // Once written, the file is this program's again: the next save asks nothing.
        if (written) {
            d.f.dialogs->Clear();
            QVERIFY(d.f.window()->DoSave());
            QVERIFY(d.f.dialogs->shown().empty());
        }
    }

    // Another copy of the program is saving the document as this window's save begins: the other copy holds
    // the document's lock, and its file is not yet in place. This save waits, and the other copy's file
    // takes the document's place while it does. What the save would replace is the other copy's save: the
    // question comes, with the file let go meanwhile, and Save Over It replaces the file as it stood when
    // asked. Changed again while asked, the file is asked about again.
    void aSaveThatWaitsForAnotherCopysSaveAsksFirst_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("changedWhileAsked"); // another write while the first question is open
        QTest::addColumn<QStringList>("inFile");
        const QStringList theirs = {QStringLiteral("OLD"), QStringLiteral("THEIRS")};
        const QStringList mine = {QStringLiteral("OLD"), QStringLiteral("MINE")};
        QTest::newRow("cancel") << QList<int>{Dialogs::Cancel} << false << theirs;
        QTest::newRow("save over it") << QList<int>{Dialogs::Alternate} << false << mine;
        QTest::newRow("changed again while asked, then cancel")
            << QList<int>{Dialogs::Alternate, Dialogs::Cancel} << true
            << theirs + QStringList{QStringLiteral("AGAIN")};
        QTest::newRow("changed again while asked, then save over it")
            << QList<int>{Dialogs::Alternate, Dialogs::Alternate} << true << mine;
    }
    void aSaveThatWaitsForAnotherCopysSaveAsksFirst() {
        QFETCH(QList<int>, answers);
        QFETCH(bool, changedWhileAsked);
        QFETCH(QStringList, inFile);
        OpenedDocument d;
        // The other copy's save: its whole file beside the document, the document under its lock.
        const QString theirs = d.f.path(QStringLiteral(".Roster.qvdblite.theirs"));
        QVERIFY(QFile::copy(d.file, theirs));
        SQLiteDatabase::OpenFile(theirs, false)
            ->ExecuteSQL(QStringLiteral(
                "INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('T', 'S', 'THEIRS')"));
        auto other = std::make_unique<OtherProgram>(d.file);
        QVERIFY(other->Run("BEGIN EXCLUSIVE"));
        bool renamed = false;
        const HookGuard hook([] { Module_Database::SetLockWaitHookForTesting({}); });
        Module_Database::SetLockWaitHookForTesting([&] {
            if (renamed)
                return;
            renamed = std::rename(QFile::encodeName(theirs).constData(),
                                  QFile::encodeName(d.file).constData()) == 0;
            other.reset();
        });
        bool freeWhileAsked = false;
        d.f.dialogs->NextAlert(answers.first(), [&] {
            // No one waits on the question: another program takes the document's lock meanwhile.
            OtherProgram probe(d.file);
            freeWhileAsked = probe.Run("BEGIN EXCLUSIVE") && probe.Run("ROLLBACK");
            if (changedWhileAsked) {
                OtherProgram again(d.file);
                again.Add("AGAIN");
            }
        });
        for (int answer : answers.mid(1))
            d.f.dialogs->NextAlert(answer);

        const bool saved = d.f.window()->DoSave();

        QVERIFY(renamed);
        QCOMPARE(d.f.dialogs->Texts(), QStringList(answers.size(), d.question()));
        QVERIFY(freeWhileAsked);
        const bool written = answers.last() == Dialogs::Alternate;
        QCOMPARE(saved, written);
        QCOMPARE(Module_Database::Changed(), !written);
        QCOMPARE(RegistrarsInFile(d.file), inFile);
        QCOMPARE(QDir(d.f.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Roster.qvdblite")});
    }

    // Another copy's save lands just as this save lets go of the file it found changed: Save Over It, the
    // answer to a change the user was told of, does not replace one that the user was not told of.
    void aChangeJustAfterTheQuestionsFileIsLetGoIsAskedAgain() {
        OpenedDocument d;
        d.SavedElsewhere();
        const QString later = d.f.path(QStringLiteral(".Roster.qvdblite.later"));
        MakeDocumentFile(later, QStringLiteral("LATER"));
        bool renamed = false;
        const HookGuard hook([] { Module_Database::SetLetGoHookForTesting({}); });
        Module_Database::SetLetGoHookForTesting([&] {
            if (!renamed)
                renamed = std::rename(QFile::encodeName(later).constData(),
                                      QFile::encodeName(d.file).constData()) == 0;
        });
        d.f.dialogs->NextAlert(Dialogs::Alternate); // "Save Over It"
        d.f.dialogs->NextAlert(Dialogs::Cancel);

        QVERIFY(!d.f.window()->DoSave());

        QVERIFY(renamed);
        QCOMPARE(d.f.dialogs->Texts(), QStringList(2, d.question()));
        QVERIFY(Module_Database::Changed());
        QCOMPARE(RegistrarsInFile(d.file), QStringList{QStringLiteral("LATER")});
    }

    // Something that is no file at a journal's name is no change of the document: the save tells of it
    // first, and asks nothing.
    void somethingThatIsNoFileAtAJournalIsToldWithoutAQuestion_data() {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("what");
        QTest::newRow("a pipe at the rollback journal") << QStringLiteral("-journal") << "a named pipe";
        QTest::newRow("a folder at the write-ahead log") << QStringLiteral("-wal") << "a folder";
    }
    void somethingThatIsNoFileAtAJournalIsToldWithoutAQuestion() {
        QFETCH(QString, journal);
        QFETCH(QString, what);
        OpenedDocument d;
        const QByteArray bytes = Fixtures::FileHash(d.file);
        const QString path = d.file + journal;
        if (what == "a folder")
            QVERIFY(QDir().mkdir(path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        QVERIFY(!d.f.window()->DoSave());

        const QStringList texts = d.f.dialogs->Texts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(
            texts.first().contains(QStringLiteral(", which is ") + what + QStringLiteral(" and not a file")),
            qPrintable(texts.first()));
        QVERIFY(Module_Database::Changed());
        QCOMPARE(Fixtures::FileHash(d.file), bytes);
        QCOMPARE(QFileInfo(path).isDir(), what == "a folder");
        QVERIFY(QFileInfo::exists(path));
    }

    // Another program rewrites the file in place to the same size and puts its modification time back.
    void sameSizeRewriteWithItsTimePutBackIsAsked() {
        OpenedDocument d;
        const QByteArray native = QFile::encodeName(d.file);
        struct stat opened {};
        QCOMPARE(::stat(native.constData(), &opened), 0);
        SQLiteDatabase::OpenFile(d.file, false)
            ->ExecuteSQL(QStringLiteral("UPDATE Registrars SET ShortName = 'NEW' WHERE ShortName = 'OLD'"));
        const timespec times[2] = {opened.st_atim, opened.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
        QCOMPARE(QFileInfo(d.file).size(), qint64(opened.st_size));
        d.f.dialogs->NextAlert(Dialogs::Cancel);

        QVERIFY(!d.f.window()->DoSave());

        QCOMPARE(d.f.dialogs->Texts(), QStringList{d.question()});
        QCOMPARE(RegistrarsInFile(d.file), QStringList{QStringLiteral("NEW")});
        QVERIFY(Module_Database::Changed());
    }

    void noQuestionWhenOnlyThisProgramWroteOrTheFileIsGone() {
        OpenedDocument d;
        QVERIFY(d.f.window()->DoSave());
        QVERIFY(d.f.window()->DoSave());
        QVERIFY(QFile::remove(d.file));
        QVERIFY(d.f.window()->DoSave());
        QVERIFY(d.f.dialogs->shown().empty());
        QCOMPARE(RegistrarsInFile(d.file), QStringList({QStringLiteral("OLD"), QStringLiteral("MINE")}));
    }

    // The other program opened the document first (FIRST), this one then opened it, and the other wrote
    // again (SECOND) and still has it open, or was killed, leaving its journal. The file is judged only once
    // the save holds it: while the other program still has it open, the save tells who holds it and asks
    // nothing.
    void journalOfAnotherProgram_data() {
        QTest::addColumn<bool>("writeAhead"); // else a rollback journal
        QTest::addColumn<bool>("killed");     // else still open
        QTest::addColumn<bool>("asked");      // whether the file was changed outside
        QTest::newRow("write-ahead log, held open") << true << false << false;
        QTest::newRow("rollback journal of a write under way") << false << false << false;
        QTest::newRow("write-ahead log of a killed program") << true << true << true;
        QTest::newRow("rollback journal of a killed program") << false << true << true;
    }

    void journalOfAnotherProgram() {
        QFETCH(bool, writeAhead);
        QFETCH(bool, killed);
        QFETCH(bool, asked);
        const QStringList theirs = {QStringLiteral("OLD"), QStringLiteral("FIRST"), QStringLiteral("SECOND")};
        const QStringList mine = {QStringLiteral("OLD"), QStringLiteral("FIRST"), QStringLiteral("MINE")};
        Fixture f;
        const QString file = f.path(QStringLiteral("Roster.qvdblite"));
        MakeDocumentFile(file, QStringLiteral("OLD"));
        auto other = std::make_unique<OtherProgram>(file);
        QVERIFY(other->Run(writeAhead ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE"));
        QVERIFY(other->Add("FIRST"));
        f.Start({file});
        QCOMPARE(OpenRegistrars(), QStringList({QStringLiteral("OLD"), QStringLiteral("FIRST")}));
        QVERIFY(other->Run(writeAhead ? "BEGIN" : "BEGIN IMMEDIATE"));
        QVERIFY(other->Add("SECOND"));
        if (writeAhead)
            QVERIFY(other->Run("COMMIT"));
        if (killed)
            other->Killed();
        QCOMPARE(JournalsBeside(file), QStringList(writeAhead ? "-wal" : "-journal"));
        Module_Database::DB().ExecuteSQL(QStringLiteral(
            "INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('M', 'E', 'MINE')"));
        Module_Database::SetChanged(true);

        f.dialogs->NextAlert(Dialogs::Alternate); // "Save Over It"
        const bool saved = f.window()->DoSave();

        const QString question =
            QStringLiteral("\"Roster.qvdblite\" was changed outside this window since you opened or last "
                           "saved it.");
        // A program that still holds the document would put its journal back over the new file.
        QCOMPARE(f.dialogs->Texts(), (asked ? QStringList{question} : QStringList()) +
                                         (killed ? QStringList() : QStringList{kHeldOpen}));
        QCOMPARE(saved, killed);
        QCOMPARE(Module_Database::Changed(), !killed);
        QCOMPARE(Module_Database::MainDatabaseFile(), file);
        if (!killed) {
            // Save As still writes this document under another name: the question's, or File > Save As.
            f.dialogs->Clear();
            f.dialogs->NextFile(f.path(QStringLiteral("Mine")));
            if (asked) {
                f.dialogs->NextAlert(Dialogs::Action);
                QVERIFY(f.window()->DoSave());
            } else {
                QVERIFY(f.window()->DoSaveAs(false));
            }
            QCOMPARE(RegistrarsInFile(f.path(QStringLiteral("Mine.qvdblite"))), mine);
            QCOMPARE(JournalVersions(f.path(QStringLiteral("Mine.qvdblite"))), QByteArray("\x01\x01"));
            if (!writeAhead)
                QVERIFY(other->Run("COMMIT"));
            other->Close();
        }
        f.app.reset();
        Module_Database::ResetForTesting();

        // Read by a fresh connection once both programs are gone: the other program's write is whole where
        // it kept the document, and this program's save is what the file holds where it wrote.
        QCOMPARE(RegistrarsInFile(file), killed ? mine : theirs);
        QCOMPARE(JournalsBeside(file), QStringList());
        if (killed)
            QCOMPARE(JournalVersions(file), QByteArray("\x01\x01"));
    }

    // Another program changes the document just as this one's open has read it and let go of it: another
    // copy of this program saves over it, or an SQLite program that waited for the open's lock writes into
    // it. What this window knows of the file is the file it read, even where the open put a killed program's
    // journal into it: its save asks, and Cancel keeps the other program's change.
    void aChangeJustAfterTheOpenIsAsked_data() {
        QTest::addColumn<QString>("beside"); // what a killed program left beside the file
        QTest::addColumn<QString>("other");  // "saves over it", "writes into it"
        QTest::addColumn<QStringList>("opened");
        const QStringList old = {QStringLiteral("OLD")};
        const QStringList killed = {QStringLiteral("OLD"), QStringLiteral("KILLED")};
        for (const QString& other : {QStringLiteral("saves over it"), QStringLiteral("writes into it")}) {
            QTest::addRow("nothing beside, another program %s", qPrintable(other))
                << QString() << other << old;
            QTest::addRow("a rollback journal of a write half done, another program %s", qPrintable(other))
                << QStringLiteral("-journal") << other << old;
            QTest::addRow("a write-ahead log of a committed write, another program %s", qPrintable(other))
                << QStringLiteral("-wal") << other << killed;
        }
    }
    void aChangeJustAfterTheOpenIsAsked() {
        QFETCH(QString, beside);
        QFETCH(QString, other);
        QFETCH(QStringList, opened);
        Fixture f;
        const QString file = f.path(QStringLiteral("Roster.qvdblite"));
        MakeDocumentFile(file, QStringLiteral("OLD"));
        if (!beside.isEmpty())
            QVERIFY(KilledWhileWriting(file, beside == "-wal", "KILLED"));
        QCOMPARE(JournalsBeside(file), beside.isEmpty() ? QStringList() : QStringList(beside));
        // The other copy's save: its whole file, put in the document's place as this open lets go.
        const QString theirs = f.path(QStringLiteral(".Roster.qvdblite.theirs"));
        MakeDocumentFile(theirs, QStringLiteral("THEIRS"));
        bool changed = false;
        const HookGuard hook([] { Module_Database::SetReadHookForTesting({}); });
        Module_Database::SetReadHookForTesting([&] {
            if (changed)
                return;
            changed = other == "saves over it" ? std::rename(QFile::encodeName(theirs).constData(),
                                                             QFile::encodeName(file).constData()) == 0
                                               : OtherProgram(file).Add("THEIRS");
        });
        f.Start({file});
        QVERIFY(changed);
        QCOMPARE(OpenRegistrars(), opened);
        Module_Database::DB().ExecuteSQL(QStringLiteral(
            "INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('M', 'E', 'MINE')"));
        Module_Database::SetChanged(true);
        f.dialogs->NextAlert(Dialogs::Cancel);

        QVERIFY(!f.window()->DoSave());

        QCOMPARE(f.dialogs->Texts(),
                 QStringList{QStringLiteral("\"Roster.qvdblite\" was changed outside this window since you "
                                            "opened or last saved it.")});
        QVERIFY(Module_Database::Changed());
        QCOMPARE(RegistrarsInFile(file), other == "saves over it"
                                             ? QStringList{QStringLiteral("THEIRS")}
                                             : opened + QStringList{QStringLiteral("THEIRS")});
        QCOMPARE(JournalsBeside(file), QStringList());
    }

    // A killed program's journal is put into the file by the open itself: the first save asks nothing.
    void aJournalTheOpenSettledAsksNothing_data() {
        QTest::addColumn<bool>("writeAhead");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("write-ahead log of a committed write") << true << QStringList({"OLD", "THEIRS"});
        QTest::newRow("rollback journal of a write half done") << false << QStringList({"OLD"});
    }
    void aJournalTheOpenSettledAsksNothing() {
        QFETCH(bool, writeAhead);
        QFETCH(QStringList, opened);
        Fixture f;
        const QString file = f.path(QStringLiteral("Roster.qvdblite"));
        MakeDocumentFile(file, QStringLiteral("OLD"));
        QVERIFY(KilledWhileWriting(file, writeAhead, "THEIRS"));
        QCOMPARE(JournalsBeside(file), QStringList(writeAhead ? "-wal" : "-journal"));
        f.Start({file});
        QCOMPARE(OpenRegistrars(), opened);
        QCOMPARE(JournalsBeside(file), QStringList());
        Module_Database::DB().ExecuteSQL(QStringLiteral(
            "INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('M', 'E', 'MINE')"));

        QVERIFY(f.window()->DoSave());

        QCOMPARE(f.dialogs->Texts(), QStringList());
        f.app.reset();
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(file), opened + QStringList{QStringLiteral("MINE")});
    }

    // The sqlite3 shell ran on the document in TRUNCATE journal mode before it was opened: the empty
    // journal it leaves holds nothing, and the first save asks nothing.
    void anEmptyJournalAsksNothing() {
        Fixture f;
        const QString file = f.path(QStringLiteral("Roster.qvdblite"));
        MakeDocumentFile(file, QStringLiteral("OLD"));
        {
            OtherProgram shell(file);
            QVERIFY(shell.Run("PRAGMA journal_mode = TRUNCATE"));
            QVERIFY(shell.Add("SHELL"));
        }
        QCOMPARE(QFileInfo(file + QStringLiteral("-journal")).size(), qint64(0));
        f.Start({file});
        QCOMPARE(OpenRegistrars(), QStringList({QStringLiteral("OLD"), QStringLiteral("SHELL")}));
        Module_Database::DB().ExecuteSQL(QStringLiteral(
            "INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('M', 'E', 'MINE')"));
        Module_Database::SetChanged(true);

        const bool saved = f.window()->DoSave();

        QCOMPARE(f.dialogs->Texts(), QStringList());
        QVERIFY(saved);
        QVERIFY(!Module_Database::Changed());
        QCOMPARE(JournalsBeside(file), QStringList());
        f.app.reset();
        Module_Database::ResetForTesting();
        QCOMPARE(RegistrarsInFile(file),
                 QStringList({QStringLiteral("OLD"), QStringLiteral("SHELL"), QStringLiteral("MINE")}));
    }

    // A file that starts as SQLite's do but cannot be read: the document's own, damaged outside this
    // window, or another one chosen in Save As. Once the user says to replace it, it is replaced.
    void aDamagedFileIsReplacedOnceTheUserSaysSo_data() {
        QTest::addColumn<bool>("ownFile");
        QTest::addColumn<bool>("halved"); // a document cut to half its length, else garbage after the header
        QTest::newRow("own file, Save Over It") << true << false;
        QTest::newRow("another file, Save As and Replace") << false << false;
        QTest::newRow("own file cut to half its length, Save Over It") << true << true;
    }
    void aDamagedFileIsReplacedOnceTheUserSaysSo() {
        QFETCH(bool, ownFile);
        QFETCH(bool, halved);
        OpenedDocument d;
        const QString damaged = ownFile ? d.file : d.f.path(QStringLiteral("Damaged.qvdblite"));
        {
            QFile file(damaged);
            if (halved) {
                QVERIFY(file.resize(file.size() / 2));
            } else {
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(QByteArray("SQLite format 3", 16) + QByteArray(4000, 'x'));
            }
        }
        QString asked;
        if (ownFile) {
            d.f.dialogs->NextAlert(Dialogs::Alternate); // "Save Over It"
            asked = d.question();
            QVERIFY(d.f.window()->DoSave());
        } else {
            d.f.dialogs->NextFile(damaged);
            d.f.dialogs->NextAlert(Dialogs::Action); // "Replace"
            asked = QStringLiteral("\"Damaged.qvdblite\" already exists. Do you want to replace it?");
            QVERIFY(d.f.window()->DoSaveAs(false));
        }

        QCOMPARE(d.f.dialogs->Texts(), QStringList{asked});
        QCOMPARE(RegistrarsInFile(damaged), QStringList({QStringLiteral("OLD"), QStringLiteral("MINE")}));
        QCOMPARE(JournalsBeside(damaged), QStringList());
    }

    void quitPromptAsksTooAndCancelKeepsTheWindowOpen() {
        OpenedDocument d;
        d.SavedElsewhere();
        const QByteArray theirBytes = Fixtures::FileHash(d.file);
        d.f.dialogs->NextAlert(Dialogs::Action); // "&Save" at the quit prompt
        d.f.dialogs->NextAlert(Dialogs::Cancel); // then keep the other program's file

        d.f.app->Quit();

        QCOMPARE(
            d.f.dialogs->Texts(),
            QStringList({QStringLiteral("Do you want to save changes to Roster.qvdblite before quitting?"),
                         d.question()}));
        QVERIFY(!d.f.app->HasEnded());
        QVERIFY(d.f.window());
        QVERIFY(Module_Database::Changed());
        QCOMPARE(Fixtures::FileHash(d.file), theirBytes);
    }
};

PLENMOOR_TEST(TestSaveOverChangedFile)
#include "TestSaveOverChangedFile.moc"
