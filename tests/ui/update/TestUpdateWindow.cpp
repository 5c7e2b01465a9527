// The update window as the user meets it: the offers newest first, skipping and its refusal, a download
// through to "Quit && Install", an error, a dry run, the missing write permission, cancelling a required
// update, and what its close deletes.
#include "../../core/update/UpdateFixtures.h"
#include "HookGuard.h"
#include "LoopbackHttpServer.h"
#include "PixelCount.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"
#include "core/base/Global.h"
#include "core/update/UpdateInitiater.h"
#include "core/update/VeskHelpers.h"
#include "core/update/VeskVersion.h"
#include "ui/update/VeskUpdateWindow.h"

#include <QBuffer>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

namespace {

// Installs the window's hooks with a quit that only counts, and closes whatever window is left.
class WindowGuard : public HookGuard {
public:
    // The cleanup also deletes the closed window, removes the hooks and cancels any pending
    // update, so a test that armed an installer leaves nothing for the next one.
    WindowGuard()
        : HookGuard([] {
              // Existing only looks and returns null when no window is open, unlike Instance,
              // which gets or creates the one window.
              if (VeskUpdateWindow* window = VeskUpdateWindow::Existing()) {
                  window->close();
                  delete window;
              }
              VeskUpdateWindow::RemoveHooks();
              Vesk::CancelUpdate();
          }) {
        // The quit hook captures this; quits counts how often the window asked the program to
        // quit.
        VeskUpdateWindow::InstallHooks([this] { ++quits; });
    }
    int quits = 0;
};

// Builds one offer whose release notes name its version, so a test can tell whose notes are on
// show. The default URL and hash are replaced only by tests that really download.
Vesk::UpdateInformationPtr Offer(const QString& version, const QString& minimum = {},
                                 const QString& url = QStringLiteral("http://127.0.0.1:1/p.zip"),
                                 const QString& hash = QStringLiteral("00")) {
    auto offer = std::make_shared<Vesk::UpdateInformation>();
    offer->Version = version;
    offer->AppName = QStringLiteral("Plenmoor");
    offer->MinimumRequiredVersion = minimum;
    offer->SetReleaseNotes(QStringLiteral("<p>Notes of ") + version + QStringLiteral("</p>"));
    // FetchBinary hands back the entry for this platform key, which is then filled in place.
    Vesk::BinaryInformationPtr binary = offer->FetchBinary(QStringLiteral("LinuxBinary64bit"));
    binary->URL = url;
    binary->Hash = hash;
    binary->ExecutableName = QStringLiteral("plenmoor");
    return offer;
}

QStringList Rows(const QComboBox* popup) {
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    return rows;
}

// Builds a real zip of a bin folder holding a program file whose content is new, using the
// external zip command. The bytes are read before the temporary folder goes away, and an empty
// array comes back if zip made no file.
QByteArray Archive() {
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("Plenmoor/bin")));
    QFile program(folder.filePath(QStringLiteral("Plenmoor/bin/plenmoor")));
    if (program.open(QIODevice::WriteOnly))
        program.write("new");
    program.close();
    QProcess zip;
    zip.setWorkingDirectory(folder.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("p.zip"),
                                      QStringLiteral("Plenmoor")});
    zip.waitForFinished();
    QFile archive(folder.filePath(QStringLiteral("p.zip")));
    return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
}

// prefs is declared first, so its folder exists before the checker is built with its path and is
// removed only after the checker.
struct Checker {
    QTemporaryDir prefs;
    Vesk::UpdateChecker checker{prefs.path(), QStringLiteral("Vesk_Preferences")};
};

} // namespace

