// Start-up of the application: the order of its steps, the update report, the first document and the
// once-a-day update check.
#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "core/base/Global.h"
#include "ui/app/Navigation.h"
#include "ui/controls/SegmentedButton.h"

#include <QTest>

using namespace ShellTest;

class TestAppStartup : public QObject {
    Q_OBJECT
private slots:
    // The checker factory is called during start-up, so the hook below takes a snapshot of which
    // steps had already run by then.
    void openEventRunsBeforeTheWindowAndTheDocument() {
        WritePrefs(QStringLiteral("[\"/docs/A.qvdblite\",\"/docs/B.qvdblite\"]"));
        // False keeps the preferences file written above; a clean fixture would delete it before
        // start-up reads it.
        Fixture f(false);
        // documentOpen starts true so that a hook that never ran still fails its check.
        bool identitySet = false, prefsLoaded = false, documentOpen = true;
        QStringList recentAtWindow;
        qsizetype dialogsAtWindow = -1;
        f.onCheckerMade = [&] {
            identitySet = Module_Global::HasActiveApp();
            prefsLoaded = Module_Preferences::Preferences() != nullptr;
            recentAtWindow = f.app->RecentFiles;
            documentOpen = Module_Database::HasDocument();
            dialogsAtWindow = static_cast<qsizetype>(f.dialogs->shown().size());
        };
        // The success marker makes start-up show the update report, so the dialog count seen by
        // the hook tells whether the report came before the checker.
        f.Start({QStringLiteral("--vesk-success"), QStringLiteral("1.2.0")});

        QVERIFY(identitySet);
        QVERIFY(prefsLoaded);
        QCOMPARE(recentAtWindow,
                 QStringList({QStringLiteral("/docs/A.qvdblite"), QStringLiteral("/docs/B.qvdblite")}));
        QCOMPARE(dialogsAtWindow, 1); // the update report came first
        QVERIFY(!documentOpen);
        QCOMPARE(f.checkerFolder, PrefFolderPath());
        QCOMPARE(f.checkerFile, QStringLiteral("Vesk_Preferences"));

        // Then the new document, on the Registrars page.
        QVERIFY(Module_Database::HasDocument());
        QVERIFY(f.window());
        // The new document lands on the Registrars layout, whose segment is the first, index 0.
        QCOMPARE(f.window()->SelectedLayout(), Module_Navigation::Layouts::Registrars);
        QCOMPARE(f.window()->NavigationSegmentedButton()->SelectedSegmentIndex(), 0);
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("New Roster"));
        QVERIFY(f.window()->isWindowModified());
        QCOMPARE(MenuItems::AboutItem()->text(), QStringLiteral("About Plenmoor"));
        QVERIFY(f.exitCodes.empty());
    }

    // The suffix after the version decides the text: "_32-bit" is shown in brackets after two
    // spaces, "_64-bit" is dropped, and a bare version gets no suffix.
    void updateReport_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("buttons");
        const QStringList cool{QStringLiteral("Cool!")};
        const QStringList ok{QStringLiteral("OK")};
        QTest::newRow("normal start") << QStringList() << QString() << QStringList();
        QTest::newRow("success without bitness")
            << QStringList{QStringLiteral("--vesk-success"), QStringLiteral("1.2.0")}
            << QStringLiteral("You have successfully updated from version 1.2.0.") << cool;
        QTest::newRow("success from 32-bit")
            << QStringList{QStringLiteral("--vesk-success"), QStringLiteral("1.2.0_32-bit")}
            << QStringLiteral("You have successfully updated from version 1.2.0  (32-bit).") << cool;
        QTest::newRow("success from 64-bit")
            << QStringList{QStringLiteral("--vesk-success"), QStringLiteral("1.2.0_64-bit")}
            << QStringLiteral("You have successfully updated from version 1.2.0.") << cool;
        QTest::newRow("failed") << QStringList{QStringLiteral("--vesk-fail")}
                                << QStringLiteral("The last update failed. Please try again.") << ok;
    }

    void updateReport() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(QStringList, buttons);
        Fixture f;
        f.Start(arguments);
        const auto& shown = f.dialogs->shown();
        // An empty message stands for a start with no report, so no dialog at all is expected.
        if (message.isEmpty()) {
            QCOMPARE(shown.size(), std::size_t(0));
        } else {
            QCOMPARE(shown.size(), std::size_t(1));
            QCOMPARE(shown.front().message, message);
            QCOMPARE(shown.front().explanation, QString());
            QCOMPARE(shown.front().buttons, buttons);
        }
        // The markers are never taken for documents.
        QVERIFY(Module_Database::HasDocument());
        // An empty file name shows that the new untitled document was made, not one opened from a
        // marker or version argument.
        QCOMPARE(Module_Database::MainDatabaseFile(), QString());
    }

    void documentOnTheCommandLineIsOpenedInsteadOfANewOne() {
        Fixture f;
        const QString file = f.path(QStringLiteral("Week 3.qvdblite"));
        MakeDocumentFile(file, QStringLiteral("W3"));
        f.Start({file});
        QCOMPARE(Module_Database::MainDatabaseFile(), file);
        QCOMPARE(OpenRegistrars(), QStringList{QStringLiteral("W3")});
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("Week 3"));
        QVERIFY(Module_Database::Changed());
        QCOMPARE(f.window()->SelectedLayout(), Module_Navigation::Layouts::Registrars);
        // The opened file is the only recent entry because the fixture started with no
        // preferences.
        QCOMPARE(f.app->RecentFiles, QStringList{file});
        QVERIFY(f.dialogs->shown().empty());
    }

    void documentThatCannotBeOpenedAtStartupQuitsWithoutAskingToSave() {
        Fixture f;
        const QString file = f.path(QStringLiteral("broken.qvdblite"));
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Plain text instead of a database, so connecting to the document fails at start-up.
        junk.write("this is not a database, only some text that is long enough to be read as a header");
        junk.close();
        f.Start({file});
        QCOMPARE(f.dialogs->Texts(), QStringList{QStringLiteral("Could not connect to MainDatabase")});
        // The fixture's Quitter records the exit code instead of ending the test process.
        QCOMPARE(f.exitCodes, std::vector<int>{0});
        QVERIFY(f.app->HasEnded());
        QVERIFY(!Module_Database::HasDocument());
        // The Close event still ran: the preferences reached the disk.
        QVERIFY(QFile::exists(PrefFilePath()));
    }

    // The fixture fixes today at 2024-05-01; an older stored date checks and stores today, the
    // same date skips, and a later date (clock set back) skips and keeps the stored date.
    void updateCheckOnceADay_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("checks");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("first start") << QStringLiteral("2000-01-01") << true << QStringLiteral("2024-05-01");
        QTest::newRow("yesterday") << QStringLiteral("2024-04-30") << true << QStringLiteral("2024-05-01");
        QTest::newRow("today already")
            << QStringLiteral("2024-05-01") << false << QStringLiteral("2024-05-01");
        QTest::newRow("clock set back")
            << QStringLiteral("2024-06-01") << false << QStringLiteral("2024-06-01");
    }

    void updateCheckOnceADay() {
        QFETCH(QString, stored);
        QFETCH(bool, checks);
        QFETCH(QString, storedAfter);
        // Written before the fixture, which does not clean the folder, so start-up reads this
        // date.
        WritePrefs(QStringLiteral("[]"), stored);
        Fixture f(false);
        f.Start();
        QCOMPARE(f.checks.size(), std::size_t(checks ? 1 : 0));
        if (checks) {
            const Vesk::CheckerSettings& s = f.checks.front();
            // The automatic check passes this interaction value; the user-initiated test below
            // expects a different one.
            QCOMPARE(s.AllowedInteraction, quint32(128));
            QCOMPARE(s.UpdateURL, Module_Global::ActiveApp().VeskUpdateURL);
            QVERIFY(s.UpdateURL.endsWith(QStringLiteral("/plenmoor/PlenmoorVeskVersions.html")));
            QCOMPARE(s.ServerPublicRSAKey, App::VeskPublicKey());
            QVERIFY(s.AllowRedirection);
            QVERIFY(s.HonorIgnored);
            QVERIFY(!s.Allow32bitTo64bitUpdates);
            QCOMPARE(s.AllowedStage, qint64(0));
        }
        // Only in memory until the end of the run.
        QCOMPARE(ReadPrefs().Value(QStringLiteral("LastUpdateCheck")).StringValue(), stored);
        // Quit raises an alert before ending; Alternate answers it so the run can finish and write
        // the preferences.
        f.dialogs->NextAlert(Dialogs::Alternate);
        f.app->Quit();
        QVERIFY(f.app->HasEnded());
        QCOMPARE(ReadPrefs().Value(QStringLiteral("LastUpdateCheck")).StringValue(), storedAfter);
    }

    void unwritablePreferencesAreReportedAndTheRunStillEnds() {
        Fixture f;
        f.Start();
        // A folder in place of the preferences file makes writing it fail.
        QVERIFY(QDir().mkpath(PrefFilePath())); // a folder where the file should go
        f.dialogs->NextAlert(Dialogs::Alternate);
        f.app->Quit();
        // Index 1, because the first text is the alert that Quit raised and that was answered
        // above.
        QCOMPARE(f.dialogs->Texts().value(1), QStringLiteral("Unable to save preferences"));
        QCOMPARE(f.exitCodes, std::vector<int>{0});
        QVERIFY(f.app->HasEnded());
    }

    void userInitiatedCheckMayShowTheErrorDialog() {
        Fixture f;
        f.Start();
        f.checks.clear();
        // True marks the check as asked for by the user, which changes the interaction value
        // passed to the checker.
        f.window()->VeskCheckForUpdate(true);
        QCOMPARE(f.checks.size(), std::size_t(1));
        QCOMPARE(f.checks.front().AllowedInteraction, quint32(136));
    }

    void publicKeyIsA2048BitKeyInHex() {
        const QString key = App::VeskPublicKey();
        QCOMPARE(key.size(), 584);
        // fromHex skips characters that are not hex, so the round trip gives back the same text
        // only when every character is an uppercase hex digit and the length is even.
        QVERIFY(QByteArray::fromHex(key.toLatin1()).toHex().toUpper() == key.toLatin1());
    }

    void prefFolderIsCreatedOnFirstReadAndThenKept() {
        Fixture f;
        // Sets the app identity without Start, so nothing has read the preferences yet and the
        // folder is still absent.
        f.app->SetActiveApp();
        QVERIFY(!QDir(PrefFolderPath()).exists());
        // The first read of the path creates the folder.
        QCOMPARE(f.app->PrefFolder(), PrefFolderPath());
        QVERIFY(QDir(PrefFolderPath()).exists());
        QDir(PrefFolderPath()).removeRecursively();
        // Later reads return the remembered path without creating the folder again.
        QCOMPARE(f.app->PrefFolder(), PrefFolderPath());
        QVERIFY(!QDir(PrefFolderPath()).exists());
    }
};

// Registers the class so that the shared test main runs it.
PLENMOOR_TEST(TestAppStartup)
#include "TestAppStartup.moc"
