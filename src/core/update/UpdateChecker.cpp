/*
 * Runs the update check, either blocking through HTTPSSocket or on the main thread through
 * HTTPSocketAsync. Both paths start with Precheck, fetch the packet page and pass it to
 * ProcessRaw, which verifies the packet and hands its JSON to ProcessUpdateData. A true result
 * from ProcessRaw means the user chose to try again, and the page is fetched anew. The
 * asynchronous path keeps the checker in a static in-flight list from FetchAsync until its answer
 * or error arrives, and emits ExecuteAsyncComplete unless a retry starts. The ignored versions
 * live in a JSON preferences file that the constructor reads and the destructor writes.
 */
#include "core/update/UpdateChecker.h"

#include "core/base/Dialogs.h"
#include "core/base/Json.h"
#include "core/update/HTTPSSocket.h"
#include "core/update/HTTPSocketAsync.h"
#include "core/update/UpdatePacket.h"
#include "core/update/UpdateWindowHook.h"
#include "core/update/VeskException.h"
#include "core/update/VeskLocale.h"
#include "core/update/VeskLog.h"
#include "core/update/VeskVersion.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <algorithm>

namespace Vesk {

namespace {

// Seconds allowed for each blocking request and for the redirect lookup, and the most redirects
// that lookup follows.
constexpr int kTimeoutSeconds = 5;
constexpr int kMaxRedirects = 5;
// Key of the ignored-version list in the preferences file.
const QString kIgnoreVersionsPref = QStringLiteral("IgnoreVersionsPref");

// Function-local static created on first use. It holds raw pointers, so each checker removes
// itself in its destructor and when its answer arrives.
std::vector<UpdateChecker*>& InFlight() {
    static std::vector<UpdateChecker*> checkers;
    return checkers;
}

void RemoveFromInFlight(UpdateChecker* checker) {
    std::erase(InFlight(), checker);
}

// A RuntimeException's own message is preferred; any other exception gives its what() text, read
// as UTF-8.
QString MessageOf(const std::exception& error) {
    if (const auto* runtime = dynamic_cast<const RuntimeException*>(&error))
        return runtime->Message();
    return QString::fromUtf8(error.what());
}

} // namespace

// Registers a factory that builds an UpdateChecker for the given preferences folder and file name.
void InstallUpdateCheckerFactory() {
    SetCheckerFactory([](const QString& prefFolder, const QString& prefFileName) -> std::unique_ptr<Checker> {
        return std::make_unique<UpdateChecker>(prefFolder, prefFileName);
    });
}

// An empty folder throws NilObjectException. Otherwise the file name is joined to the folder with
// QDir, and the ignored versions are read at once.
UpdateChecker::UpdateChecker(const QString& prefFolder, const QString& prefFileName) {
    if (prefFolder.isEmpty())
        throw NilObjectException(QStringLiteral("The update checker needs a preferences folder"));
    mPrefFile = QDir(prefFolder).filePath(prefFileName);
    LoadPrefs();
}

// Prefs are saved first. The client's request is then cancelled and its signals disconnected, so
// no answer reaches this checker once it is gone.
UpdateChecker::~UpdateChecker() {
    SavePrefs();
    RemoveFromInFlight(this);
    if (mAsyncHTTP) {
        mAsyncHTTP->Disconnect();
        mAsyncHTTP->disconnect(this);
        // The client may be the one whose answer is being handled right now.
        mAsyncHTTP.release()->deleteLater();
    }
}

const std::vector<UpdateChecker*>& UpdateChecker::AsyncCheckers() {
    return InFlight();
}

bool UpdateChecker::OSIsSupported() {
    Log(QStringLiteral("Vesk.UpdateChecker.OSIsSupported"), QStringLiteral("method started"));
    Log(QStringLiteral("Vesk.UpdateChecker.OSIsSupported"), QStringLiteral("Shell error code: 0"));
    qCDebug(lcVesk).noquote() << "Shell error message: ";
    return true;
}

// Empty versions and versions already listed, compared without regard to case, are skipped, so
// IgnoreVersion never adds a duplicate.
void UpdateChecker::IgnoreVersion(const QString& version) {
    if (version.isEmpty() || mIgnoreVersionsPref.contains(version, Qt::CaseInsensitive))
        return;
    mIgnoreVersionsPref << version;
}

void UpdateChecker::ResetIgnored() {
    mIgnoreVersionsPref.clear();
}

// A hook left unset counts as a closed window.
bool UpdateChecker::UpdateWindowIsOpen() const {
    const UpdateWindowHooks& hooks = CurrentUpdateWindowHooks();
    return hooks.IsOpen && hooks.IsOpen();
}

// A zero flag asks whether no interaction at all is allowed; otherwise every bit of the flag must
// be set. With AllowedInteraction 5 (bits 1 and 4), flag 4 passes but flag 6 fails.
bool UpdateChecker::IsAllowed(qint64 flag) const {
    if (flag == 0)
        return AllowedInteraction == 0;
    return (static_cast<qint64>(AllowedInteraction) & flag) == flag;
}

// An open update window ends the check as UpdateWindowOpen without touching LastError. Otherwise
// LastError and the dry-run mark are cleared, and a blank UpdateURL throws.
bool UpdateChecker::Precheck() {
    Log(QStringLiteral("Vesk.UpdateChecker.Precheck"), QStringLiteral("method started"));
    if (UpdateWindowIsOpen()) {
        Log(QStringLiteral("Vesk.UpdateChecker.Precheck"), QStringLiteral("update window is open"));
        mResult = UpdateWindowOpen;
        return false;
    }
    LastError.reset();
    mDryRun = false;
    if (UpdateURL.trimmed().isEmpty())
        throw VeskException(VeskException::kErrorMissingUpdateURL(),
                            QStringLiteral("Vesk.UpdateChecker.Precheck"));
    return true;
}

void UpdateChecker::Execute() {
    if (Precheck())
        FetchAndProcess();
}

// The redirect lookup runs once, before the loop, so every retry fetches the address it resolved.
// Each attempt uses a new socket bounded by MaxPacketBytes.
void UpdateChecker::FetchAndProcess() {
    QString address = UpdateURL;
    if (AllowRedirection)
        address = HTTPSSocket().GetRedirectAddress(address, kTimeoutSeconds, kMaxRedirects);
    while (true) {
        HTTPSSocket socket;
        socket.MaxBytes = MaxPacketBytes;
        const QString page = socket.Get(address, kTimeoutSeconds);
        if (socket.HTTPStatusCode() == 404) {
            mResult = PageNotFound;
            return;
        }
        // ProcessRaw returns true only when the user asked to try again, in which case the loop
        // fetches the page anew; otherwise the check is over.
        if (!ProcessRaw(page.toUtf8()))
            return;
    }
}

// Copies the settings into the public fields, then runs the same path as the call without
// arguments.
void UpdateChecker::ExecuteAsync(const CheckerSettings& settings) {
    HonorIgnored = settings.HonorIgnored;
    Allow32bitTo64bitUpdates = settings.Allow32bitTo64bitUpdates;
    UpdateURL = settings.UpdateURL;
    AllowRedirection = settings.AllowRedirection;
    ServerPublicRSAKey = settings.ServerPublicRSAKey;
    AllowedInteraction = settings.AllowedInteraction;
    AllowedStage = settings.AllowedStage;
    ExecuteAsync();
}

void UpdateChecker::ExecuteAsync() {
    Log(QStringLiteral("Vesk.UpdateChecker.ExecuteAsync"), QStringLiteral("method started"));
    if (!Precheck()) {
        Log(QStringLiteral("Vesk.UpdateChecker.ExecuteAsync"), QStringLiteral("Failed PreCheck"));
        return;
    }
    FetchAsync();
}

void UpdateChecker::FetchAsync() {
    Log(QStringLiteral("Vesk.UpdateChecker.FetchAsync"), QStringLiteral("method started"));
    // Throws unless AllowRedirection is set. Unlike FetchAndProcess, this path requests UpdateURL
    // directly.
    if (!AllowRedirection)
        throw VeskException(
            QStringLiteral("AllowRedirection must be set to True when using asynchrous operations"),
            QStringLiteral("Vesk.UpdateChecker.FetchAsync"));
    HTTPSocketAsync& socket = GetAsyncHTTPSocket();
    socket.MaxBytes = MaxPacketBytes;
    socket.DeadlineMs = DeadlineMs;
    // Get cancels any request still running on this socket, so a retry replaces the earlier
    // request.
    socket.Get(UpdateURL);
    Log(QStringLiteral("Vesk.UpdateChecker.FetchAsync"),
        QStringLiteral("Vesk.HTTPSocketAsync.Get sent to ") + UpdateURL);
    mResult = CheckInProgress;
    // The checker is added only once, however many retries pass through here.
    if (std::find(InFlight().begin(), InFlight().end(), this) == InFlight().end())
        InFlight().push_back(this);
}

// The client is created on first use and connected once; only PageReceived and Error are
// connected.
HTTPSocketAsync& UpdateChecker::GetAsyncHTTPSocket() {
    if (!mAsyncHTTP) {
        mAsyncHTTP = std::make_unique<HTTPSocketAsync>();
        connect(mAsyncHTTP.get(), &HTTPSocketAsync::PageReceived, this,
                &UpdateChecker::AsyncHTTP_PageReceived);
        connect(mAsyncHTTP.get(), &HTTPSocketAsync::Error, this, &UpdateChecker::AsyncHTTP_Error);
    }
    return *mAsyncHTTP;
}

void UpdateChecker::EndAsyncCheck() {
    emit ExecuteAsyncComplete();
}

void UpdateChecker::AsyncHTTP_PageReceived(const QString& url, int httpStatus, const QByteArray& content) {
    // Removed first, so the list holds only checkers still waiting, even if processing throws or a
    // retry adds this one again.
    RemoveFromInFlight(this);
    Log(QStringLiteral("Vesk.UpdateChecker.AsyncHTTP_PageReceived"),
        url + QStringLiteral(" HTTP Status ") + QString::number(httpStatus));
    // ProcessRaw can show a dialog or call the update-window hook, and the checker may be
    // destroyed meanwhile. In that case self becomes null and nothing further touches the checker.
    QPointer<UpdateChecker> self(this);
    try {
        // A 404 ends as PageNotFound; any other status, error statuses included, goes on to packet
        // verification.
        if (httpStatus == 404) {
            mResult = PageNotFound;
        } else if (ProcessRaw(content)) {
            if (self)
                FetchAsync();
            return;
        }
    } catch (const std::exception& error) {
        // Nothing may leave an event of the network client; the check ends as failed.
        Log(QStringLiteral("Vesk.UpdateChecker.AsyncHTTP_PageReceived"), MessageOf(error));
        if (self)
            mResult = Error;
    }
    if (self)
        EndAsyncCheck();
}

void UpdateChecker::AsyncHTTP_Error(const std::shared_ptr<NetworkException>& error) {
    RemoveFromInFlight(this);
    const QString message = error->Message();
    // An empty message is replaced by one naming the exception type, for example "An exception of
    // type Vesk.NetworkException has occurred".
    if (message.isEmpty())
        error->SetMessage(QStringLiteral("An exception of type ") + error->TypeName() +
                          QStringLiteral(" has occurred"));
    LastError = error;
    QPointer<UpdateChecker> self(this);
    try {
        // A true result means the user chose to try again, so a new request starts.
        if (HandleError(message)) {
            if (self)
                FetchAsync();
            return;
        }
    } catch (const std::exception& failure) {
        Log(QStringLiteral("Vesk.UpdateChecker.AsyncHTTP_Error"), MessageOf(failure));
        if (self)
            mResult = Error;
    }
    if (self)
        EndAsyncCheck();
}

// Without permission for an error dialog, nothing is shown and there is no retry. A retry happens
// only when the user presses the action button; every other outcome sets the result to Error.
bool UpdateChecker::HandleError(const QString& message) {
    bool tryAgain = false;
    if (IsAllowed(kAllowErrorDialog)) {
        Dialogs::AlertRequest alert;
        alert.message = VeskLocale::kErrorOccurredMessage();
        alert.explanation = message;
        alert.actionCaption = VeskLocale::kTryAgainButton();
        alert.cancelCaption = VeskLocale::kLaterButton();
        tryAgain = Dialogs::Instance().Alert(alert) == Dialogs::Action;
    }
    if (!tryAgain)
        mResult = Error;
    return tryAgain;
}

// Each failed packet outcome becomes an error dialog whose answer is the return value. A verified
// packet returns true only when ProcessUpdateData asks for a retry.
bool UpdateChecker::ProcessRaw(const QByteArray& page) {
    const PacketCheck check = CheckPacket(page, ServerPublicRSAKey);
    switch (check.outcome) {
    case PacketCheck::Outcome::Empty:
        return HandleError(VeskLocale::kErrorNoUpdateData());
    case PacketCheck::Outcome::IncorrectMarker:
        return HandleError(VeskLocale::kErrorIncorrectPacketMarker());
    case PacketCheck::Outcome::IncorrectSignature:
        Log(QStringLiteral("Vesk.UpdateChecker.ProcessRaw"), QStringLiteral(" isValid = False"));
        return HandleError(VeskLocale::kErrorIncorrectPacketSignature());
    case PacketCheck::Outcome::Verified:
        break;
    }
    Log(QStringLiteral("Vesk.UpdateChecker.ProcessRaw"), QStringLiteral(" isValid = True"));
    return !ProcessUpdateData(check.json);
}

// Returns false only when bad data led the user to choose try again; otherwise returns true with
// mResult set.
bool UpdateChecker::ProcessUpdateData(const QString& json) {
    Log(QStringLiteral("Vesk.UpdateChecker.ProcessUpdateData"),
        QStringLiteral("ProcessUpdateData has started"));
    // NoUpdate stands unless an offer or an ignored version changes it.
    mResult = NoUpdate;
    try {
        const Variant parsed = Json::Parse(json);
        std::vector<Variant> elements;
        if (parsed.IsArray()) {
            elements.assign(parsed.ArrayValue().begin(), parsed.ArrayValue().end());
        } else if (parsed.IsDictionary()) {
            // An object is read like a list of its members, so only an empty one passes.
            if (parsed.DictionaryValue().Count() > 0)
                throw TypeMismatchException(QStringLiteral("An update entry is not a JSON object"));
        } else {
            throw TypeMismatchException(QStringLiteral("The update data is not a JSON list"));
        }
        // A dry run compares against -1, so every entry whose version converts to more than -1
        // counts as newer than the running program.
        const double running = mDryRun ? -1 : VersionToDouble(AppVersionString());
        std::vector<UpdateInformationPtr> offers;
        bool required = false;
        for (const Variant& element : elements) {
            if (!element.IsDictionary())
                throw TypeMismatchException(QStringLiteral("An update entry is not a JSON object"));
            const Dictionary data = element.DictionaryValue();
            // A missing or empty security token aborts the whole list, not just this entry.
            if (data.Lookup(QStringLiteral("Security Token"), QString()).StringValue().isEmpty())
                throw VeskException(VeskLocale::kMissingReason() + QStringLiteral(" security token"),
                                    QStringLiteral("Vesk.UpdateChecker.ProcessUpdateData"));
            auto entry = std::make_shared<UpdateInformation>(data);
            // Entries for another bitness, with a stage below AllowedStage, or with a version not
            // above the running one are dropped without notice.
            if (!entry->PlatformBinarySameBitness() || entry->StageCode() < AllowedStage ||
                entry->VersionAsDouble() <= running)
                continue;
            // An entry is required when its minimum version is above the running one, and a
            // required entry bypasses the ignore list.
            const bool isRequired = !entry->MinimumRequiredVersion.isEmpty() &&
                                    VersionToDouble(entry->MinimumRequiredVersion) > running;
            if (!isRequired && HonorIgnored &&
                mIgnoreVersionsPref.contains(entry->Version, Qt::CaseInsensitive)) {
                // IgnoredUpdate is only provisional: a later offer in the list replaces it with
                // UpdateAvailable or RequiredUpdate.
                mResult = IgnoredUpdate;
                continue;
            }
            required = required || isRequired;
            offers.push_back(entry);
            Log(QStringLiteral("Vesk.UpdateChecker.ProcessUpdateData"),
                QStringLiteral("determined that update is available"));
        }
        if (offers.empty())
            return true;
        // A single required offer makes the whole result RequiredUpdate.
        mResult = required ? RequiredUpdate : UpdateAvailable;
        const UpdateWindowHooks& hooks = CurrentUpdateWindowHooks();
        // The chooser sees every offer kept, but only when the update window is allowed and its
        // hook is set.
        if (IsAllowed(kAllowUpdateWindow) && hooks.ChooseUpdate)
            hooks.ChooseUpdate(*this, offers);
        return true;
    } catch (const EndException&) {
        throw;
    } catch (const ThreadEndException&) {
        throw;
    } catch (const std::exception& error) {
        const QString reason = MessageOf(error);
        qCDebug(lcVesk).noquote() << reason;
        QString message = VeskLocale::kErrorBadUpdateData();
        if (!reason.isEmpty())
            message += QStringLiteral(" - ") + reason;
        // The result is inverted: try again yields false, which makes ProcessRaw return true and
        // fetch again, or makes TestUpdate repeat.
        return !HandleError(message);
    }
}

// Runs the given JSON in dry-run mode, as if it came from a verified packet. The loop repeats
// while the user chooses try again after bad data.
void UpdateChecker::TestUpdate(const QString& json) {
    if (UpdateWindowIsOpen()) {
        mResult = UpdateWindowOpen;
        return;
    }
    mDryRun = true;
    while (!ProcessUpdateData(json)) {
    }
}

// A missing file, like a missing key below, leaves the list as it was.
void UpdateChecker::LoadPrefs() {
    QFile file(mPrefFile);
    if (!file.exists())
        return;
    // A damaged file must not stop the program: it reads as empty and is written anew later.
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw IOException(file.errorString());
        const Variant parsed = Json::Parse(file.readAll());
        if (!parsed.IsDictionary())
            throw JSONException(QStringLiteral("not a JSON object"));
        const Variant* versions = parsed.DictionaryValue().Find(kIgnoreVersionsPref);
        if (!versions)
            return;
        if (!versions->IsArray())
            throw JSONException(kIgnoreVersionsPref + QStringLiteral(" is not a list"));
        QStringList list;
        // Each element is taken through StringValue and the list is kept as given, duplicates
        // included.
        for (const Variant& version : versions->ArrayValue())
            list << version.StringValue();
        mIgnoreVersionsPref = list;
    } catch (const RuntimeException& error) {
        Log(QStringLiteral("Vesk.UpdateChecker.LoadPrefs"),
            mPrefFile + QStringLiteral(" is unreadable: ") + error.Message());
    }
}

// QSaveFile writes to a temporary file and replaces the preferences only on commit. After a failed
// write or flush, cancelWriting leaves the old file in place.
void UpdateChecker::SavePrefs() noexcept {
    try {
        VariantArray versions;
        for (const QString& version : mIgnoreVersionsPref)
            versions.Append(version);
        Dictionary prefs;
        prefs.Set(kIgnoreVersionsPref, versions);
        QSaveFile file(mPrefFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(Json::GenerateExpanded(prefs).toUtf8());
            if (file.flush() && file.error() == QFileDevice::NoError && file.commit())
                return;
            file.cancelWriting();
        }
        Log(QStringLiteral("Vesk.UpdateChecker.SavePrefs"),
            mPrefFile + QStringLiteral(" could not be written"));
    } catch (...) {
        // Runs in the destructor: nothing may escape.
        qCWarning(lcVesk).noquote() << "The update preferences could not be written";
    }
}

} // namespace Vesk
