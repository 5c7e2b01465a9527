// What the update kit's HTTP clients do at their edges, each client and each form alike: a body whose file
// cannot be written ends with the reason and never as a received file, an answer exactly at the size limit
// is taken whole, one client counts every answer from zero, and the network layer reads only so far ahead.
#include "FileSizeLimit.h"
#include "LoopbackHttpServer.h"
#include "TestRegistry.h"
#include "core/base/ReplyBound.h"
#include "core/update/HTTPSSocket.h"
#include "core/update/HTTPSocketAsync.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <optional>

namespace {

// Hang detectors only: every request here ends in well under a second.
constexpr int kHangMs = 20000;
constexpr int kHangSeconds = kHangMs / 1000;

enum Client { Async, Blocking, EventDriven };

const char* NameOf(Client client) {
    switch (client) {
    case Async:
        return "asynchronous client";
    case Blocking:
        return "blocking socket";
    case EventDriven:
        return "event-driven socket";
    }
    return "";
}

struct Ending {
    bool received = false;
    QByteArray body;
    QString error;
};

// Waits for the first of page, file and Error after the start.
template <typename Socket, typename Starter> Ending Await(Socket& socket, Starter start) {
    QSignalSpy pages(&socket, &Socket::PageReceived);
    QSignalSpy files(&socket, &Socket::FileReceived);
    QSignalSpy errors(&socket, &Socket::Error);
    Ending ending;
    try {
        start();
    } catch (const IOException& e) {
        ending.error = e.Message();
        return ending;
    }
    (void)QTest::qWaitFor([&] { return pages.count() + files.count() + errors.count() > 0; }, kHangMs);
    ending.received = pages.count() + files.count() == 1 && errors.isEmpty();
    if (!pages.isEmpty())
        ending.body = pages.front().at(2).toByteArray();
    if (!errors.isEmpty())
        ending.error = errors.front().at(0).value<std::shared_ptr<Vesk::NetworkException>>()->Message();
    return ending;
}

// One client object of either kind, each request run to its end: into memory, or into a file.
struct AnyClient {
    AnyClient(Client client, qint64 maxBytes) : client(client) {
        async.MaxBytes = maxBytes;
        socket.MaxBytes = maxBytes;
    }

    Ending Fetch(const QString& url, const QString& filePath = {}) {
        const bool intoFile = !filePath.isEmpty();
        if (client == Async)
            return Await(async, [&] { intoFile ? async.Get(url, filePath) : async.Get(url); });
        if (client == EventDriven)
            return Await(socket, [&] { intoFile ? socket.Get(url, filePath) : socket.Get(url); });
        Ending ending;
        if (intoFile)
            ending.received = socket.Get(url, filePath, kHangSeconds);
        else
            ending.body = socket.Get(url, kHangSeconds).toUtf8();
        ending.error = socket.LastErrorMessage();
        if (!intoFile)
            ending.received = ending.error.isEmpty();
        return ending;
    }

    Client client;
    Vesk::HTTPSocketAsync async;
    Vesk::HTTPSSocket socket;
};

QByteArray Body(qint64 size) {
    QByteArray body(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

} // namespace

class TestHttpClientBounds : public QObject {
    Q_OBJECT
private slots:
    // The disk reports a failure at a write or only when the file is closed; either way the fetch ends with
    // the reason, and a partly written plain file is gone. The full device is reached through a link, so
    // that a removal of the wrong thing takes the link and never the device.
    void fileThatCannotBeWritten_data() {
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("heldOpen");
        QTest::addColumn<QString>("reason");
        for (const Client client : {Async, Blocking, EventDriven}) {
            const QByteArray name = NameOf(client);
            // Small enough to wait in the write buffer: only the flush at the close finds the disk full.
            QTest::newRow(name + ", small body, full disk")
                << int(client) << "full" << 4096 << false << "No space left on device";
            // Half the announced body comes and the connection stays open: the failed write alone ends it.
            QTest::newRow(name + ", body held open, full disk")
                << int(client) << "full" << 256 * 1024 << true << "No space left on device";
            QTest::newRow(name + ", past the file size limit")
                << int(client) << "limited" << 256 * 1024 << false << "File too large";
            QTest::newRow(name + ", missing folder")
                << int(client) << "missing/package.zip" << 4096 << false << "No such file or directory";
        }
    }

    void fileThatCannotBeWritten() {
        QFETCH(int, client);
        QFETCH(QString, target);
        QFETCH(int, sent);
        QFETCH(bool, heldOpen);
        QFETCH(QString, reason);
        if (!QFileInfo(QStringLiteral("/dev/full")).exists())
            QSKIP("This machine has no /dev/full");
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply reply;
        reply.body = Body(sent);
        reply.contentType = "application/zip";
        if (heldOpen) {
            reply.announcedLength = 2 * sent;
            reply.holdOpen = true;
        }
        server.SetReply("/package.zip", reply);
        QTemporaryDir folder;
        const QString path = folder.filePath(target);
        if (target == "full")
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));

        AnyClient fetcher(Client(client), 0);
        Ending ending;
        {
            std::optional<FileSizeLimit> limit;
            if (target == "limited")
                limit.emplace(64 * 1024);
            ending = fetcher.Fetch(server.BaseUrl().toString() + "/package.zip", path);
        }
        QVERIFY(!ending.received);
        QCOMPARE(ending.error, QStringLiteral("Could not write ") + path + QStringLiteral(": ") + reason);
        if (client != Async)
            QCOMPARE(fetcher.socket.LastErrorMessage(), ending.error);
        if (target == "full")
            QVERIFY(QFileInfo(path).isSymLink() && QFileInfo::exists(QStringLiteral("/dev/full")));
        else
            QVERIFY(!QFileInfo::exists(path));
    }

