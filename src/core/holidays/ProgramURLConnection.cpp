#include "core/holidays/ProgramURLConnection.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QVariant StatusOf(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
}

} // namespace

ProgramURLConnection::ProgramURLConnection(QObject* parent)
    : QObject(parent), mManager(new QNetworkAccessManager(this)) {}

ProgramURLConnection::~ProgramURLConnection() {
    Disconnect();
}

void ProgramURLConnection::SetRequestContent(const QByteArray& body, const QString& mimeType) {
    mBody = body;
    mMimeType = mimeType;
}

void ProgramURLConnection::Send(const QString& method, const QUrl& url, int timeoutSeconds) {
    Disconnect();
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutSeconds * 1000);
    if (!mMimeType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, mMimeType);
    QNetworkReply* reply = mManager->sendCustomRequest(request, method.toUpper().toLatin1(), mBody);
    mReply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant status = StatusOf(reply);
        if (status.isValid())
            emit PostHeadersReceived(reply->url().toString(), status.toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &ProgramURLConnection::PostReceivingProgressed);
    connect(reply, &QNetworkReply::uploadProgress, this, &ProgramURLConnection::PostSendingProgressed);
}

void ProgramURLConnection::Disconnect() {
    QNetworkReply* reply = mReply.data();
    mReply.clear();
    if (!reply)
        return;
    // Cut the wires first: abort() finishes the reply synchronously.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ProgramURLConnection::Finished(QNetworkReply* reply) {
    if (reply != mReply)
        return;
    mReply.clear();
    reply->deleteLater();
    // An HTTP status means the server answered, even with 4xx or 5xx; a connection that broke or timed out
    // after the headers still delivered no whole answer.
    const QVariant status = StatusOf(reply);
    const bool brokenConnection = reply->error() != QNetworkReply::NoError && reply->error() < 100;
    if (status.isValid() && !brokenConnection)
        emit PostContentReceived(reply->url().toString(), status.toLongLong(), reply->readAll());
    else
        emit PostError(static_cast<qint64>(reply->error()), reply->errorString());
}
