// An asynchronous HTTP connection that reports the outcome of one request under names of its own: an answer
// with a status (4xx and 5xx included) is content received, only a request that got no answer is an error.
// The time-out is a deadline for the whole request, and an answer larger than the content limit is cut off
// as soon as it passes the limit, so that no server can hold the request open or fill memory.
#pragma once

#include "core/base/ReplyBound.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class ProgramURLConnection : public QObject {
    Q_OBJECT
public:
    // The error number of a request that passed its deadline.
    static constexpr qint64 kTimedOutError = ReplyBound::kTimedOutError;

    explicit ProgramURLConnection(QObject* parent = nullptr);
    ~ProgramURLConnection() override;

    // The body and its MIME type for the next Send.
    void SetRequestContent(const QByteArray& body, const QString& mimeType);
    // The largest answer body that is kept (0 or less: any); a larger one ends the request as
    // PostContentTooLarge.
    qint64 MaxContentBytes = 4 * 1024 * 1024;
    // Starts the request; the method is sent in upper case. Certificates are always validated: a TLS error
    // ends the request as an error. The request ends as PostError once timeoutSeconds have passed since
    // the send, however the answer trickles in; 0 or less sets no deadline.
    void Send(const QString& method, const QUrl& url, int timeoutSeconds);
    // Abandons the request under way; nothing is raised for it afterwards.
    void Disconnect();
    bool IsBusy() const { return !mReply.isNull(); }

signals:
    void PostContentReceived(const QString& url, qint64 httpStatus, const QByteArray& content);
    // The server answered with a body larger than MaxContentBytes; what arrived has been dropped.
    void PostContentTooLarge(const QString& url, qint64 httpStatus);
    void PostError(qint64 errorCode, const QString& message);
    void PostHeadersReceived(const QString& url, qint64 httpStatus);
    void PostReceivingProgressed(qint64 bytesReceived, qint64 totalBytes);
    void PostSendingProgressed(qint64 bytesSent, qint64 totalBytes);

private:
    void HeadersArrived(QNetworkReply* reply);
    void BodyArrived(QNetworkReply* reply);
    void Finished(QNetworkReply* reply);
    void TooLarge(QNetworkReply* reply);

    QNetworkAccessManager* mManager;
    QPointer<QNetworkReply> mReply;
    QByteArray mBody;
    QString mMimeType;
    QByteArray mReceived;
    ReplyBound mBound;
};