class TestUpdateWindow : public QObject {
    Q_OBJECT
private slots:
    // Before any offer is chosen, the window shows placeholder texts, an empty list and no
    // progress.
    void offersNewestFirst() {
        WindowGuard guard;
        Checker checker;
        VeskUpdateWindow* window = VeskUpdateWindow::Instance();
        QCOMPARE(VeskUpdateWindow::Instance(), window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Update Available"));
        QCOMPARE(window->btnOK()->text(), QStringLiteral("Download Update"));
        QCOMPARE(window->btnCancel()->text(), QStringLiteral("Remind Me Later"));
        QCOMPARE(window->btnSkipVersion()->text(), QStringLiteral("Skip Version"));
        QCOMPARE(window->lblMain()->text(), QStringLiteral("Untitled"));
        QCOMPARE(window->pumUpdates()->count(), 0);
        QVERIFY(window->pbProgress()->isHidden() && window->lblInstallMessage()->isHidden());
        // The release notes live in a file that exists while the window is open; the end of this
        // test checks that closing deletes it.
        const QString notesFile = window->RelativeToFolderItem();
        QVERIFY(QFileInfo::exists(notesFile));

        // Versions are ordered numerically field by field: 1.2.10 comes before 1.2.3 because 10 is
        // above 3, the reverse of a plain text sort.
        window->ChooseUpdate(&checker.checker, {Offer("1.2.3"), Offer("1.3"), Offer("1.2.10")});
        QCOMPARE(Rows(window->pumUpdates()), QStringList({"1.3", "1.2.10", "1.2.3"}));
        QCOMPARE(window->CurrentUpdate()->Version, QStringLiteral("1.3"));
        QCOMPARE(window->lblMain()->text(), QStringLiteral("A new version of Plenmoor is available!"));
        QCOMPARE(window->lblSecondary()->text(),
                 QStringLiteral("You have version ") + Vesk::AppVersionString() +
                     QStringLiteral(" and there are multiple updates available. Install one?"));
        QVERIFY(window->hvNotes()->toPlainText().contains(QStringLiteral("Notes of 1.3")));
        // The popup is shown only when there is more than one offer.
        QVERIFY(window->pumUpdates()->isVisibleTo(window));

        // Picking a row makes it the current update and swaps in its notes.
        window->pumUpdates()->setCurrentIndex(2);
        QCOMPARE(window->CurrentUpdate()->Version, QStringLiteral("1.2.3"));
        QVERIFY(window->hvNotes()->toPlainText().contains(QStringLiteral("Notes of 1.2.3")));

        // Remind Me Later on an update that is not required closes the window only.
        QTest::mouseClick(window->btnCancel(), Qt::LeftButton);
        // Closing removes the window: Existing no longer finds it, no quit was asked and the notes
        // file is gone.
        QVERIFY(!VeskUpdateWindow::Existing());
        QCOMPARE(guard.quits, 0);
        QVERIFY(!QFileInfo::exists(notesFile));
    }

    void skipping() {
        WindowGuard guard;
        ScriptedDialogsGuard dialogs;
        Checker checker;
        VeskUpdateWindow* window = VeskUpdateWindow::Instance();
        // Offer 1.3 sets itself as its minimum, 1.2.10 sets the running version, and 1.2.3 has
        // none; the popup starts on 1.3.
        window->ChooseUpdate(&checker.checker, {Offer("1.2.3"), Offer("1.3", "1.3"),
                                                Offer("1.2.10", Vesk::AppVersionString())});

        // A minimum above the running version blocks the skip.
        QTest::mouseClick(window->btnSkipVersion(), Qt::LeftButton);
        QCOMPARE(dialogs->Texts(),
                 QStringList({"You cannot skip versions until you have updated to version 1.3 or beyond."}));
        // A refused skip leaves the list and the ignored versions unchanged.
        QCOMPARE(Rows(window->pumUpdates()), QStringList({"1.3", "1.2.10", "1.2.3"}));
        QVERIFY(checker.checker.IgnoredVersions().isEmpty());

        // A minimum equal to the running version does not.
        window->pumUpdates()->setCurrentIndex(1);
        QTest::mouseClick(window->btnSkipVersion(), Qt::LeftButton);
        QCOMPARE(Rows(window->pumUpdates()), QStringList({"1.3", "1.2.3"}));
        // The skipped row is removed and the selection returns to the top row, the newest offer.
        QCOMPARE(window->pumUpdates()->currentIndex(), 0);
        QCOMPARE(window->CurrentUpdate()->Version, QStringLiteral("1.3"));
        QCOMPARE(checker.checker.IgnoredVersions(), QStringList({"1.2.10"}));

        window->pumUpdates()->setCurrentIndex(1);
        // Skipping 1.2.3, which has no minimum, is allowed even though 1.3 remains; with one offer
        // left, the wording switches to the single-version question.
        QTest::mouseClick(window->btnSkipVersion(), Qt::LeftButton);
        QCOMPARE(Rows(window->pumUpdates()), QStringList({"1.3"}));
        QCOMPARE(window->lblSecondary()->text(),
                 QStringLiteral("You have version ") + Vesk::AppVersionString() +
                     QStringLiteral(". Would you like to install version 1.3?"));
        // Still only the one alert from the refused skip.
        QCOMPARE(dialogs->Texts().size(), 1);
    }

    // With one offer, the popup and its label stay hidden, and an empty application name falls
    // back to generic wording. Skipping the only offer records it as ignored and closes the
    // window.
    void singleOfferSkippedClosesTheWindow() {
        WindowGuard guard;
        Checker checker;
        VeskUpdateWindow* window = VeskUpdateWindow::Instance();
        Vesk::UpdateInformationPtr offer = Offer("1.4");
        offer->AppName.clear();
        window->ChooseUpdate(&checker.checker, {offer});
        QVERIFY(!window->pumUpdates()->isVisibleTo(window));
        QVERIFY(!window->lblVersions()->isVisibleTo(window));
        QCOMPARE(window->lblMain()->text(),
                 QStringLiteral("A new version of this application is available!"));
        QTest::mouseClick(window->btnSkipVersion(), Qt::LeftButton);
        QVERIFY(!VeskUpdateWindow::Existing());
        QCOMPARE(checker.checker.IgnoredVersions(), QStringList({"1.4"}));
    }

    // The offer's hash is the hex MD5 of the archive the local server serves, and the installed
    // folder points to an existing temporary folder.
    void downloadToQuitAndInstall() {
        WindowGuard guard;
        Checker checker;
        const QByteArray archive = Archive();
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply(QStringLiteral("/p.zip"), 200, archive, "application/zip");
        QTemporaryDir installed;
        QDir().mkpath(installed.filePath(QStringLiteral("Plenmoor/bin")));
        VeskUpdateWindow* window = VeskUpdateWindow::Instance();
        window->Download().InstalledAppFolder = installed.filePath(QStringLiteral("Plenmoor"));
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex());
        window->ChooseUpdate(&checker.checker,
                             {Offer("1.3", {}, server.BaseUrl().toString() + QStringLiteral("/p.zip"), md5)});

        // While downloading, cancel becomes Stop, OK is disabled, skipping is hidden and the offer
        // can no longer be changed.
        QTest::mouseClick(window->btnOK(), Qt::LeftButton);
        QCOMPARE(window->btnCancel()->text(), QStringLiteral("Stop"));
        QVERIFY(!window->btnOK()->isEnabled());
        QVERIFY(window->btnSkipVersion()->isHidden());
        QVERIFY(!window->pumUpdates()->isEnabled());
        // QTRY_COMPARE keeps the event loop running until the stage is reached or the wait times
        // out.
        QTRY_COMPARE(window->CurrentStage(), VeskUpdateWindow::Stage::ReadyToInstall);
        QCOMPARE(window->btnOK()->text(), QStringLiteral("Quit && Install"));
        QVERIFY(window->btnOK()->isEnabled());
        QCOMPARE(window->btnCancel()->text(), QStringLiteral("&Cancel"));
        QCOMPARE(window->lblInstallMessage()->text(), QStringLiteral("Ready to install"));
        QVERIFY(window->pbProgress()->isHidden());
        QCOMPARE(window->lblProgress()->text(), QString());
        QCOMPARE(window->ProgressMaximum(), -1);

        // Quit && Install calls the quit hook once and arms the pending initiater, the same object
        // the download holds.
        QTest::mouseClick(window->btnOK(), Qt::LeftButton);
        QCOMPARE(guard.quits, 1);
        const std::shared_ptr<Vesk::UpdateInitiater> pending = Vesk::PendingUpdateInitiater();
        QVERIFY(pending && pending->IsArmed());
        QCOMPARE(pending, window->Download().Initiater);

        // The quit closes the window; the unpacked program stays for the installer.
        const QString folder = pending->ReplacementAppFolder;
        window->close();
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/bin/plenmoor")));
        // Cancels the armed update and deletes the folder two levels above the replacement folder.
        Vesk::CancelUpdate();
        Vesk::DeleteRecursive(QFileInfo(QFileInfo(folder).absolutePath()).absolutePath());
    }

