// An asynchronous HTTP connection that reports the outcome of one request under names of its own: an answer
// with a status (4xx and 5xx included) is content received, only a request that got no answer is an error.
#pragma once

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
    explicit ProgramURLConnection(QObject* parent = nullptr);
    ~ProgramURLConnection() override;

    // The body and its MIME type for the next Send.
    void SetRequestContent(const QByteArray& body, const QString& mimeType);
    // Starts the request; the method is sent in upper case. Certificates are always validated: a TLS error
    // ends the request as an error.
    void Send(const QString& method, const QUrl& url, int timeoutSeconds);
    // Abandons the request under way; nothing is raised for it afterwards.
    void Disconnect();
    bool IsBusy() const { return !mReply.isNull(); }

signals:
    void PostContentReceived(const QString& url, qint64 httpStatus, const QByteArray& content);
    void PostError(qint64 errorCode, const QString& message);
    void PostHeadersReceived(const QString& url, qint64 httpStatus);
    void PostReceivingProgressed(qint64 bytesReceived, qint64 totalBytes);
    void PostSendingProgressed(qint64 bytesSent, qint64 totalBytes);

private:
    void Finished(QNetworkReply* reply);

    QNetworkAccessManager* mManager;
    QPointer<QNetworkReply> mReply;
    QByteArray mBody;
    QString mMimeType;
};
