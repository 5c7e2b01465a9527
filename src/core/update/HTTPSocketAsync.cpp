#include "core/update/HTTPSocketAsync.h"

#include "core/update/VeskLog.h"

#include <QAuthenticator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringDecoder>
#include <QUrl>

namespace Vesk {

namespace {
// Redirects are followed, but never without end.
constexpr int kMaximumRedirects = 20;
} // namespace

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

HTTPSocketAsync::HTTPSocketAsync(QObject* parent)
    : QObject(parent), mManager(new QNetworkAccessManager(this)) {
    connect(mManager, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* authenticator) {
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

HTTPSocketAsync::~HTTPSocketAsync() {
    Disconnect();
}

void HTTPSocketAsync::SetSecure(QString& url) {
    mValidateCertificates = true;
    Username.clear();
    Password.clear();
    mHeaders = {{"Cache-Control", "private, no-cache, max-age=0"}, {"Pragma", "no-cache"}};
    // Credentials of an earlier request must not answer this one's challenge.
    mManager->clearAccessCache();
    url = url.trimmed();
}

void HTTPSocketAsync::Get(const QString& url) {
    Disconnect();
    QString address = url;
    SetSecure(address);
    Start(QStringLiteral("GET"), address, {});
}

void HTTPSocketAsync::Get(const QString& url, const QString& filePath) {
    Disconnect();
    QString address = url;
    SetSecure(address);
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
        QNetworkReply* reply = mReply;
        mReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    mFile.reset();
}

void HTTPSocketAsync::Start(const QString& method, const QString& url, const QString& filePath) {
    // One request at a time per socket: a request started without Get replaces the running one too,
    // since its answer could no longer be told apart.
    if (mReply)
        Disconnect();
    if (!filePath.isEmpty()) {
        mFile = std::make_unique<QFile>(filePath);
        if (!mFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QString message = mFile->errorString();
            mFile.reset();
            throw IOException(QStringLiteral("Could not write ") + filePath + QStringLiteral(": ") + message);
        }
    }
    QNetworkRequest request{QUrl(url)};
    for (const auto& [name, value] : mHeaders)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaximumRedirects);
#if QT_CONFIG(ssl)
    if (mValidateCertificates) {
        QSslConfiguration ssl = request.sslConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(ssl);
    }
#endif
    QNetworkReply* reply = mManager->sendCustomRequest(request, method.toLatin1());
    mReply = reply;
    if (mFile) {
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
            if (reply == mReply && mFile)
                mFile->write(reply->readAll());
        });
        connect(reply, &QNetworkReply::downloadProgress, this, &HTTPSocketAsync::ReceiveProgress);
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
}

void HTTPSocketAsync::Finished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != mReply)
        return;
    mReply = nullptr;
    const QString url = reply->request().url().toString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::unique_ptr<QFile> file = std::move(mFile);
    if (file) {
        file->write(reply->readAll());
        file->close();
    }
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::OperationCanceledError)
            return;
        emit Error(
            std::make_shared<NetworkException>(reply->errorString(), static_cast<int>(reply->error())));
        return;
    }
    if (file) {
        emit FileReceived(url, status.toInt(), file->fileName());
        return;
    }
    const QByteArray content = reply->readAll();
    Log(QStringLiteral("Vesk.HTTPSocketAsync.PageReceived"), QString::fromUtf8(content));
    emit PageReceived(url, status.toInt(), content);
}

} // namespace Vesk