    // The server has no reply set for this path, so the download ends in the error stage. The
    // download folder and notes file stay until Try Later closes the window, which deletes both.
    void errorLeavesOnlyTryLater() {
        WindowGuard guard;
        Checker checker;
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        QTemporaryDir installed;
        QDir().mkpath(installed.filePath(QStringLiteral("Plenmoor/bin")));
        VeskUpdateWindow* window = VeskUpdateWindow::Instance();
        window->Download().InstalledAppFolder = installed.filePath(QStringLiteral("Plenmoor"));
        window->ChooseUpdate(
            &checker.checker,
            {Offer("1.3", {}, server.BaseUrl().toString() + QStringLiteral("/missing.zip"))});
        QTest::mouseClick(window->btnOK(), Qt::LeftButton);
        // Taken right after the click, once the download has a file path.
        const QString folder = QFileInfo(window->Download().DownloadFile).absolutePath();
        const QString notes = window->RelativeToFolderItem();
        QVERIFY(QFileInfo::exists(notes));
        QTRY_COMPARE(window->CurrentStage(), VeskUpdateWindow::Stage::ShowingError);
        QCOMPARE(window->lblInstallMessage()->text(), QStringLiteral("An error has occurred."));
        QCOMPARE(window->btnCancel()->text(), QStringLiteral("Try Later"));
        QVERIFY(!window->btnOK()->isEnabled());
        QVERIFY(window->btnSkipVersion()->isHidden());
        QVERIFY(window->pbProgress()->isHidden());
        QVERIFY(QFileInfo::exists(folder));
        QTest::mouseClick(window->btnCancel(), Qt::LeftButton);
        QVERIFY(!VeskUpdateWindow::Existing());
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QFileInfo::exists(notes));
    }

    // TestUpdate opens the window by itself for a required 9.0 offer. The dry run reaches
    // Downloading but starts no timeout and names no file, and cancelling closes the window
    // without a quit, required or not.
    void dryRunDownloadsNothing() {
        WindowGuard guard;
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        Checker checker;
        checker.checker.TestUpdate(UpdateFixtures::List({UpdateFixtures::Entry(
            QStringLiteral("9.0"), QStringLiteral("\"MinimumRequiredVersion\": \"9.0\""))}));
        VeskUpdateWindow* window = VeskUpdateWindow::Existing();
        QVERIFY(window);
        QTest::mouseClick(window->btnOK(), Qt::LeftButton);
        QCOMPARE(window->CurrentStage(), VeskUpdateWindow::Stage::Downloading);
        QCOMPARE(window->lblInstallMessage()->text(), QStringLiteral("(Dry run, not really installing)"));
        QVERIFY(!window->Download().TimeoutRunning());
        QVERIFY(window->Download().DownloadFile.isEmpty());
        QTest::mouseClick(window->btnCancel(), Qt::LeftButton);
        QVERIFY(!VeskUpdateWindow::Existing());
        QCOMPARE(guard.quits, 0);
    }

    // The active application's name appears in the alert. A missing installed folder fails the
    // write check when Download is pressed, so the window closes and no installer is armed.
    void noWritePermissionCancels() {
        WindowGuard guard;
        ScriptedDialogsGuard dialogs;
        AppClass app;
        app.Name = QStringLiteral("Plenmoor");
        Module_Global::SetActiveApp(app);
        Checker checker;
        VeskUpdateWindow* window = VeskUpdateWindow::Instance();
        window->Download().InstalledAppFolder = QStringLiteral("/no/such/folder/Plenmoor");
        window->ChooseUpdate(&checker.checker, {Offer("1.3")});
        QTest::mouseClick(window->btnOK(), Qt::LeftButton);
        QCOMPARE(dialogs->Texts(),
                 QStringList({"Error. No write permission. To update, please open Plenmoor with an "
                              "account with Administrator rights and recheck for updates."}));
        QVERIFY(!VeskUpdateWindow::Existing());
        QVERIFY(!Vesk::PendingUpdateInitiater());
    }

    // A required update found by a real check: Remind Me Later quits the program, unless the checker
    // says otherwise.
    void remindMeLaterOnARequiredUpdate() {
        // Each pass has its own guard, server and preferences, so the first window and hooks are
        // gone before the second. With QuitOnCancelIfRequired, Remind Me Later asks to quit once
        // and the window stays, since the hook only counts; without it, the window closes and no
        // quit is asked.
        for (const bool quitOnCancel : {true, false}) {
            WindowGuard guard;
            LoopbackHttpServer server;
            QVERIFY(server.Start());
            QTemporaryDir prefs;
            server.SetReply(
                QStringLiteral("/versions"), 200,
                SigningKey::Shared()
                    .Packet(UpdateFixtures::List({UpdateFixtures::Entry(
                        QStringLiteral("9.0"), QStringLiteral("\"MinimumRequiredVersion\": \"9.0\""))}))
                    .toUtf8(),
                "text/html");
            auto checker = UpdateFixtures::MakeChecker(prefs, server);
            checker->QuitOnCancelIfRequired = quitOnCancel;
            QVERIFY(UpdateFixtures::RunAsync(*checker));
            QCOMPARE(checker->Result(), Vesk::UpdateChecker::RequiredUpdate);
            VeskUpdateWindow* window = VeskUpdateWindow::Existing();
            QVERIFY(window);
            QTest::mouseClick(window->btnCancel(), Qt::LeftButton);
            QCOMPARE(guard.quits, quitOnCancel ? 1 : 0);
            QCOMPARE(VeskUpdateWindow::Existing() != nullptr, quitOnCancel);
        }
    }

    // A picture that arrives for an offer no longer shown changes nothing; shown again, the offer has it.
    void latePictureOfAnotherOffer() {
        WindowGuard guard;
        Checker checker;
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        // An 8 by 8 red PNG served after a 300 ms delay, so it arrives after the other offer is
        // shown.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        LoopbackHttpServer::Reply slow;
        slow.body = png;
        slow.contentType = "image/png";
        slow.delayMs = 300;
        server.SetReply(QStringLiteral("/red.png"), slow);
        Vesk::UpdateInformationPtr pictured = Offer("1.3");
        pictured->ImageURL = server.BaseUrl().toString() + QStringLiteral("/red.png");
        pictured->UseTransparency = false;
        VeskUpdateWindow* window = VeskUpdateWindow::Instance();
        window->ChooseUpdate(&checker.checker, {pictured, Offer("1.2.10")});
        // Right after the offer is chosen, no picture has arrived.
        QVERIFY(window->BackgroundImage().isNull());
        // Each read of the picture before it has arrived asks for it anew: wait for the event instead.
        QSignalSpy arrived(pictured.get(), &Vesk::UpdateInformation::ImageReceived);
        window->pumUpdates()->setCurrentIndex(1);
        QVERIFY(arrived.wait(5000));
        // The picture belongs to 1.3 while 1.2.10 is shown, so the window's background stays
        // empty.
        QVERIFY(window->BackgroundImage().isNull());

        // Back on 1.3, the arrived picture is the background and is drawn into the grabbed window.
        window->pumUpdates()->setCurrentIndex(0);
        QCOMPARE(window->BackgroundImage().pixelColor(0, 0), QColor(Qt::red));
        const QImage shown = window->grab().toImage();
        QCOMPARE(shown.pixelColor(100, 300), QColor(Qt::red));
    }

    // Black at two opposite corners and on the top edge, with the pixel one step outside each
    // corner not black, pins the notes frame to the rectangle from (208, 83) to (780, 529) of the
    // grabbed window.
    void frameAroundTheNotes() {
        WindowGuard guard;
        Checker checker;
        VeskUpdateWindow* window = VeskUpdateWindow::Instance();
        window->ChooseUpdate(&checker.checker, {Offer("1.3")});
        const QImage image = window->grab().toImage();
        const QColor black(Qt::black);
        QCOMPARE(QColor(image.pixel(208, 83)), black);
        QCOMPARE(QColor(image.pixel(780, 529)), black);
        QCOMPARE(QColor(image.pixel(500, 83)), black);
        QVERIFY(QColor(image.pixel(207, 82)) != black);
        QVERIFY(QColor(image.pixel(781, 530)) != black);
    }
};

PLENMOOR_TEST(TestUpdateWindow)
#include "TestUpdateWindow.moc"
