// The update kit's HTTP client for requests that answer later, on the main thread. Every Get cancels the
// request still running on the socket, validates certificates and asks caches not to answer from a copy.
// An answer with an HTTP status, whatever the status, arrives as a page or file; only a failure without
// one (connection, time-out, certificate) is an Error; cancelling raises nothing. A holder may bound a
// request in size and time: past either bound, or when a write into the file fails, reading stops at once
// and the request ends as an Error; a file that could not be written is removed.
#pragma once

#include "core/base/Exceptions.h"
#include "core/base/ReplyBound.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;
#include <QNetworkReply>

namespace Vesk {

class FetchedFile;

// A request that ended without an answer.
class NetworkException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
    using RuntimeException::SetMessage;
    QString TypeName() const override { return QStringLiteral("Vesk.NetworkException"); }
};

class HTTPSocketAsync : public QObject {
    Q_OBJECT
public:
    // Error numbers of the bounds.
    static constexpr int kTimedOutError = ReplyBound::kTimedOutError;
    static constexpr int kTooLargeError = 299;
    static constexpr int kWriteError = 7;

    explicit HTTPSocketAsync(QObject* parent = nullptr);
    ~HTTPSocketAsync() override;

    // Fetches into memory: PageReceived or Error.
    void Get(const QString& url);
    // Fetches into the file (created or replaced): FileReceived or Error, with ReceiveProgress on the way.
    // Throws NilObjectException for an empty path and IOException for a file that cannot be created (the
    // running request is already cancelled).
    void Get(const QString& url, const QString& filePath);
    // As they are, without cancelling a running request and without the no-cache preparation.
    void Send(const QString& method, const QString& url);
    void Send(const QString& method, const QString& url, const QString& filePath);
    // Cancels the request in progress; no event follows for it.
    void Disconnect();
    bool IsBusy() const { return mReply != nullptr; }

    // The largest answer body read, into memory or into the file; 0 sets no limit. An announced length
    // above it is refused before the body is read.
    qint64 MaxBytes = 0;
    // Milliseconds from the send to the end of the answer; 0 sets no deadline.
    int DeadlineMs = 0;

    // Answer an authentication challenge; emptied by every Get.
    QString Username;
    QString Password;
    // Asked first when the server wants credentials: true when it filled them in.
    std::function<bool(const QString& realm, QString& username, QString& password)> AuthenticationRequired;

signals:
    void PageReceived(const QString& url, int httpStatus, const QByteArray& content);
    void FileReceived(const QString& url, int httpStatus, const QString& filePath);
    void Error(std::shared_ptr<Vesk::NetworkException> error);
    void ReceiveProgress(qint64 bytesReceived, qint64 totalBytes);

private:
    void SetSecure(QString& url);
    void Start(const QString& method, const QString& url, const QString& filePath);
    void Finished(QNetworkReply* reply);
    void HeadersArrived(QNetworkReply* reply);
    // Takes what has arrived; false when the request has ended as an Error.
    bool Take(QNetworkReply* reply);
    void Fail(int errorNumber, const QString& message);

    QNetworkAccessManager* mManager;
    QPointer<QNetworkReply> mReply;
    std::unique_ptr<FetchedFile> mFile;
    QByteArray mPage;
    ReplyBound mBound;
    bool mValidateCertificates = true;
    QList<std::pair<QByteArray, QByteArray>> mHeaders;
};

// True when the bytes are valid UTF-8.
bool IsValidUtf8(const QByteArray& bytes);

} // namespace Vesk