    // Announced or not, a body of exactly the limit is within it.
    void answerAtTheLimitIsTakenWhole_data() {
        QTest::addColumn<int>("client");
        QTest::addColumn<bool>("announced");
        for (const Client client : {Async, Blocking, EventDriven}) {
            QTest::newRow(QByteArray(NameOf(client)) + ", length announced") << int(client) << true;
            QTest::newRow(QByteArray(NameOf(client)) + ", length not announced") << int(client) << false;
        }
    }

    void answerAtTheLimitIsTakenWhole() {
        QFETCH(int, client);
        QFETCH(bool, announced);
        const qint64 limit = 64 * 1024;
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply reply;
        reply.body = Body(limit);
        reply.announceLength = announced;
        server.SetReply("/packet", reply);
        AnyClient fetcher(Client(client), limit);
        const Ending ending = fetcher.Fetch(server.BaseUrl().toString() + "/packet");
        QCOMPARE(ending.error, QString());
        QVERIFY(ending.received);
        QVERIFY(ending.body == reply.body);
    }

    // Together the two answers pass the limit; each alone is within it.
    void eachAnswerIsCountedFromZero_data() {
        QTest::addColumn<int>("client");
        for (const Client client : {Async, Blocking, EventDriven})
            QTest::newRow(NameOf(client)) << int(client);
    }

    void eachAnswerIsCountedFromZero() {
        QFETCH(int, client);
        const qint64 limit = 64 * 1024;
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.QueueReply("/packet", 200, Body(limit / 2 + 1000), "text/plain");
        server.QueueReply("/packet", 200, Body(limit / 2 + 2000), "text/plain");
        AnyClient fetcher(Client(client), limit);
        for (const qint64 size : {limit / 2 + 1000, limit / 2 + 2000}) {
            const Ending ending = fetcher.Fetch(server.BaseUrl().toString() + "/packet");
            QCOMPARE(ending.error, QString());
            QVERIFY(ending.received);
            QCOMPARE(ending.body.size(), size);
        }
    }

    // A reader that lets the body pile up finds no more than the read-ahead waiting, however much the server
    // has sent; as it reads, the rest follows. The connection stays open: at its end the network layer hands
    // over what is left whatever the read-ahead.
    void networkLayerReadsOnlySoFarAhead() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply large;
        large.body = Body(4 * ReplyBound::kReadAheadBytes + 12345);
        large.announcedLength = large.body.size() + 1;
        large.holdOpen = true;
        server.SetReply("/large", large);
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.BaseUrl().toString() + "/large")));
        ReplyBound bound;
        bound.Start(reply, 0, 0, {});
        QByteArray received;
        qint64 mostWaiting = 0;
        connect(reply, &QNetworkReply::readyRead, this, [&] {
            mostWaiting = std::max(mostWaiting, reply->bytesAvailable());
            if (reply->bytesAvailable() >= ReplyBound::kReadAheadBytes)
                received += bound.Take();
        });
        QTRY_COMPARE_WITH_TIMEOUT(received.size() + reply->bytesAvailable(), large.body.size(), kHangMs);
        received += bound.Take();
        QCOMPARE(mostWaiting, ReplyBound::kReadAheadBytes);
        QVERIFY(received == large.body);
        reply->abort();
    }
};

PLENMOOR_TEST(TestHttpClientBounds)
#include "TestHttpClientBounds.moc"
