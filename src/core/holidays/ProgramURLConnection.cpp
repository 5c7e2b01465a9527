#include "core/holidays/ProgramURLConnection.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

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
    if (!mMimeType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, mMimeType);
    QNetworkReply* reply = mManager->sendCustomRequest(request, method.toUpper().toLatin1(), mBody);
    mReply = reply;
    mBound.Start(reply, MaxContentBytes, timeoutSeconds * 1000, [this] {
        const QString message = mBound.DeadlineMessage();
        Disconnect();
        emit PostError(kTimedOutError, message);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { HeadersArrived(reply); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { BodyArrived(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, &ProgramURLConnection::PostReceivingProgressed);
    connect(reply, &QNetworkReply::uploadProgress, this, &ProgramURLConnection::PostSendingProgressed);
}

void ProgramURLConnection::Disconnect() {
    mBound.Release();
    mReceived.clear();
    QNetworkReply* reply = mReply.data();
    mReply.clear();
    if (!reply)
        return;
    // Cut the wires first: abort() finishes the reply synchronously.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ProgramURLConnection::HeadersArrived(QNetworkReply* reply) {
    if (reply != mReply)
        return;
    const QVariant status = StatusOf(reply);
    if (!status.isValid())
        return;
    emit PostHeadersReceived(reply->url().toString(), status.toLongLong());
    // An announced size above the limit is refused before a byte of it is read.
    if (reply == mReply && mBound.AnnouncedTooLarge())
        TooLarge(reply);
}

void ProgramURLConnection::BodyArrived(QNetworkReply* reply) {
    if (reply != mReply)
        return;
    // Read as it arrives, so that the limit is tested on what came, not on what the server announced.
    mReceived += mBound.Take();
    if (mBound.TooLarge())
        TooLarge(reply);
}

void ProgramURLConnection::TooLarge(QNetworkReply* reply) {
    const QString url = reply->url().toString();
    const qint64 status = StatusOf(reply).toLongLong();
    Disconnect();
    emit PostContentTooLarge(url, status);
}

void ProgramURLConnection::Finished(QNetworkReply* reply) {
    if (reply != mReply)
        return;
    BodyArrived(reply);
    if (reply != mReply)
        return;
    mReply.clear();
    mBound.Release();
    reply->deleteLater();
    const QByteArray content = std::exchange(mReceived, QByteArray());
    // An HTTP status means the server answered, even with 4xx or 5xx; a connection that broke or timed out
    // after the headers still delivered no whole answer.
    const QVariant status = StatusOf(reply);
    const bool brokenConnection = reply->error() != QNetworkReply::NoError && reply->error() < 100;
    if (status.isValid() && !brokenConnection)
        emit PostContentReceived(reply->url().toString(), status.toLongLong(), content);
    else
        emit PostError(static_cast<qint64>(reply->error()), reply->errorString());
}
