// Download, check and unpacking of an update from the loopback server, with archives built here: every
// outcome of a download, the choice of the unpacked program folder, and what a cancel stops and deletes.
#include "LoopbackHttpServer.h"
#include "TestRegistry.h"
#include "core/update/UpdateDownload.h"
#include "core/update/UpdateInitiater.h"
#include "core/update/VeskHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using Vesk::UpdateDownload;
using Vesk::UpdateStage;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A zip archive holding the named top-level items (folders, each with one file), built with the zip tool.
QByteArray Archive(const QStringList& items) {
    QTemporaryDir folder;
    for (const QString& item : items)
        WriteFile(folder.filePath(item + QStringLiteral("/bin/plenmoor")), item.toUtf8());
    QProcess zip;
    zip.setWorkingDirectory(folder.path());
    zip.start(QStringLiteral("zip"),
              QStringList{QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y"),
                          QStringLiteral("package.zip"), QStringLiteral("--")} +
                  items);
    zip.waitForFinished();
    QFile archive(folder.filePath(QStringLiteral("package.zip")));
    return archive.open(QIODevice::ReadOnly) ? archive.readAll() : QByteArray();
}

QString Md5(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A download of the path with the given digest, its install folder a writable temporary one.
struct Download {
    explicit Download(const QString& url, const QString& hash) {
        download.SelectedUpdate = std::make_shared<Vesk::UpdateInformation>();
        download.SelectedBinary = std::make_shared<Vesk::BinaryInformation>(false);
        download.SelectedBinary->URL = url;
        download.SelectedBinary->Hash = hash;
        download.SelectedBinary->ExecutableName = QStringLiteral("plenmoor");
        download.InstalledAppFolder = installed.filePath(QStringLiteral("Plenmoor"));
        download.CurrentStage = UpdateStage::Downloading;
    }
    // Starts and waits for the end: the error shown, or "" when ready to install.
    QString Run(int timeoutMs = 15000) {
        QSignalSpy ready(&download, &UpdateDownload::ReadyToInstall);
        QSignalSpy error(&download, &UpdateDownload::ErrorShown);
        download.Start();
        if (!QTest::qWaitFor([&] { return ready.count() + error.count() > 0; }, timeoutMs))
            return QStringLiteral("(nothing happened)");
        return error.isEmpty() ? QString() : error.first().first().toString();
    }
    QString Folder() const { return QFileInfo(download.DownloadFile).absolutePath(); }
    // The download's own folder goes with the test, whatever the outcome left in it.
    ~Download() {
        if (!download.DownloadFile.isEmpty())
            Vesk::DeleteRecursive(Folder());
    }

    QTemporaryDir installed;
    UpdateDownload download;
};

// Files of the process may not grow past the limit while it lives; writes past it fail with "File too
// large" instead of raising the signal that would end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &mOld);
        signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mOld{};
    sighandler_t mOldHandler;
};

} // namespace

class TestUpdateDownload : public QObject {
    Q_OBJECT
private slots:
    void progressTexts() {
        QCOMPARE(UpdateDownload::ProgressText(3000000, 12500000), QStringLiteral("3.0MB of 12.5MB"));
        QCOMPARE(UpdateDownload::ProgressText(3000000, -1), QStringLiteral("3.0MB of ?MB"));
        QCOMPARE(UpdateDownload::ProgressText(49999, 0), QStringLiteral("0.0MB of ?MB"));
        QCOMPARE(UpdateDownload::ProgressText(1250000000, 1250000000),
                 QStringLiteral("1250.0MB of 1250.0MB"));
        QCOMPARE(UpdateDownload::ProgressMaximum(12500000), 12);
        QCOMPARE(UpdateDownload::ProgressMaximum(999999), 0);
        QCOMPARE(UpdateDownload::ProgressMaximum(-1), 0);
        QCOMPARE(UpdateDownload::ProgressValue(999999), 0.999999);
        // A decoded "%2F" never takes the download out of its folder.
        QCOMPARE(UpdateDownload::SafeFileName(QStringLiteral("../../evil.zip")), QStringLiteral("evil.zip"));
        QCOMPARE(UpdateDownload::SafeFileName(QStringLiteral("..")), QStringLiteral("update.zip"));
        QCOMPARE(UpdateDownload::SafeFileName(QString()), QStringLiteral("update.zip"));
    }

