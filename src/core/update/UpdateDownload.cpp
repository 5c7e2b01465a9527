/*
 * Drives one update download through Qt signals. Start fetches the chosen binary into a fresh
 * temporary folder, and each progress chunk restarts the stall timer. A complete file is checked
 * by HTTP status and digest, then unpacked, and an installer is prepared for the first visible
 * item of the unpacked folder. Every failure goes through ShowError, which sets the stage to
 * ShowingError. The progress, file, unpacking and zipper-error handlers return early once
 * CurrentStage is Cancelled, so late events after Cancel change nothing. DeleteItems is the
 * close-time clean-up.
 */
#include "core/update/UpdateDownload.h"

#include "core/update/VeskHelpers.h"
#include "core/update/VeskLocale.h"
#include "core/update/VeskLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Vesk {

namespace {
// Decimal megabytes (1,000,000 bytes), the unit the progress bar and text use.
constexpr double kMegabyte = 1000000.0;

// Formats with one decimal, so 3,000,000 bytes (3.0) shows as "3.0" and 12,345,678 bytes shows as
// "12.3".
QString Megabytes(double value) {
    return QString::number(value, 'f', 1);
}
} // namespace

UpdateDownload::UpdateDownload(QObject* parent) : QObject(parent) {
    // Single-shot, so the timer fires only once per arming; each progress chunk re-arms it, which
    // turns it into a stall time-out rather than a total time limit.
    mZipper.ExecuteMode = 1;
    mTimeout.setSingleShot(true);
    connect(&mSocket, &HTTPSocketAsync::ReceiveProgress, this, &UpdateDownload::Socket_ReceiveProgress);
    connect(&mSocket, &HTTPSocketAsync::FileReceived, this, &UpdateDownload::Socket_FileReceived);
    connect(&mSocket, &HTTPSocketAsync::Error, this, &UpdateDownload::Socket_Error);
    connect(&mTimeout, &QTimer::timeout, this, &UpdateDownload::Timeout_Action);
    connect(&mZipper, &ZipShell::DecompressCompleted, this, &UpdateDownload::Zipper_DecompressCompleted);
    connect(&mZipper, &ZipShell::Error, this, &UpdateDownload::Zipper_Error);
}

// Stops any transfer and unpacking still running, so neither can report to a destroyed object.
UpdateDownload::~UpdateDownload() {
    mSocket.Disconnect();
    mZipper.Close();
}

int UpdateDownload::ProgressMaximum(qint64 totalBytes) {
    // Integer division floors the maximum: 12,500,000 bytes gives 12 while the value reaches 12.5,
    // and anything under 1,000,000 bytes, or an unknown size (0 or less), gives 0.
    return totalBytes > 0 ? static_cast<int>(totalBytes / 1000000) : 0;
}

double UpdateDownload::ProgressValue(qint64 receivedBytes) {
    return static_cast<double>(receivedBytes) / kMegabyte;
}

QString UpdateDownload::ProgressText(qint64 receivedBytes, qint64 totalBytes) {
    const QString total = totalBytes > 0 ? Megabytes(totalBytes / kMegabyte) : QStringLiteral("?");
    return Megabytes(receivedBytes / kMegabyte) + QStringLiteral("MB of ") + total + QStringLiteral("MB");
}

QString UpdateDownload::SafeFileName(const QString& fileName) {
    // A decoded "%2F" must not lead the download out of its folder.
    const QString name = fileName.section(QLatin1Char('/'), -1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("update.zip");
    return name;
}

bool UpdateDownload::MayReplaceApp() const {
    // With no installed folder given, the running executable is the one to replace; if it cannot
    // be found, replacement is refused.
    std::optional<QString> app;
    if (InstalledAppFolder.isEmpty())
        app = TrueExecutableFile();
    else
        app = QFileInfo(InstalledAppFolder).absoluteFilePath();
    if (!app)
        return false;
    const QFileInfo parent(QFileInfo(*app).absolutePath());
    // Both the containing folder (to swap the program in) and every item of the program itself
    // must be writable.
    return parent.isDir() && parent.isWritable() && IsWriteableRecursive(*app);
}

QString UpdateDownload::NewAppIn(const QString& folder) {
    // Listed sorted by name and including hidden and system items, so the choice is stable:
    // ".cache", "_meta" and "Tool" yield "Tool".
    const QStringList items = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& item : items) {
        if (!item.startsWith(QLatin1Char('.')) && !item.startsWith(QLatin1Char('_')))
            return QDir(folder).filePath(item);
    }
    return {};
}

// Requires SelectedBinary to be set. Any RuntimeException from making the folder or starting the
// request becomes the shown error, and the time-out is then never armed.
void UpdateDownload::Start() {
    try {
        const QString folder = GetTemporaryFolder();
        // The whole temporary folder goes on cancel; the downloaded file itself goes at every
        // close.
        DeleteOnCancel << folder;
        DownloadFile = QDir(folder).filePath(SafeFileName(SelectedBinary->FileName()));
        DeleteOnClose << DownloadFile;
        // Passes the size limit to the socket before the request so it applies from the first
        // byte.
        mSocket.MaxBytes = MaxDownloadBytes;
        mSocket.Get(SelectedBinary->URL, DownloadFile);
    } catch (const RuntimeException& e) {
        ShowError(e.Message());
        return;
    }
    mTimeout.start(TimeoutMs);
}

