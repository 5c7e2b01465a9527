/*
 * Runs each request through a QNetworkAccessManager owned by the socket, either blocking in a
 * local event loop (Wait) or answered later through signals (StartAsync). Start builds every
 * request: SetSecure fixes TLS, port and credentials, the scheme is raised to https when TLS is
 * forced, caches are told not to answer, and redirects are left to the caller. Both paths read the
 * body as it arrives through a ReplyBound, into memory or into a FetchedFile, and keep the last
 * status and error in mStatus and mErrorMessage, which each Start resets.
 */
#include "core/update/HTTPSSocket.h"

#include "core/base/ReplyBound.h"
#include "core/update/FetchedFile.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace Vesk {

namespace {
// The hop count GetRedirectAddress uses when the caller's limit is below 1.
constexpr int kUnlimitedRedirects = 20;
} // namespace

// What Wait learned: answered is true only when the reply carries an HTTP status, and fileWritten
// only when every write succeeded and the file closed without error.
struct HTTPSSocket::Outcome {
    bool answered = false;
    int status = 0;
    QByteArray body;
    Headers headers;
    bool fileWritten = false;
};

HTTPSSocket::HTTPSSocket(QObject* parent) : QObject(parent), mManager(new QNetworkAccessManager(this)) {
    // The callback is asked first; the credentials taken from the last address answer only when it
    // is unset or declines, and with neither the challenge goes unanswered.
    connect(
        mManager, &QNetworkAccessManager::authenticationRequired, this,
        [this](QNetworkReply* reply, QAuthenticator* authenticator) {
            QString username;
            QString password;
            if (AuthenticationRequired &&
                AuthenticationRequired(authenticator->realm(), reply->rawHeaderPairs(), username, password)) {
                authenticator->setUser(username);
                authenticator->setPassword(password);
            } else if (!Username.isEmpty()) {
                authenticator->setUser(Username);
                authenticator->setPassword(Password);
            }
        });
}

HTTPSSocket::~HTTPSSocket() = default;

