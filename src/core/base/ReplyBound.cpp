/*
 * Tracks one reply between Start and Release: a single-shot timer carries the deadline, and Take
 * counts the bytes read against the limit that TooLarge tests.
 */
#include "core/base/ReplyBound.h"

#include <QNetworkRequest>
#include <algorithm>
#include <utility>

ReplyBound::ReplyBound() {
    mDeadline.setSingleShot(true);
    // The timer is the connection's context, so the callback goes away with this object's timer.
    QObject::connect(&mDeadline, &QTimer::timeout, &mDeadline, [this] {
        if (mOnDeadline)
            mOnDeadline();
    });
}

void ReplyBound::LimitReadAhead(QNetworkReply* reply) {
    reply->setReadBufferSize(kReadAheadBytes);
}

void ReplyBound::Start(QNetworkReply* reply, qint64 maxBytes, int deadlineMs,
                       std::function<void()> onDeadline) {
    // Release first stops any earlier deadline and zeroes the count, so a previous reply's timer
    // or bytes cannot count against this one.
    Release();
    LimitReadAhead(reply);
    mReply = reply;
    mMaxBytes = maxBytes;
    mDeadlineMs = deadlineMs;
    mOnDeadline = std::move(onDeadline);
    if (deadlineMs > 0)
        mDeadline.start(deadlineMs);
}

void ReplyBound::Release() {
    mDeadline.stop();
    mReply.clear();
    mTaken = 0;
}

bool ReplyBound::AnnouncedTooLarge() const {
    if (!mReply || mMaxBytes <= 0)
        return false;
    const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && length.toLongLong() > mMaxBytes;
}

QByteArray ReplyBound::Take() {
    if (!mReply)
        return {};
    // Reading up to one byte past the limit lets TooLarge notice an oversize body: with maxBytes
    // 100 and 60 taken, at most 41 bytes are read.
    const qint64 room = mMaxBytes > 0 ? mMaxBytes + 1 - mTaken : mReply->bytesAvailable();
    const QByteArray data = mReply->read(std::max<qint64>(room, 0));
    mTaken += data.size();
    return data;
}

QString ReplyBound::TooLargeMessage() const {
    return QStringLiteral("The answer is larger than %1 bytes").arg(mMaxBytes);
}

QString ReplyBound::DeadlineMessage() const {
    // 2500 ms reads as "2.5 seconds".
    return QStringLiteral("No complete answer within %1 seconds").arg(mDeadlineMs / 1000.0);
}
