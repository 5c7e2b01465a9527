// The update kit's blocking HTTP client. Each request picks TLS and the port from the address's scheme
// (ForceSecure: always TLS), asks caches not to answer from a copy, and takes "user:password@" out of the
// address to answer an authentication challenge. Redirects are not followed by the requests themselves;
// GetRedirectAddress walks them. The blocking forms hold the caller for up to the time-out (seconds).
#pragma once

#include "core/update/HTTPSocketAsync.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace Vesk {

class HTTPSSocket : public QObject {
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    explicit HTTPSSocket(QObject* parent = nullptr);
    ~HTTPSSocket() override;

    bool ForceSecure = false;
    // The largest body a request reads into memory; 0 sets no limit. Past it the request ends without an
    // answer, at once; one started without a time-out ends with Error.
    qint64 MaxBytes = 0;
    // Taken from the address by every request; emptied when it carries none.
    QString Username;
    QString Password;
    // Asked first when the server wants credentials: true when it filled them in.
    std::function<bool(const QString& realm, const Headers& headers, QString& username, QString& password)>
        AuthenticationRequired;

    // Started now, answered later through the signals.
    void Get(const QString& url);
    void Get(const QString& url, const QString& filePath);
    void GetHeaders(const QString& url);
    void SendRequest(const QString& method, const QString& url);
    void SendRequest(const QString& method, const QString& url, const QString& filePath);

    // Blocking: the body ("" without an answer), success of a download into the file, the headers (none
    // without an answer). A download whose file could not be written is no success: LastErrorMessage says
    // why, and what was written of it is removed.
    QString Get(const QString& url, int timeoutSeconds);
    bool Get(const QString& url, const QString& filePath, int timeoutSeconds);
    std::optional<Headers> GetHeaders(const QString& url, int timeoutSeconds);
    QString SendRequest(const QString& method, const QString& url, int timeoutSeconds);
    bool SendRequest(const QString& method, const QString& url, const QString& filePath, int timeoutSeconds);

    // The address reached by following Location headers, trimmed. At most maxRedirects hops; a limit
    // below 1 means 20.
    QString GetRedirectAddress(const QString& url, int timeoutSeconds, int maxRedirects);

    // Prepares the socket for a request to the address and rewrites it without its credentials.
    void SetSecure(QString& url);
    bool Secure() const { return mSecure; }
    int Port() const { return mPort; }
    // The HTTP status of the last answer; 0 when the last request got none.
    int HTTPStatusCode() const { return mStatus; }
    // The error of the last request that got no answer or could not write its file; empty otherwise.
    QString LastErrorMessage() const { return mErrorMessage; }

signals:
    void PageReceived(const QString& url, int httpStatus, const QByteArray& content);
    void HeadersReceived(const QString& url, int httpStatus, const Vesk::HTTPSSocket::Headers& headers);
    void FileReceived(const QString& url, int httpStatus, const QString& filePath);
    void Error(std::shared_ptr<Vesk::NetworkException> error);

private:
    struct Outcome;
    QNetworkReply* Start(const QString& method, const QString& url, bool headersOnly);
    Outcome Wait(QNetworkReply* reply, int timeoutSeconds, const QString& filePath);
    void StartAsync(const QString& method, const QString& url, const QString& filePath, bool headersOnly);

    QNetworkAccessManager* mManager;
    bool mSecure = false;
    int mPort = 80;
    int mStatus = 0;
    QString mErrorMessage;
};

} // namespace Vesk
