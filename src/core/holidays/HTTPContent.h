// The outcome of one web request: how it ended, and the answer or the failure that ended it.
#pragma once

#include <QByteArray>
#include <QString>

class HTTPContent {
public:
    enum class Statuses : qint64 {
        // Not finished, or closed without an answer, a failure or a cancel.
        Pending = 0,
        // An answer arrived, whatever its HTTP status.
        Received = 1,
        // The connection failed: no answer at all.
        Failed = 2,
        Cancelled = 3,
    };

    // The body as received; it is read as UTF-8 but its bytes are never converted.
    QByteArray Content;
    // Received only: the body passed the size limit and was dropped; Content stays empty.
    bool ContentTooLarge = false;
    qint64 ErrorCode = 0;
    QString ErrorMessage;
    qint64 HTTPStatus = 0;
    QString SourceURL;
    Statuses Status = Statuses::Pending;
};
