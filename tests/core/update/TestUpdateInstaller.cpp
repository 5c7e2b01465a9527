// The pending installer's release: only an armed installer whose new folder is still there writes and
// starts the update script, at most once, and the program's last step releases the one it holds.
#include "ScriptedDialogs.h"
#include "TestRegistry.h"
#include "UpdateSandbox.h"
#include "core/update/UpdateInitiater.h"
#include "core/update/VeskVersion.h"

#include <QElapsedTimer>

namespace {

// Temporary items go into a folder of the test's own while it runs.
class TempFolderGuard {
public:
    explicit TempFolderGuard(const QString& folder) : mOld(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", folder.toUtf8());
    }
    ~TempFolderGuard() {
        if (mOld.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", mOld);
    }

private:
    QByteArray mOld;
};

QStringList Items(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

std::shared_ptr<Vesk::UpdateInitiater> Armed(UpdateSandbox& box, const QString& newFolder) {
    auto initiater = std::make_shared<Vesk::UpdateInitiater>();
    initiater->InstalledAppFolder = box.Path("apps/Plenmoor");
    initiater->InstalledExecutable = box.Path("apps/Plenmoor/bin/plenmoor");
    initiater->ReplacementAppFolder = newFolder;
    initiater->ReplacementExecutableName = QStringLiteral("plenmoor");
    return initiater;
}

} // namespace

class TestUpdateInstaller : public QObject {
    Q_OBJECT
private slots:
    void unarmedOrGoneDoesNothing() {
        UpdateSandbox box;
        QDir().mkpath(box.Path("tmp"));
        TempFolderGuard temp(box.Path("tmp"));
        ScriptedDialogsGuard dialogs;
        const QString newApp = box.MakeApp(box.Path("download/decompressed/Plenmoor"), "new-started");

        Vesk::UpdateInitiater never;
        never.Release();
        auto cancelled = Armed(box, newApp);
        cancelled->Cancel();
        cancelled->Cancel();
        cancelled->Release();
        auto gone = Armed(box, box.Path("download/decompressed/Removed"));
        gone->Release();
        QVERIFY(!gone->IsArmed());

        QCOMPARE(Items(box.Path("tmp")), QStringList());
        QVERIFY(dialogs->Texts().isEmpty());
    }

    // The program's close releases the pending installer: the script starts, the marker goes only after
    // the script has had a second to start, and the new folder, renamed to the installed one's name,
    // replaces it and is started with the replaced version.
    void releaseAtCloseInstalls() {
        UpdateSandbox box;
        QDir().mkpath(box.Path("tmp"));
        TempFolderGuard temp(box.Path("tmp"));
        ScriptedDialogsGuard dialogs;
        const QString installed = box.MakeApp(box.Path("apps/Plenmoor"), "old-started");
        box.MakeApp(box.Path("download/decompressed/Plenmoor 2"), "new-started");

        Vesk::StartUpdate(Armed(box, box.Path("download/decompressed/Plenmoor 2")));
        QElapsedTimer elapsed;
        elapsed.start();
        Vesk::ReleasePendingUpdate();
        QVERIFY(elapsed.elapsed() >= 1000);
        QVERIFY(!Vesk::PendingUpdateInitiater());
        // Only the script's folder is left among the temporary items: the marker has gone.
        const QStringList left = Items(box.Path("tmp"));
        QCOMPARE(left.size(), 1);
        QVERIFY(!left.first().contains(QStringLiteral("pid")));

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(box.Path("new-started")), 15000);
        QCOMPARE(box.Lines("new-started"),
                 QStringList({"--vesk-success", Vesk::AppVersionString() + QStringLiteral("_64-bit")}));
        QCOMPARE(UpdateSandbox::Identity(installed), QStringLiteral("new-started"));
        QCOMPARE(Items(box.Path("apps")), QStringList({"Plenmoor"}));
        QTRY_COMPARE(Items(box.Path("tmp")), QStringList());
        QVERIFY(dialogs->Texts().isEmpty());
    }

    // After the swap nothing of the update is left among the temporary items: the download's folder goes
    // with the script's own.
    void installLeavesNoTemporaryItems() {
        UpdateSandbox box;
        QDir().mkpath(box.Path("tmp"));
        TempFolderGuard temp(box.Path("tmp"));
        ScriptedDialogsGuard dialogs;
        const QString installed = box.MakeApp(box.Path("apps/Plenmoor"), "old-started");
        const QString download = box.Path("tmp/Vesk-download");
        auto initiater =
            Armed(box, box.MakeApp(download + QStringLiteral("/decompressed/Plenmoor"), "new-started"));
        initiater->DownloadFolder = download;
        Vesk::StartUpdate(initiater);
        Vesk::ReleasePendingUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(box.Path("new-started")), 15000);
        QCOMPARE(UpdateSandbox::Identity(installed), QStringLiteral("new-started"));
        QTRY_COMPARE(Items(box.Path("tmp")), QStringList());
        QVERIFY(dialogs->Texts().isEmpty());
    }

    // A script that cannot do its work leaves its folder behind: it is the one written, executable, with
    // LF line ends, and a second release writes no second one.
    void releasesOnceAndWritesAnExecutableScript() {
        UpdateSandbox box;
        QDir().mkpath(box.Path("tmp"));
        TempFolderGuard temp(box.Path("tmp"));
        ScriptedDialogsGuard dialogs;
        const QString newApp = box.MakeApp(box.Path("download/decompressed/Plenmoor"), "new-started");
        // No installed folder: the script cannot move it aside and stops.
        auto initiater = Armed(box, newApp);
        initiater->Release();
        initiater->Release();

        const QStringList left = Items(box.Path("tmp"));
        QCOMPARE(left.size(), 1);
        QFile script(box.Path("tmp/") + left.first() + QStringLiteral("/vesk_updater.sh"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QByteArray text = script.readAll();
        QVERIFY(!text.contains('\r'));
        QVERIFY(text.contains("APP_PARENT='" + box.Path("apps").toUtf8().replace("'", "'\\''") + "'\n"));
        QVERIFY(script.permissions().testFlag(QFileDevice::ExeOwner));
        QVERIFY(script.permissions().testFlag(QFileDevice::ExeGroup));
        QVERIFY(script.permissions().testFlag(QFileDevice::ExeOther));
        QTRY_VERIFY_WITH_TIMEOUT(!box.Lines("log").isEmpty() &&
                                     box.Lines("log").last().startsWith("Could not rename old application"),
                                 15000);
        QCOMPARE(UpdateSandbox::Identity(newApp), QStringLiteral("new-started"));
        QVERIFY(dialogs->Texts().isEmpty());
    }

    void failureIsShownOnce() {
        UpdateSandbox box;
        QDir().mkpath(box.Path("tmp"));
        ScriptedDialogsGuard dialogs;
        const QString newApp = box.MakeApp(box.Path("download/decompressed/Plenmoor"), "new-started");
        // Temporary items cannot be made (their folder is a file): the user is told, and nothing runs.
        QFile notAFolder(box.Path("tmp/file"));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        TempFolderGuard temp(notAFolder.fileName());
        Armed(box, newApp)->Release();
        QCOMPARE(dialogs->Texts().size(), 1);
        QVERIFY(dialogs->Texts().first().startsWith(QStringLiteral("Could not complete update - ")));
    }
};

PLENMOOR_TEST(TestUpdateInstaller)
#include "TestUpdateInstaller.moc"