    void outcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("shown");
        const QByteArray good = Archive({QStringLiteral("plenmoor")});
        const QString corrupted = QStringLiteral("The downloaded file appears to be corrupted.");
        const QString generic = QStringLiteral("An error has occurred.");
        QTest::newRow("digest in capitals") << 200 << good << Md5(good).toUpper() << QString();
        QTest::newRow("partial content") << 206 << good << Md5(good) << generic;
        QTest::newRow("not modified") << 304 << QByteArray() << Md5({}) << generic;
        QTest::newRow("not found") << 404 << good << Md5(good) << generic;
        QTest::newRow("other digest") << 200 << good << Md5("other") << corrupted;
        QTest::newRow("blank digest") << 200 << good << QStringLiteral("  ") << corrupted;
        QTest::newRow("blank digest, empty file") << 200 << QByteArray() << QString() << corrupted;
        QTest::newRow("not an archive") << 200 << QByteArray("plain text") << Md5("plain text") << generic;
        const QByteArray hidden = Archive({QStringLiteral(".hidden"), QStringLiteral("_resources")});
        QTest::newRow("nothing usable") << 200 << hidden << Md5(hidden) << generic;
    }
    void outcomes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, hash);
        QFETCH(QString, shown);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply(QStringLiteral("/Plenmoor.zip"), status, body, "application/zip");
        Download run(server.BaseUrl().toString() + QStringLiteral("/Plenmoor.zip"), hash);
        QCOMPARE(run.Run(), shown);
        const UpdateDownload& download = run.download;
        QCOMPARE(download.CurrentStage,
                 shown.isEmpty() ? UpdateStage::ReadyToInstall : UpdateStage::ShowingError);
        QVERIFY(!download.TimeoutRunning());
        QCOMPARE(QFileInfo(download.DownloadFile).fileName(), QStringLiteral("Plenmoor.zip"));
        if (shown.isEmpty()) {
            // The archive goes once unpacked; the installer points at the unpacked program folder.
            QVERIFY(!QFileInfo::exists(download.DownloadFile));
            QVERIFY(download.Initiater && download.Initiater->IsArmed());
            QCOMPARE(download.Initiater->ReplacementAppFolder,
                     run.Folder() + QStringLiteral("/decompressed/plenmoor"));
            QCOMPARE(download.Initiater->ReplacementExecutableName, QStringLiteral("plenmoor"));
            QCOMPARE(download.Initiater->DownloadFolder, run.Folder());
        } else {
            QVERIFY(!download.Initiater);
        }
    }

    // The first unpacked item by name that begins with neither "." nor "_" is the new program.
    void unpackedProgramChoice() {
        const QByteArray archive = Archive({QStringLiteral(".b"), QStringLiteral("_Aaa"),
                                            QStringLiteral("plenmoor"), QStringLiteral("zeta")});
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply(QStringLiteral("/p.zip"), 200, archive, "application/zip");
        Download run(server.BaseUrl().toString() + QStringLiteral("/p.zip"), Md5(archive));
        QCOMPARE(run.Run(), QString());
        QCOMPARE(QFileInfo(run.download.Initiater->ReplacementAppFolder).fileName(),
                 QStringLiteral("plenmoor"));
    }

    void failuresWithoutAnswer() {
        Download refused(QStringLiteral("http://127.0.0.1:%1/p.zip").arg(LoopbackHttpServer::RefusingPort()),
                         QStringLiteral("00"));
        const QString shown = refused.Run();
        QVERIFY2(QRegularExpression(QStringLiteral("^.+  \\(\\d+\\)$")).match(shown).hasMatch(),
                 qPrintable(shown));
        QCOMPARE(refused.download.CurrentStage, UpdateStage::ShowingError);

        // No byte within the time-out.
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply slow;
        slow.body = "late";
        slow.delayMs = 3000;
        server.SetReply(QStringLiteral("/slow.zip"), slow);
        Download stalled(server.BaseUrl().toString() + QStringLiteral("/slow.zip"), Md5("late"));
        stalled.download.TimeoutMs = 300;
        QCOMPARE(stalled.Run(), QStringLiteral("The operation has timed out."));
    }

    // Past its limit the download stops at once, with what it wrote no larger than the limit.
    void downloadStopsAtItsSizeLimit_data() {
        QTest::addColumn<bool>("announceLength");
        QTest::newRow("size announced") << true;
        QTest::newRow("no size announced") << false;
    }
    void downloadStopsAtItsSizeLimit() {
        QFETCH(bool, announceLength);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply big;
        big.body = QByteArray(300000, 'z');
        big.announceLength = announceLength;
        server.SetReply(QStringLiteral("/p.zip"), big);
        Download run(server.BaseUrl().toString() + QStringLiteral("/p.zip"), Md5(big.body));
        run.download.MaxDownloadBytes = 100000;
        QCOMPARE(run.Run(), QStringLiteral("The answer is larger than 100000 bytes  (299)"));
        QCOMPARE(run.download.CurrentStage, UpdateStage::ShowingError);
        QVERIFY(QFileInfo(run.download.DownloadFile).size() <= 100000);
    }

    // A file system that takes no more (a file-size limit stands in for a full disk) ends the download
    // with the reason, instead of streaming on into memory.
    void failedWriteEndsTheDownloadWithItsReason() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply big;
        big.body = QByteArray(2000000, 'z');
        big.announceLength = false;
        server.SetReply(QStringLiteral("/p.zip"), big);
        Download run(server.BaseUrl().toString() + QStringLiteral("/p.zip"), Md5(big.body));
        QString shown;
        {
            FileSizeLimit limit(64 * 1024);
            shown = run.Run();
        }
        QVERIFY2(shown.startsWith(QStringLiteral("Could not write ") + run.download.DownloadFile + ": "),
                 qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(": File too large  (7)")), qPrintable(shown));
        QCOMPARE(run.download.CurrentStage, UpdateStage::ShowingError);
        QVERIFY(!run.download.TimeoutRunning());
        QVERIFY(QFileInfo(run.download.DownloadFile).size() <= 64 * 1024);
    }

    // A cancel while the answer is on its way ends silently, and the close deletes the download's folder.
    void cancelDuringDownload() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply slow;
        slow.body = Archive({QStringLiteral("plenmoor")});
        slow.delayMs = 500;
        server.SetReply(QStringLiteral("/p.zip"), slow);
        Download run(server.BaseUrl().toString() + QStringLiteral("/p.zip"), Md5(slow.body));
        QSignalSpy error(&run.download, &UpdateDownload::ErrorShown);
        QSignalSpy ready(&run.download, &UpdateDownload::ReadyToInstall);
        run.download.Start();
        QTRY_VERIFY(!server.Requests().isEmpty());
        run.download.Cancel();
        QVERIFY(!run.download.TimeoutRunning());
        QTest::qWait(1000);
        QCOMPARE(error.count() + ready.count(), 0);
        QCOMPARE(run.download.CurrentStage, UpdateStage::Cancelled);
        const QString folder = run.Folder();
        QVERIFY(QFileInfo::exists(folder));
        run.download.DeleteItems();
        QVERIFY(!QFileInfo::exists(folder));
    }

    // Cancelled when ready, the installer is disarmed (also the one the program holds) and the close
    // deletes the unpacked program; closed without a cancel, only the archive's entry goes.
    void cancelWhenReady() {
        const QByteArray archive = Archive({QStringLiteral("plenmoor")});
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply(QStringLiteral("/p.zip"), 200, archive, "application/zip");

        Download kept(server.BaseUrl().toString() + QStringLiteral("/p.zip"), Md5(archive));
        QCOMPARE(kept.Run(), QString());
        kept.download.DeleteItems();
        QVERIFY(QFileInfo::exists(kept.download.Initiater->ReplacementAppFolder));
        Vesk::DeleteRecursive(kept.Folder());

        Download cancelled(server.BaseUrl().toString() + QStringLiteral("/p.zip"), Md5(archive));
        QCOMPARE(cancelled.Run(), QString());
        const std::shared_ptr<Vesk::UpdateInitiater> initiater = cancelled.download.Initiater;
        Vesk::StartUpdate(initiater);
        cancelled.download.Cancel();
        QVERIFY(!initiater->IsArmed());
        QVERIFY(!cancelled.download.Initiater);
        QVERIFY(!Vesk::PendingUpdateInitiater());
        cancelled.download.DeleteItems();
        QVERIFY(!QFileInfo::exists(cancelled.Folder()));
    }
};

PLENMOOR_TEST(TestUpdateDownload)
#include "TestUpdateDownload.moc"
