// Finds out whether a newer version is offered: fetches the signed update packet (blocking with Execute,
// asynchronously with ExecuteAsync), verifies it, keeps the entries that suit this platform, stage and
// version and are not skipped by the user, records the outcome in Result and hands the offers to the update
// window. Keeps the skipped versions in a small JSON file of its own, written when the checker goes.
#pragma once

#include "core/base/Exceptions.h"
#include "core/update/UpdateCheckerHook.h"
#include "core/update/UpdateInformation.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace Vesk {

class HTTPSocketAsync;
class NetworkException;

class UpdateChecker : public Checker {
    Q_OBJECT
public:
    enum ResultType : qint64 {
        NotYetChecked = -9999,
        UpdateWindowOpen = -100,
        Error = -1,
        NoUpdate = 0,
        IgnoredUpdate = 1,
        UpdateAvailable = 2,
        RequiredUpdate = 3,
        CheckInProgress = 4,
        PageNotFound = 404,
    };

    // Loads the skipped versions from the file of that name in that folder; a missing or damaged file
    // reads as empty. Throws NilObjectException for an empty folder.
    UpdateChecker(const QString& prefFolder, const QString& prefFileName);
    // Writes the skipped versions (never throws) and cancels a request in flight.
    ~UpdateChecker() override;

    bool Allow32bitTo64bitUpdates = true;
    quint32 AllowedInteraction = 0xFFFF;
    // Lowest stage offered: 0 development, 1 alpha, 2 beta, 3 final.
    qint64 AllowedStage = 0;
    // Must be true for ExecuteAsync; Execute then resolves redirects first.
    bool AllowRedirection = false;
    bool HonorIgnored = true;
    // Read by the update window: Cancel quits the program when the result is a required update.
    bool QuitOnCancelIfRequired = true;
    // Hexadecimal DER SubjectPublicKeyInfo that must verify the packet.
    QString ServerPublicRSAKey;
    QString UpdateURL;
    // Bounds of the asynchronous fetch: the packet is a few kilobytes, and a server that holds the request
    // open or sends without end must not keep the check running.
    qint64 MaxPacketBytes = 1024 * 1024;
    int DeadlineMs = 60000;
    // The last error of the asynchronous client; cleared by every check.
    std::shared_ptr<RuntimeException> LastError;

    // Blocking check. Throws VeskException without an update URL.
    void Execute();
    // Asynchronous check; the outcome arrives later in Result, ExecuteAsyncComplete and the update window.
    // Throws VeskException without an update URL or with AllowRedirection off.
    void ExecuteAsync();
    void ExecuteAsync(const CheckerSettings& settings) override;
    // Dry run over the given JSON list: no fetch, no signature; every suitable entry counts as newer.
    void TestUpdate(const QString& json);

    void IgnoreVersion(const QString& version);
    void ResetIgnored();
    QStringList IgnoredVersions() const { return mIgnoreVersionsPref; }

    bool DryRun() const { return mDryRun; }
    ResultType Result() const { return mResult; }
    bool UpdateWindowIsOpen() const;
    static bool OSIsSupported();
    // Checkers whose asynchronous request is in flight.
    static const std::vector<UpdateChecker*>& AsyncCheckers();
    QString PrefFilePath() const { return mPrefFile; }

private:
    bool Precheck();
    void FetchAndProcess();
    void FetchAsync();
    HTTPSocketAsync& GetAsyncHTTPSocket();
    void AsyncHTTP_PageReceived(const QString& url, int httpStatus, const QByteArray& content);
    void AsyncHTTP_Error(const std::shared_ptr<NetworkException>& error);
    bool HandleError(const QString& message);
    bool IsAllowed(qint64 flag) const;
    bool ProcessRaw(const QByteArray& page);
    bool ProcessUpdateData(const QString& json);
    void EndAsyncCheck();
    void LoadPrefs();
    void SavePrefs() noexcept;

    QString mPrefFile;
    QStringList mIgnoreVersionsPref;
    bool mDryRun = false;
    ResultType mResult = NotYetChecked;
    std::unique_ptr<HTTPSocketAsync> mAsyncHTTP;
};

} // namespace Vesk
