// Holds one network reply to a size limit and a deadline, so that no server can fill memory or keep a
// request open: the network layer reads no more than 1 MiB ahead of the reader, a body announced or
// received past the limit can be refused at once, and the deadline runs from the send to the last byte.
// The client that owns the reply decides what a breach ends as.
#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class ReplyBound {
public:
    // The error number a client gives a request that passed its deadline.
    static constexpr int kTimedOutError = QNetworkReply::TimeoutError;
    static constexpr qint64 kReadAheadBytes = 1024 * 1024;

    ReplyBound();
    ReplyBound(const ReplyBound&) = delete;
    ReplyBound& operator=(const ReplyBound&) = delete;

    // The network layer reads no further ahead than kReadAheadBytes, so that a server faster than the
    // reader fills no memory.
    static void LimitReadAhead(QNetworkReply* reply);

    // Bounds the reply from its send: a body above maxBytes is too large (0 or less: any size), and
    // onDeadline is called once deadlineMs have passed (0 or less: no deadline) unless Release came first.
    void Start(QNetworkReply* reply, qint64 maxBytes, int deadlineMs, std::function<void()> onDeadline);
    // Lets the reply go: the deadline stops and nothing more is taken from it.
    void Release();

    // The headers announce a body above the limit: it is refused before a byte of it is read.
    bool AnnouncedTooLarge() const;
    // What has arrived, never more than one byte past the limit however much is waiting.
    QByteArray Take();
    // More than the limit has been taken.
    bool TooLarge() const { return mMaxBytes > 0 && mTaken > mMaxBytes; }

    QString TooLargeMessage() const;
    QString DeadlineMessage() const;

private:
    QPointer<QNetworkReply> mReply;
    QTimer mDeadline;
    std::function<void()> mOnDeadline;
    qint64 mMaxBytes = 0;
    qint64 mTaken = 0;
    int mDeadlineMs = 0;
};
