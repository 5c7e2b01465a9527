/*
 * Serves HTTP on localhost at a port the system picks. Each path has either a fixed reply
 * (SetReply) or one-shot queued replies (QueueReply), and queued ones are used first. A
 * connection's bytes are buffered until the headers and a body of Content-Length bytes have
 * arrived. The request is then recorded in mRequests and answered. A reply can be delayed, dropped
 * by aborting, trickled in pieces, held open or given a false length.
 */
#include "LoopbackHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent) {
    connect(&mServer, &QTcpServer::newConnection, this, &LoopbackHttpServer::OnConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // A connection still open (an answer still delayed) closes as the server goes: by then the server's
    // own members are gone, so its sockets must not call back into it.
    for (QTcpSocket* socket : mServer.findChildren<QTcpSocket*>())
        socket->disconnect(this);
}

bool LoopbackHttpServer::Start() {
    // Port 0 lets the system pick a free port, and Port reads it back.
    return mServer.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::BaseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(Port()));
}

quint16 LoopbackHttpServer::Port() const {
    return mServer.serverPort();
}

void LoopbackHttpServer::SetReply(const QString& path, const Reply& reply) {
    // A later SetReply for the same path replaces the earlier one.
    mReplies.insert(path, reply);
}

void LoopbackHttpServer::SetReply(const QString& path, int status, const QByteArray& body,
                                  const QByteArray& contentType) {
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    SetReply(path, reply);
}

void LoopbackHttpServer::QueueReply(const QString& path, const Reply& reply) {
    // Queued replies for a path are handed out in the order they were added.
    mQueued[path].append(reply);
}

void LoopbackHttpServer::QueueReply(const QString& path, int status, const QByteArray& body,
                                    const QByteArray& contentType) {
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    QueueReply(path, reply);
}

quint16 LoopbackHttpServer::RefusingPort() {
    // Bind, note the port, close: nothing listens there afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackHttpServer::OnConnection() {
    // Takes every pending connection, since one signal may stand for several.
    while (QTcpSocket* socket = mServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffer is dropped with its socket, and deleteLater is used because this runs
            // inside the socket's own signal.
            mBuffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::OnReadable(QTcpSocket* socket) {
    // operator[] creates an empty buffer on the first read. Partial reads pile up until a whole
    // request is there.
    QByteArray& buffer = mBuffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    // Lines are split on '\n' and trimmed, which removes the '\r'. For "GET /x?y=1 HTTP/1.1" the
    // method is "GET" and the target is "/x?y=1".
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        // Lines without a name before the colon are skipped, and names are lower-cased for lookup.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // A missing or non-numeric Content-Length counts as 0.
    const int length = request.headers.value("content-length", "0").toInt();
    // With headerEnd 40 and length 10, the request is complete once 54 bytes are buffered.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    // The whole buffer is cleared, so any bytes after this request are dropped.
    buffer.clear();
    mRequests.append(request);
    Answer(socket, request);
}

void LoopbackHttpServer::Answer(QTcpSocket* socket, const Request& request) {
    // The query is cut off, so "/check?v=2" looks up "/check". With no queued or fixed reply the
    // answer is 404.
    const QString path = QString::fromUtf8(request.target.left(
        request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?')));
    Reply reply;
    if (!mQueued.value(path).isEmpty())
        reply = mQueued[path].takeFirst();
    else if (mReplies.contains(path))
        reply = mReplies.value(path);
    else {
        reply.status = 404;
        reply.body = "Not Found";
        reply.contentType = "text/plain";
    }
    // QPointer because a delayed send can run after the socket has been deleted.
    QPointer<QTcpSocket> target(socket);
    const bool headOnly = request.method == "HEAD";
    auto send = [target, reply, headOnly] {
        if (!target)
            return;
        if (reply.dropConnection) {
            target->abort();
            return;
        }
        // The reason phrase is always "Status", and only the status number varies.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        // announceLength false leaves the header out. An announcedLength of 0 or more is sent in
        // place of the real size.
        if (reply.announceLength)
            out +=
                "Content-Length: " +
                QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size()) +
                "\r\n";
        for (const auto& header : reply.headers)
            out += header.first + ": " + header.second + "\r\n";
        out += "Connection: close\r\n\r\n";
        // An answer to HEAD carries the headers of a GET but never a body.
        if (headOnly || reply.trickleMs <= 0) {
            if (!headOnly)
                out += reply.body;
            target->write(out);
            // holdOpen keeps the connection open after the full answer has been written.
            if (!reply.holdOpen)
                target->disconnectFromHost();
            return;
        }
        target->write(out);
        // The timer is a child of the socket, so it goes with it. The shared counter carries the
        // offset from tick to tick.
        auto* pieces = new QTimer(target.data());
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(pieces, &QTimer::timeout, target.data(), [target, pieces, sent, reply] {
            target->write(reply.body.mid(*sent, reply.trickleBytes));
            *sent += reply.trickleBytes;
            // For a 10-byte body sent 4 bytes at a time, the ticks write 4, 4 and 2 bytes, and
            // sent reaches 12 on the third tick, which stops the timer and disconnects.
            if (*sent >= reply.body.size()) {
                pieces->stop();
                target->disconnectFromHost();
            }
        });
        pieces->start(reply.trickleMs);
    };
    // The delay timer uses the server as its context, so it never fires after the server is gone.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, send);
    else
        send();
}
