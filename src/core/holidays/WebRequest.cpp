/*
 * Turns the connection's three outcome signals into one filled HTTPContent and a single Finished
 * signal. Start gives the connection the size limit and the deadline, then sends. The content,
 * too-large and error handlers each check mFinished first, so whichever arrives first, or Cancel,
 * decides the outcome and later ones are dropped.
 */
#include "core/holidays/WebRequest.h"

#include "core/holidays/ProgramURLConnection.h"

#include <QUrl>

WebRequest::WebRequest(QObject* parent) : QObject(parent), mConnection(new ProgramURLConnection(this)) {
    connect(mConnection, &ProgramURLConnection::PostContentReceived, this, &WebRequest::ContentReceived);
    connect(mConnection, &ProgramURLConnection::PostContentTooLarge, this, &WebRequest::ContentTooLarge);
    connect(mConnection, &ProgramURLConnection::PostError, this, &WebRequest::Error);
}

bool WebRequest::Start(const QString& method, const QString& parameters, const QString& url) {
    // Copied on each Start, so changing MaxContentBytes after the send affects only the next
    // request.
    mConnection->MaxContentBytes = MaxContentBytes;
    if (method.compare(QStringLiteral("GET"), Qt::CaseInsensitive) == 0) {
        mConnection->Send(QStringLiteral("GET"), QUrl(url + QLatin1Char('?') + parameters), TimeoutSeconds);
        return true;
    }
    if (method.compare(QStringLiteral("POST"), Qt::CaseInsensitive) == 0) {
        mConnection->SetRequestContent(parameters.toUtf8(),
                                       QStringLiteral("application/x-www-form-urlencoded"));
        mConnection->Send(QStringLiteral("POST"), QUrl(url), TimeoutSeconds);
        return true;
    }
    return false;
}

void WebRequest::Cancel() {
    if (mFinished)
        return;
    // Disconnecting first means the connection raises nothing more for this request, so the
    // Cancelled outcome stands.
    mConnection->Disconnect();
    mContent.Status = HTTPContent::Statuses::Cancelled;
    Finish();
}

void WebRequest::Abandon() {
    mConnection->Disconnect();
}

void WebRequest::ContentReceived(const QString& url, qint64 httpStatus, const QByteArray& content) {
    Received(url, httpStatus, content, false);
}

void WebRequest::ContentTooLarge(const QString& url, qint64 httpStatus) {
    // A too-large answer still counts as Received, with an empty body and ContentTooLarge set, so
    // the caller still sees the server's HTTP status.
    Received(url, httpStatus, {}, true);
}

void WebRequest::Received(const QString& url, qint64 httpStatus, const QByteArray& content, bool tooLarge) {
    if (mFinished)
        return;
    mContent.Status = HTTPContent::Statuses::Received;
    mContent.SourceURL = url;
    mContent.HTTPStatus = httpStatus;
    mContent.Content = content;
    mContent.ContentTooLarge = tooLarge;
    Finish();
}

void WebRequest::Error(qint64 errorCode, const QString& message) {
    if (mFinished)
        return;
    mContent.Status = HTTPContent::Statuses::Failed;
    mContent.ErrorCode = errorCode;
    mContent.ErrorMessage = message;
    Finish();
}

void WebRequest::Finish() {
    mFinished = true;
    emit Finished();
}
