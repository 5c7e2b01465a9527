// Saving a document whose file another program saved over since this one opened it: the question, each of
// its answers, and the other program's file when the user keeps it.
#include "Fixtures.h"
#include "ShellTestSupport.h"
#include "TestRegistry.h"

#include <QFileInfo>
#include <QTest>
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

} // namespace

class TestSaveOverChangedFile : public QObject {
    Q_OBJECT
private slots:
    void answers_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAsName");    // the Save As dialog's answer; empty: cancelled
        QTest::addColumn<QString>("documentFile");  // the document's file afterwards
        QTest::addColumn<QStringList>("inOwnFile"); // registrars in Roster.qvdblite afterwards
        const QStringList theirs = {QStringLiteral("OLD"), QStringLiteral("THEIRS")};
        QTest::newRow("save over it")
            << int(Dialogs::Alternate) << QString() << QStringLiteral("Roster.qvdblite")
            << QStringList({QStringLiteral("OLD"), QStringLiteral("MINE")});
        QTest::newRow("save as") << int(Dialogs::Action) << QStringLiteral("Mine")
                                 << QStringLiteral("Mine.qvdblite") << theirs;
        QTest::newRow("save as, dialog cancelled")
            << int(Dialogs::Action) << QString() << QStringLiteral("Roster.qvdblite") << theirs;
        QTest::newRow("cancel") << int(Dialogs::Cancel) << QString() << QStringLiteral("Roster.qvdblite")
                                << theirs;
    }

    void answers() {
        QFETCH(int, answer);
        QFETCH(QString, saveAsName);
        QFETCH(QString, documentFile);
        QFETCH(QStringList, inOwnFile);
        OpenedDocument d;
        d.SavedElsewhere();
        const QByteArray theirBytes = Fixtures::FileHash(d.file);
        d.f.dialogs->NextAlert(answer);
        if (answer == Dialogs::Action)
            d.f.dialogs->NextFile(saveAsName.isEmpty() ? QString() : d.f.path(saveAsName));

        const bool saved = d.f.window()->DoSave();

        QVERIFY(!d.f.dialogs->unanswered());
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
        QCOMPARE(Module_Database::Changed(), !written);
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

    void noQuestionWhenOnlyThisProgramWroteOrTheFileIsGone() {
        OpenedDocument d;
        QVERIFY(d.f.window()->DoSave());
        QVERIFY(d.f.window()->DoSave());
        QVERIFY(QFile::remove(d.file));
        QVERIFY(d.f.window()->DoSave());
        QVERIFY(d.f.dialogs->shown().empty());
        QCOMPARE(RegistrarsInFile(d.file), QStringList({QStringLiteral("OLD"), QStringLiteral("MINE")}));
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
