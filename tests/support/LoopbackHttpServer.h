// A small HTTP/1.1 server on 127.0.0.1 for network tests: each path answers with a scripted status, headers
// and body, optionally after a delay; every request is recorded. No test leaves the machine.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
        // Milliseconds before the answer is sent.
        int delayMs = 0;
        // Above 0: after the headers, the body goes out trickleBytes at a time, one piece every trickleMs.
        int trickleMs = 0;
        int trickleBytes = 1;
        // Without a Content-Length the body ends only when the connection closes.
        bool announceLength = true;
        // 0 or more: the Content-Length announced in place of the body's own size.
        qint64 announcedLength = -1;
        // After what it sends, the server keeps the connection open until the client closes it.
        bool holdOpen = false;
        // Close the connection without any answer.
        bool dropConnection = false;
    };
    struct Request {
        QByteArray method;
        QByteArray target;                     // path and query as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;
    // False when no port could be opened.
    bool Start();
    // "http://127.0.0.1:<port>"
    QUrl BaseUrl() const;
    quint16 Port() const;

    // The answer for a path (without the query); an unknown path answers 404.
    void SetReply(const QString& path, const Reply& reply);
    void SetReply(const QString& path, int status, const QByteArray& body,
                  const QByteArray& contentType = "application/json");
    // Answers for the next requests of a path, one each in the order queued; once they are used up the path
    // answers with its SetReply answer again.
    void QueueReply(const QString& path, const Reply& reply);
    void QueueReply(const QString& path, int status, const QByteArray& body,
                    const QByteArray& contentType = "application/json");
    const QList<Request>& Requests() const { return mRequests; }

    // A port on which nothing listens: connecting to it is refused.
    static quint16 RefusingPort();

private:
    void OnConnection();
    void OnReadable(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const Request& request);

    QTcpServer mServer;
    QHash<QString, Reply> mReplies;
    QHash<QString, QList<Reply>> mQueued;
    QList<Request> mRequests;
    QHash<QTcpSocket*, QByteArray> mBuffers;
};