void HTTPSSocket::SetSecure(QString& url) {
    mSecure =
        ForceSecure || url.trimmed().left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0;
    mPort = mSecure ? 443 : 80;
    static const QRegularExpression credentials(
        QStringLiteral(R"(^(https?://)([^:/\x20@]+):([^:/\x20@]*)@(.*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = credentials.match(url);
    // An address without credentials clears the previous request's ones so they are not sent
    // again.
    if (!match.hasMatch()) {
        Username.clear();
        Password.clear();
        return;
    }
    Username = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
    Password = QUrl::fromPercentEncoding(match.captured(3).toUtf8());
    url = match.captured(1) + match.captured(4);
}

QNetworkReply* HTTPSSocket::Start(const QString& method, const QString& url, bool headersOnly) {
    QString address = url;
    SetSecure(address);
    QUrl target(address.trimmed());
    // With ForceSecure an http address is rewritten to https so the scheme agrees with mSecure.
    if (mSecure && target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        target.setScheme(QStringLiteral("https"));
    // A port written in the address wins; otherwise the 443 or 80 from SetSecure is set, and only
    // when the address has a scheme.
    if (target.port() < 0 && !target.scheme().isEmpty())
        target.setPort(mPort);
    QNetworkRequest request(target);
    request.setRawHeader("Cache-Control", "private, no-cache, max-age=0");
    request.setRawHeader("Pragma", "no-cache");
    // A 3xx answer comes back as it is, with its Location header for GetRedirectAddress to read.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    mStatus = 0;
    mErrorMessage.clear();
    // Credentials of an earlier request must not answer this one's challenge.
    mManager->clearAccessCache();
    // A headers-only request is sent as HEAD whatever method is passed.
    return mManager->sendCustomRequest(request, headersOnly ? QByteArray("HEAD") : method.toLatin1());
}

HTTPSSocket::Outcome HTTPSSocket::Wait(QNetworkReply* reply, int timeoutSeconds, const QString& filePath) {
    // A file that cannot be opened ends the request before any wait: the reply is aborted, the
    // status stays 0 from Start and the Outcome is empty.
    std::unique_ptr<FetchedFile> file;
    if (!filePath.isEmpty()) {
        file = std::make_unique<FetchedFile>(filePath);
        if (!file->Open()) {
            reply->abort();
            reply->deleteLater();
            mErrorMessage = file->Error();
            return {};
        }
    }
    QEventLoop loop;
    QByteArray body;
    bool tooLarge = false;
    bool writeFailed = false;
    // A time-out of 0 or less waits for the answer however long it takes. The limit holds a body read into
    // memory, not one written into a file.
    ReplyBound bound;
    bound.Start(reply, file ? 0 : MaxBytes, timeoutSeconds * 1000, [&loop] { loop.quit(); });
    // Moves what the bound holds into the file or into memory; once the limit is passed or a write
    // fails, nothing more is kept and the loop ends early.
    const auto take = [&] {
        const QByteArray data = bound.Take();
        tooLarge = bound.TooLarge();
        if (file && !tooLarge)
            writeFailed = !file->Write(data);
        else if (!tooLarge)
            body += data;
        if (tooLarge || writeFailed)
            loop.quit();
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished needs no loop; otherwise the loop runs until finished, the bound's
    // deadline, the limit or a failed write, ignoring user input meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The last bytes can come with finished and no readyRead after it, so they are taken once more
    // here.
    if (!tooLarge && !writeFailed && reply->isFinished())
        take();
    // Later signals of this reply must not reach take, whose captured locals end with this call.
    reply->disconnect(this);
    Outcome outcome;
    // The limit, or a time-out that left the reply unfinished, gives no answer: answered stays
    // false and the status 0. A failed write is not taken for a time-out even while the reply
    // still runs.
    if (tooLarge || (!writeFailed && !reply->isFinished())) {
        mErrorMessage = tooLarge ? bound.TooLargeMessage() : QStringLiteral("The request timed out");
    } else {
        // A failed write ends a request that was answered: its status stays readable.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        outcome.answered = status.isValid();
        outcome.status = status.toInt();
        outcome.headers = reply->rawHeaderPairs();
        outcome.body = body;
        // No status means the request failed before any answer, and the reply's error text is
        // kept.
        if (!outcome.answered) {
            mErrorMessage = reply->errorString();
        } else if (file) {
            // After a failed write FetchedFile has already removed what it wrote; Finish is not
            // tried then.
            outcome.fileWritten = !writeFailed && file->Finish();
            if (!outcome.fileWritten)
                mErrorMessage = file->Error();
        }
    }
    // The time-out, the limit and a failed write leave the reply running, so it is aborted before
    // being freed.
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    mStatus = outcome.status;
    return outcome;
}

QString HTTPSSocket::Get(const QString& url, int timeoutSeconds) {
    return SendRequest(QStringLiteral("GET"), url, timeoutSeconds);
}

bool HTTPSSocket::Get(const QString& url, const QString& filePath, int timeoutSeconds) {
    return SendRequest(QStringLiteral("GET"), url, filePath, timeoutSeconds);
}

std::optional<HTTPSSocket::Headers> HTTPSSocket::GetHeaders(const QString& url, int timeoutSeconds) {
    const Outcome outcome = Wait(Start(QStringLiteral("HEAD"), url, true), timeoutSeconds, {});
    if (!outcome.answered)
        return std::nullopt;
    return outcome.headers;
}

QString HTTPSSocket::SendRequest(const QString& method, const QString& url, int timeoutSeconds) {
    // Every byte stays, a leading byte-order mark too: the caller tests the text as the server sent it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // Without an answer the body is empty and so is the result.
    return decoder(Wait(Start(method, url, false), timeoutSeconds, {}).body);
}

bool HTTPSSocket::SendRequest(const QString& method, const QString& url, const QString& filePath,
                              int timeoutSeconds) {
    return Wait(Start(method, url, false), timeoutSeconds, filePath).fileWritten;
}

void HTTPSSocket::StartAsync(const QString& method, const QString& url, const QString& filePath,
                             bool headersOnly) {
    QNetworkReply* reply = Start(method, url, headersOnly);
    // The signals report the address exactly as the caller passed it.
    const QString requested = url;
    // The body is taken as it arrives: the network layer reads no further ahead than the bound allows, so a
    // body left until the end would never end.
    struct Body {
        ReplyBound bound;
        QByteArray bytes;
        // One that could not be opened ends the request as an Error once the answer comes.
        std::unique_ptr<FetchedFile> file;
    };
    // Shared by the lambdas, so the bound, bytes and file outlive this call for as long as the
    // reply's connections do.
    auto body = std::make_shared<Body>();
    if (!filePath.isEmpty()) {
        body->file = std::make_unique<FetchedFile>(filePath);
        body->file->Open();
    }
    // As the blocking forms: the limit holds a body read into memory, not one written into a file.
    body->bound.Start(reply, body->file ? 0 : MaxBytes, 0, {});
    // Ends the request once: disconnected first so neither lambda runs again for this reply, then
    // aborted and freed, and Error carries the message and error number.
    const auto fail = [this, reply](int status, const QString& message, int errorNumber) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        mStatus = status;
        mErrorMessage = message;
        emit Error(std::make_shared<NetworkException>(message, errorNumber));
        return false;
    };
    // False once the request has ended as an Error: the body passed the limit, or its file took no more.
    const auto take = [reply, body, fail] {
        const QByteArray data = body->bound.Take();
        if (body->bound.TooLarge())
            return fail(0, body->bound.TooLargeMessage(), HTTPSocketAsync::kTooLargeError);
        if (body->file && !body->file->Write(data))
            return fail(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                        body->file->Error(), HTTPSocketAsync::kWriteError);
        if (!body->file)
            body->bytes += data;
        return true;
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    connect(reply, &QNetworkReply::finished, this, [this, reply, requested, body, headersOnly, take, fail] {
        // Freed in every branch; deleteLater keeps it readable for the rest of this handler.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        mStatus = status.toInt();
        if (!status.isValid()) {
            mErrorMessage = reply->errorString();
            // An aborted reply raises no second Error here; fail emits its own before it aborts.
            if (reply->error() != QNetworkReply::OperationCanceledError)
                emit Error(
                    std::make_shared<NetworkException>(mErrorMessage, static_cast<int>(reply->error())));
            return;
        }
        // The last bytes are taken before any result signal; when that ends the request, fail has
        // already reported it.
        if (!take())
            return;
        // One result signal by request kind, or a write Error when the file's closing flush fails.
        if (headersOnly)
            emit HeadersReceived(requested, mStatus, reply->rawHeaderPairs());
        else if (!body->file)
            emit PageReceived(requested, mStatus, body->bytes);
        else if (body->file->Finish())
            emit FileReceived(requested, mStatus, body->file->Path());
        else
            fail(mStatus, body->file->Error(), HTTPSocketAsync::kWriteError);
    });
}

void HTTPSSocket::Get(const QString& url) {
    StartAsync(QStringLiteral("GET"), url, {}, false);
}

void HTTPSSocket::Get(const QString& url, const QString& filePath) {
    StartAsync(QStringLiteral("GET"), url, filePath, false);
}

void HTTPSSocket::GetHeaders(const QString& url) {
    StartAsync(QStringLiteral("HEAD"), url, {}, true);
}

void HTTPSSocket::SendRequest(const QString& method, const QString& url) {
    StartAsync(method, url, {}, false);
}

void HTTPSSocket::SendRequest(const QString& method, const QString& url, const QString& filePath) {
    StartAsync(method, url, filePath, false);
}

QString HTTPSSocket::GetRedirectAddress(const QString& url, int timeoutSeconds, int maxRedirects) {
    if (url.isEmpty())
        return url;
    // Example: maxRedirects 0 allows 20 hops and 3 allows three; left counts the Location headers
    // still to follow.
    int left = maxRedirects < 1 ? kUnlimitedRedirects : maxRedirects;
    QString current = url;
    while (true) {
        // A hop without an answer ends the walk at the last address reached.
        const std::optional<Headers> headers = GetHeaders(current, timeoutSeconds);
        if (!headers)
            break;
        QByteArray location;
        // Header names are compared without case; with several Location headers the last one wins.
        for (const auto& [name, value] : *headers) {
            if (name.compare("Location", Qt::CaseInsensitive) == 0)
                location = value;
        }
        if (location.isEmpty())
            break;
        // The Location value is taken as it stands and requested in the next round.
        current = QString::fromUtf8(location);
        if (--left == 0)
            break;
    }
    return current.trimmed();
}

} // namespace Vesk
