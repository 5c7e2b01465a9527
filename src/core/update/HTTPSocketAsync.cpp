/*
 * Runs one request at a time through its own QNetworkAccessManager and answers only through
 * signals. mReply names the running reply, and the handlers compare their reply with it so that
 * signals of a replaced or dropped reply are ignored. Start opens the target file when one is
 * given, sends the request with the headers SetSecure prepared, follows up to 20 redirects that do
 * not drop from https to http, and arms mBound with MaxBytes and DeadlineMs. Body bytes go through
 * Take into mPage or the file; Finished or Fail ends the request, and Disconnect resets the
 * request state.
 */
#include "core/update/HTTPSocketAsync.h"

#include "core/base/Global.h"
#include "core/update/FetchedFile.h"
#include "core/update/VeskLog.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>
#include <utility>

namespace Vesk {

namespace {
// Redirects are followed, but never without end.
constexpr int kMaximumRedirects = 20;
} // namespace

// True when Module_Global::Utf8Text can read the bytes as UTF-8 text.
bool IsValidUtf8(const QByteArray& bytes) {
    return Module_Global::Utf8Text(bytes).has_value();
}

HTTPSocketAsync::HTTPSocketAsync(QObject* parent)
    : QObject(parent), mManager(new QNetworkAccessManager(this)) {
    connect(mManager, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                // Challenges for any other reply of the manager, such as a dropped one, get no
                // credentials.
                if (reply != mReply)
                    return;
                QString username;
                QString password;
                if (AuthenticationRequired &&
                    AuthenticationRequired(authenticator->realm(), username, password)) {
                    authenticator->setUser(username);
                    authenticator->setPassword(password);
                } else if (!Username.isEmpty()) {
                    authenticator->setUser(Username);
                    authenticator->setPassword(Password);
                }
            });
}

// Destruction aborts a running request without emitting anything.
HTTPSocketAsync::~HTTPSocketAsync() {
    Disconnect();
}

void HTTPSocketAsync::SetSecure(QString& url) {
    // Every Get starts with certificates checked, no credentials and only the two no-cache
    // headers; Send skips this and keeps what an earlier Get set.
    mValidateCertificates = true;
    Username.clear();
    Password.clear();
    mHeaders = {{"Cache-Control", "private, no-cache, max-age=0"}, {"Pragma", "no-cache"}};
    // Credentials of an earlier request must not answer this one's challenge.
    mManager->clearAccessCache();
    url = url.trimmed();
}

void HTTPSocketAsync::Get(const QString& url) {
    // The running request is dropped before SetSecure changes the credentials and headers.
    Disconnect();
    QString address = url;
    SetSecure(address);
    Start(QStringLiteral("GET"), address, {});
}

void HTTPSocketAsync::Get(const QString& url, const QString& filePath) {
    Disconnect();
    QString address = url;
    SetSecure(address);
    // The check comes after Disconnect: an empty path still drops the running request before the
    // throw.
    if (filePath.isEmpty())
        throw NilObjectException(QStringLiteral("No file to download into"));
    Start(QStringLiteral("GET"), address, filePath);
}

void HTTPSocketAsync::Send(const QString& method, const QString& url) {
    Start(method, url, {});
}

void HTTPSocketAsync::Send(const QString& method, const QString& url, const QString& filePath) {
    Start(method, url, filePath);
}

void HTTPSocketAsync::Disconnect() {
    if (mReply) {
        // Cleared and disconnected before the abort, so no handler of this socket treats the
        // aborted reply as the current one.
        QNetworkReply* reply = mReply;
        mReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Any open target file is released, and the page bytes and the bound's state are dropped.
    mFile.reset();
    mPage.clear();
    mBound.Release();
}

void HTTPSocketAsync::Start(const QString& method, const QString& url, const QString& filePath) {
    // One request at a time per socket: a request started without Get replaces the running one too,
    // since its answer could no longer be told apart.
    if (mReply)
        Disconnect();
    if (!filePath.isEmpty()) {
        mFile = std::make_unique<FetchedFile>(filePath);
        // A target that cannot be opened throws IOException before anything is sent, and no reply
        // is left running.
        if (!mFile->Open()) {
            const QString message = mFile->Error();
            mFile.reset();
            throw IOException(message);
        }
    }
    QNetworkRequest request{QUrl(url)};
    for (const auto& [name, value] : mHeaders)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaximumRedirects);
#if QT_CONFIG(ssl)
    // Peer verification is set only when SetSecure asked for it and the build has TLS support.
    if (mValidateCertificates) {
        QSslConfiguration ssl = request.sslConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(ssl);
    }
#endif
    QNetworkReply* reply = mManager->sendCustomRequest(request, method.toLatin1());
    mReply = reply;
    // The deadline calls Fail with the bound's message, which drops the reply and emits a time-out
    // Error.
    mBound.Start(reply, MaxBytes, DeadlineMs, [this] { Fail(kTimedOutError, mBound.DeadlineMessage()); });
    // Checked as soon as the headers arrive, so a body announced over the limit ends the request
    // before it is read.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { HeadersArrived(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { Take(reply); });
    // Progress is reported only for downloads into a file.
    if (mFile)
        connect(reply, &QNetworkReply::downloadProgress, this, &HTTPSocketAsync::ReceiveProgress);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
}

void HTTPSocketAsync::Fail(int errorNumber, const QString& message) {
    Disconnect();
    emit Error(std::make_shared<NetworkException>(message, errorNumber));
}

void HTTPSocketAsync::HeadersArrived(QNetworkReply* reply) {
    if (reply == mReply && mBound.AnnouncedTooLarge())
        Fail(kTooLargeError, mBound.TooLargeMessage());
}

// False for a stale reply or once the request has ended through Fail; true when the bytes were
// kept.
bool HTTPSocketAsync::Take(QNetworkReply* reply) {
    if (reply != mReply)
        return false;
    const QByteArray data = mBound.Take();
    if (mBound.TooLarge()) {
        Fail(kTooLargeError, mBound.TooLargeMessage());
        return false;
    }
    if (!mFile) {
        mPage += data;
        return true;
    }
    if (!mFile->Write(data)) {
        Fail(kWriteError, mFile->Error());
        return false;
    }
    return true;
}

void HTTPSocketAsync::Finished(QNetworkReply* reply) {
    // Freed first, so a stale reply is cleaned up too.
    reply->deleteLater();
    if (reply != mReply)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The last bytes are taken only when there is an answer; a Take that fails has already emitted
    // its Error.
    if (status.isValid() && !Take(reply))
        return;
    // Cleared before any signal, with the file and page moved into locals, so a slot that starts a
    // new request on this socket finds nothing of this one.
    mReply = nullptr;
    mBound.Release();
    const QString url = reply->request().url().toString();
    std::unique_ptr<FetchedFile> file = std::move(mFile);
    const QByteArray content = std::exchange(mPage, QByteArray());
    if (!status.isValid()) {
        // A cancelled reply ends without an Error.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            return;
        emit Error(
            std::make_shared<NetworkException>(reply->errorString(), static_cast<int>(reply->error())));
        return;
    }
    if (file) {
        // A failed closing flush turns the download into a write Error instead of FileReceived.
        if (!file->Finish()) {
            emit Error(std::make_shared<NetworkException>(file->Error(), kWriteError));
            return;
        }
        emit FileReceived(url, status.toInt(), file->Path());
        return;
    }
    // The page is logged as UTF-8 text before it is emitted.
    Log(QStringLiteral("Vesk.HTTPSocketAsync.PageReceived"), QString::fromUtf8(content));
    emit PageReceived(url, status.toInt(), content);
}

} // namespace Vesk
