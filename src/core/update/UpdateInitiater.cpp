/*
 * Installs a downloaded update at program exit by writing a bash script into a temporary folder
 * and starting it detached under nohup. ReleasePendingUpdate takes the initiater out of the static
 * slot and calls Release, which runs RunScript at most once. RunScript checks that the initiater
 * is armed and the new folder exists, then creates a marker file that the script waits on.
 * RunScriptLinux renames the new folder to the installed folder's name, picks the new executable,
 * fills and saves the script, starts it and waits one second. The marker is then removed so the
 * script can proceed; failures are shown in a message box or, failing that, logged.
 */
#include "core/update/UpdateInitiater.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/update/UpdateScript.h"
#include "core/update/VeskException.h"
#include "core/update/VeskHelpers.h"
#include "core/update/VeskLog.h"
#include "core/update/VeskVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

namespace Vesk {

namespace {
// How long the program gives the script to start before it lets go of the marker.
constexpr qint64 kStartWaitMs = 1000;

// A given folder is made absolute; otherwise the path TrueExecutableFile returns is used as is,
// and its absence throws.
QString InstalledFolder(const QString& given) {
    if (!given.isEmpty())
        return QFileInfo(given).absoluteFilePath();
    const std::optional<QString> folder = TrueExecutableFile();
    if (!folder)
        throw VeskException(QStringLiteral("The program's install folder cannot be found"),
                            QStringLiteral("Vesk.UpdateInitiater.RunScript"));
    return *folder;
}

// Only a folder directly among the temporary items is ever handed to the script for removal.
bool IsTemporaryItem(const QString& folder) {
    // Empty means no download folder, so nothing is removed.
    if (folder.isEmpty())
        return false;
    const QFileInfo item(folder);
    // Canonical paths make a symlinked temp folder match; /tmp/a/b fails because its parent is
    // /tmp/a, not the temp folder.
    return item.isDir() && QFileInfo(item.absolutePath()).canonicalFilePath() ==
                               QFileInfo(QDir::tempPath()).canonicalFilePath();
}

QString NewPidFile() {
    // The XXXXXX is replaced with unique characters, and auto-remove is off, so the file outlives
    // this object as the marker until RunScript deletes it.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/Vesk-pid-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        throw IOException(QStringLiteral("Could not create a temporary file: ") + file.errorString());
    return file.fileName();
}

// A std::exception thrown by the dialog itself is logged with the message instead, so this never
// throws.
void ShowFailure(const QString& message) noexcept {
    try {
        MsgBox(message);
    } catch (const std::exception& e) {
        qCWarning(lcVesk).noquote() << message << "-" << e.what();
    }
}
} // namespace

QString GetAppVersionForScript() {
    return AppVersionString() + QStringLiteral("_64-bit");
}

void UpdateInitiater::Release() noexcept {
    if (mReleased)
        return;
    // Set before RunScript so a throw or a second call cannot start the script twice.
    mReleased = true;
    try {
        RunScript();
    } catch (const std::exception& e) {
        ShowFailure(QStringLiteral("Could not complete update - ") + QString::fromUtf8(e.what()));
    }
}

void UpdateInitiater::RunScript() {
    // A disarmed initiater, or one whose new folder has vanished, is left disarmed and nothing is
    // written.
    if (!IsArmed() || !QFileInfo::exists(ReplacementAppFolder)) {
        ReplacementAppFolder.clear();
        return;
    }
    // Declared outside the try so that the marker is removed after a failure too.
    QString pidFile;
    try {
        const QString scriptFolder = GetTemporaryFolder();
        pidFile = NewPidFile();
        RunScriptLinux(scriptFolder, pidFile);
    } catch (const RuntimeException& e) {
        ShowFailure(QStringLiteral("Could not complete update - ") + e.Message());
    } catch (const std::exception& e) {
        ShowFailure(QStringLiteral("Could not complete update - ") + QString::fromUtf8(e.what()));
    }
    // Removing the marker after the one-second wait is what lets the script's wait loop end and
    // the swap begin.
    if (!pidFile.isEmpty())
        QFile::remove(pidFile);
}

void UpdateInitiater::RunScriptLinux(const QString& scriptFolder, const QString& pidFile) {
    const QString appFolder = InstalledFolder(InstalledAppFolder);
    const QString executable =
        InstalledExecutable.isEmpty() ? QCoreApplication::applicationFilePath() : InstalledExecutable;
    // Relative to the install folder, e.g. /opt/Vesk and /opt/Vesk/bin/vesk give "bin/vesk".
    const QString appExecutable = QDir(appFolder).relativeFilePath(QFileInfo(executable).absoluteFilePath());
    const QFileInfo app(appFolder);

    // The new folder takes the installed one's name, so that it is moved in under that name. Letter case
    // counts: names that differ only in case are different folders here.
    QFileInfo newApp(QFileInfo(ReplacementAppFolder).absoluteFilePath());
    // E.g. a new folder /tmp/dl/Vesk-2.0 with the app installed as Vesk becomes /tmp/dl/Vesk, and
    // ReplacementAppFolder follows it.
    if (newApp.fileName() != app.fileName()) {
        const QString renamed = QDir(newApp.absolutePath()).filePath(app.fileName());
        if (!QDir().rename(newApp.absoluteFilePath(), renamed))
            throw IOException(QStringLiteral("Could not rename ") + newApp.absoluteFilePath() +
                              QStringLiteral(" to ") + app.fileName());
        ReplacementAppFolder = renamed;
        newApp = QFileInfo(renamed);
    }

    // The new executable sits where the running one does, under the entry's name when it gives one that
    // the new folder holds.
    QString newExecutable = appExecutable;
    if (!ReplacementExecutableName.isEmpty()) {
        // With "bin/vesk" and the name "vesk2" this gives "bin/vesk2"; with no subfolder, path()
        // is "." and cleanPath leaves "vesk2".
        const QString candidate =
            QDir::cleanPath(QFileInfo(appExecutable).path() + QLatin1Char('/') + ReplacementExecutableName);
        // Used only when that file exists in the new folder; otherwise the running program's
        // relative path is kept.
        if (QFileInfo(QDir(newApp.absoluteFilePath()).filePath(candidate)).isFile())
            newExecutable = candidate;
    }

    UpdateScriptValues values;
    values.AppName = app.fileName();
    values.AppParent = app.absolutePath();
    values.AppVersion = GetAppVersionForScript();
    values.AppExecutable = appExecutable;
    values.NewAppName = newApp.fileName();
    values.NewAppParent = newApp.absolutePath();
    values.NewAppExecutable = newExecutable;
    values.TempFolder = scriptFolder;
    // Any other folder is passed as empty, and the script removes the download folder only when it
    // is non-empty.
    values.DownloadFolder = IsTemporaryItem(DownloadFolder) ? DownloadFolder : QString();
    values.PidFilePath = pidFile;

    const QString script = SaveScript(UpdateScriptText(values), scriptFolder);
    // An empty path means SaveScript has already shown its failure.
    if (script.isEmpty())
        return;
    QFile file(script);
    // nohup runs the script file directly, so it needs execute permission.
    if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                             QFileDevice::ExeGroup | QFileDevice::ExeOther))
        throw IOException(QStringLiteral("Could not make the update script executable: ") +
                          file.errorString());

    Log(QStringLiteral("Vesk.UpdateInitiater.RunScript"), QStringLiteral("starting ") + script);
    QProcess process;
    // nohup and startDetached let the script outlive this program; its standard streams go to the
    // null device.
    process.setProgram(QStringLiteral("nohup"));
    process.setArguments({script});
    process.setWorkingDirectory(scriptFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        throw IOException(QStringLiteral("Could not start the update script: ") + process.errorString());

    QElapsedTimer started;
    started.start();
    // Blocks for kStartWaitMs (1000 ms) in 10 ms sleeps while the marker still exists, so the
    // script is still waiting when this returns.
    while (started.elapsed() < kStartWaitMs) {
        QThread::yieldCurrentThread();
        QThread::msleep(10);
    }
}