void UpdateDownload::Socket_ReceiveProgress(qint64 received, qint64 total) {
    if (CurrentStage == UpdateStage::Cancelled)
        return;
    // Re-arming on every chunk means the download fails only after TimeoutMs (15 s by default)
    // with no data at all, however long the whole transfer takes.
    emit ProgressBarChanged(ProgressMaximum(total), ProgressValue(received));
    emit ProgressTextChanged(ProgressText(received, total));
    mTimeout.start(TimeoutMs);
}

void UpdateDownload::Socket_FileReceived(const QString&, int httpStatus, const QString& file) {
    // Cleared before the cancel check, so the progress text is blanked even for a download that
    // ends after a cancel.
    emit ProgressTextChanged(QString());
    if (CurrentStage == UpdateStage::Cancelled)
        return;
    emit ProgressBarChanged(-1, 0);
    mTimeout.stop();
    // Only exactly 200 passes; any other status, including other 2xx codes, shows the generic
    // error.
    if (httpStatus != 200) {
        ShowError({});
        return;
    }
    // A blank expected digest, or a file that could not be read, never passes.
    const QString expected = SelectedBinary ? SelectedBinary->Hash.trimmed() : QString();
    const QString actual = HashOfFile(file);
    if (expected.isEmpty() || actual.isEmpty() || expected.compare(actual, Qt::CaseInsensitive) != 0) {
        ShowError(VeskLocale::kBadDownloadMessage());
        return;
    }
    emit InstallMessage(VeskLocale::kProcessingFileMessage());
    // Unpacks into a "decompressed" folder beside the archive, inside the temporary folder.
    const QString unpacked = QDir(QFileInfo(file).absolutePath()).filePath(QStringLiteral("decompressed"));
    DeleteOnCancel << unpacked;
    mZipper.Decompress(file, unpacked);
}

void UpdateDownload::Socket_Error(const std::shared_ptr<NetworkException>& error) {
    mTimeout.stop();
    const QString message =
        error->Message().isEmpty() ? VeskLocale::kGenericErrorMessage() : error->Message();
    // Appends the socket's error number after two spaces, as in "message  (7)", using the generic
    // text when the socket gave no message.
    ShowError(message + QStringLiteral("  (") + QString::number(error->ErrorNumber()) + QLatin1Char(')'));
}

void UpdateDownload::Timeout_Action() {
    // Disconnects before reporting, so a file that completes afterwards cannot race the error.
    mSocket.Disconnect();
    ShowError(VeskLocale::kTimedOutMessage());
}

void UpdateDownload::Zipper_DecompressCompleted(const QString& archive, const QString& folder) {
    // The archive is removed even when cancelled; only the unpacked folder is needed from here on.
    QFile::remove(archive);
    if (CurrentStage == UpdateStage::Cancelled)
        return;
    const QString newApp = NewAppIn(folder);
    // An empty unpacked folder, or an update deselected by Cancel, ends in the generic error
    // instead of an installer.
    if (newApp.isEmpty() || !SelectedUpdate) {
        ShowError({});
        return;
    }
    Initiater = std::make_shared<UpdateInitiater>();
    Initiater->ReplacementAppFolder = newApp;
    Initiater->ReplacementExecutableName = SelectedBinary ? SelectedBinary->ExecutableName : QString();
    Initiater->InstalledAppFolder = InstalledAppFolder;
    Initiater->InstalledExecutable = InstalledExecutable;
    // Once the new program is in place, nothing of the download is needed.
    Initiater->DownloadFolder = QFileInfo(archive).absolutePath();
    // Set before the signal, so handlers of ReadyToInstall already see the new stage.
    CurrentStage = UpdateStage::ReadyToInstall;
    emit ReadyToInstall();
}

void UpdateDownload::Zipper_Error() {
    if (CurrentStage != UpdateStage::Cancelled)
        ShowError({});
}

void UpdateDownload::ShowError(const QString& message) {
    const QString shown = message.trimmed().isEmpty() ? VeskLocale::kGenericErrorMessage() : message;
    CurrentStage = UpdateStage::ShowingError;
    emit ErrorShown(shown);
}

void UpdateDownload::Cancel() {
    // Set first so the guarded socket and zipper handlers ignore anything that still arrives while
    // the rest is torn down.
    CurrentStage = UpdateStage::Cancelled;
    SelectedUpdate.reset();
    // Disarmed before it is dropped: an armed installer must never be the one the program releases.
    if (Initiater) {
        Initiater->Cancel();
        Initiater.reset();
    }
    CancelUpdate();
    mSocket.Disconnect();
    // Only a running unpack is closed.
    if (mZipper.IsRunning())
        mZipper.Close();
    mTimeout.stop();
}

void UpdateDownload::DeleteItems() noexcept {
    // Called at close; on a cancel both lists are removed, otherwise only DeleteOnClose.
    QStringList items;
    if (CurrentStage == UpdateStage::Cancelled)
        items << DeleteOnCancel;
    items << DeleteOnClose;
    for (const QString& item : items) {
        // Each item is tried on its own, so one failed deletion is logged and does not keep the
        // rest, or the close, from going on.
        try {
            DeleteRecursive(item);
        } catch (const std::exception& e) {
            qCWarning(lcVesk).noquote() << "Could not delete" << item << "-" << e.what();
        }
    }
}

} // namespace Vesk
