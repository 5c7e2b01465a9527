// The working half of the update window: fetches the chosen build into a temporary folder of its own with
// a stall time-out, accepts it only with status 200 and the entry's MD5 digest, unpacks it and prepares
// the pending installer for the unpacked program folder. The window shows what it reports. The download is
// written to its file as it arrives and stops at a failed write or past its size limit.
#pragma once

#include "core/platform/ZipShell.h"
#include "core/update/HTTPSocketAsync.h"
#include "core/update/UpdateInformation.h"
#include "core/update/UpdateInitiater.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace Vesk {

// Where the update window is in its flow; the one guard against events that arrive after a cancel.
enum class UpdateStage : qint64 {
    ChoosingUpdate = 0,
    Downloading = 1,
    ReadyToInstall = 2,
    ShowingError = 3,
    Cancelled = 4,
};

class UpdateDownload : public QObject {
    Q_OBJECT
public:
    explicit UpdateDownload(QObject* parent = nullptr);
    ~UpdateDownload() override;

    UpdateStage CurrentStage = UpdateStage::ChoosingUpdate;
    UpdateInformationPtr SelectedUpdate;
    BinaryInformationPtr SelectedBinary;
    // The file the download is written into, inside its own temporary folder.
    QString DownloadFile;
    // Deleted with their contents when the window closes cancelled, and at every close.
    QStringList DeleteOnCancel;
    QStringList DeleteOnClose;
    // Prepared once the new program folder is unpacked.
    std::shared_ptr<UpdateInitiater> Initiater;
    // The installed program folder and executable; empty means the running program's.
    QString InstalledAppFolder;
    QString InstalledExecutable;
    // Milliseconds without progress after which the download gives up.
    int TimeoutMs = 15000;
    // The largest download taken when the server announces no size, and the most it may announce.
    qint64 MaxDownloadBytes = 1000000000;

    // The progress as the window shows it: the bar's maximum and value in megabytes (1,000,000 bytes), and
    // its text, "3.0MB of 12.5MB" ("?" for a size the server did not announce).
    static int ProgressMaximum(qint64 totalBytes);
    static double ProgressValue(qint64 receivedBytes);
    static QString ProgressText(qint64 receivedBytes, qint64 totalBytes);
    // The name the download is saved under: the last piece of the entry's file name, never a path.
    static QString SafeFileName(const QString& fileName);
    // True when the installed program folder and the folder holding it may be written.
    bool MayReplaceApp() const;
    // The first item of the unpacked folder, by name, that does not begin with "." or "_"; empty if none.
    static QString NewAppIn(const QString& folder);

    // Starts fetching SelectedBinary; the stage must already be Downloading.
    void Start();
    // Stops the download, the unpacking and the time-out, and withdraws a prepared installer.
    void Cancel();
    // Shows the message (a blank one as the generic error) and ends in ShowingError.
    void ShowError(const QString& message);
    // The close's clean-up: the DeleteOnCancel items when cancelled, then the DeleteOnClose items.
    void DeleteItems() noexcept;

    bool TimeoutRunning() const { return mTimeout.isActive(); }
    HTTPSocketAsync& Socket() { return mSocket; }
    ZipShell& Zipper() { return mZipper; }

signals:
    // The bar's maximum (-1 once the response is complete) and value, in megabytes.
    void ProgressBarChanged(int maximum, double value);
    void ProgressTextChanged(const QString& text);
    void InstallMessage(const QString& message);
    void ErrorShown(const QString& message);
    void ReadyToInstall();

private:
    void Socket_ReceiveProgress(qint64 received, qint64 total);
    void Socket_FileReceived(const QString& url, int httpStatus, const QString& file);
    void Socket_Error(const std::shared_ptr<NetworkException>& error);
    void Timeout_Action();
    void Zipper_DecompressCompleted(const QString& archive, const QString& folder);
    void Zipper_Error();

    HTTPSocketAsync mSocket;
    ZipShell mZipper;
    QTimer mTimeout;
};

} // namespace Vesk