QString UpdateInitiater::SaveScript(const QString& script, const QString& folder) {
    // Truncate overwrites a script left from an earlier run in the same folder.
    const QString path = QDir(folder).filePath(QStringLiteral("vesk_updater.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw IOException(QStringLiteral("Could not create ") + path + QStringLiteral(": ") +
                          file.errorString());
    const QByteArray bytes = script.toUtf8();
    // A short write or failed flush is shown here and reported as an empty path rather than
    // thrown.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString message = file.errorString();
        file.close();
        ShowFailure(QStringLiteral("Error writing script file: ") + message);
        return {};
    }
    file.close();
    return path;
}

std::shared_ptr<UpdateInitiater>& PendingUpdateInitiater() {
    // A function-local static, created empty on first call and shared by every caller.
    static std::shared_ptr<UpdateInitiater> pending;
    return pending;
}

void StartUpdate(std::shared_ptr<UpdateInitiater> initiater) {
    PendingUpdateInitiater() = std::move(initiater);
}

void CancelUpdate() {
    std::shared_ptr<UpdateInitiater>& pending = PendingUpdateInitiater();
    if (!pending)
        return;
    // Disarmed before dropping, so any other holder of the same initiater finds it disarmed.
    pending->Cancel();
    pending.reset();
}

void ReleasePendingUpdate() noexcept {
    // The slot is empty while Release runs, so StartUpdate or CancelUpdate called meanwhile cannot
    // reach this initiater.
    std::shared_ptr<UpdateInitiater> pending = std::move(PendingUpdateInitiater());
    PendingUpdateInitiater().reset();
    if (pending)
        pending->Release();
}

} // namespace Vesk
