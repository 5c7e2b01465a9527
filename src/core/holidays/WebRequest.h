// One web request run to its outcome: a GET or POST is sent, and the first of answer, failure or cancel
// fills the result record and raises Finished. What waits for it (a modal sheet, a test's event loop) is
// the caller's affair.
#pragma once

#include "core/holidays/HTTPContent.h"

#include <QObject>
#include <QString>

class ProgramURLConnection;

class WebRequest : public QObject {
    Q_OBJECT
public:
    explicit WebRequest(QObject* parent = nullptr);

    // The deadline of the whole request, from the send to the last byte.
    int TimeoutSeconds = 60;
    // The largest body kept; a larger answer comes back Received with ContentTooLarge set.
    qint64 MaxContentBytes = 4 * 1024 * 1024;

    // GET sends url + "?" + parameters (the "?" even for no parameters; nothing is encoded here). POST sends
    // the url with the parameters as a form body. The method is compared without regard to case; for any
    // other method nothing is sent and false is answered.
    bool Start(const QString& method, const QString& parameters, const QString& url);
    // Ends the request as Cancelled, unless it has already ended; the connection is abandoned.
    void Cancel();
    // Abandons the connection without changing the outcome (a window closed some other way).
    void Abandon();

    const HTTPContent& ReturnContent() const { return mContent; }
    bool IsFinished() const { return mFinished; }

signals:
    // Raised once, for the outcome that came first.
    void Finished();

private:
    void ContentReceived(const QString& url, qint64 httpStatus, const QByteArray& content);
    void ContentTooLarge(const QString& url, qint64 httpStatus);
    void Error(qint64 errorCode, const QString& message);
    void Received(const QString& url, qint64 httpStatus, const QByteArray& content, bool tooLarge);
    void Finish();

    ProgramURLConnection* mConnection;
    HTTPContent mContent;
    bool mFinished = false;
};

// Runs one request while the user waits and answers how it ended. The program shows a modal sheet for it;
// the public-holiday lookup only knows this interface.
class WebRequestRunner {
public:
    virtual ~WebRequestRunner() = default;
    virtual HTTPContent RequestData(const QString& method, const QString& parameters, const QString& url,
                                    const QString& statusText) = 0;
};
