// The update kit's two HTTP clients: statuses arrive as answers, cancelled requests stay silent, caches
// are told not to answer, credentials leave the address, and redirects are walked within a limit.
#include "LoopbackHttpServer.h"
#include "TestRegistry.h"
#include "core/update/HTTPSSocket.h"
#include "core/update/HTTPSocketAsync.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each slot starts its own loopback server, so replies set in one slot never reach another.
// HTTPSocketAsync reports through signals; HTTPSSocket is driven both as a blocking client, with a
// timeout in seconds, and as an event-driven one through its signals.
class TestHttpClients : public QObject {
    Q_OBJECT
private slots:
    // Error statuses, binary bodies and an empty 204 all come through PageReceived, never through
    // Error. Argument 1 of the signal is the status and argument 2 the raw body bytes.
    void statusesArriveAsPages() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/error", 500, "broken", "text/plain");
        // These bytes must come back unchanged, although the IsValidUtf8 check below rejects them
        // as text.
        server.SetReply("/binary", 200, QByteArray("\xff\xfe\x00\x01", 4), "application/octet-stream");
        server.SetReply("/empty", 204, "", "text/plain");
        Vesk::HTTPSocketAsync socket;
        QSignalSpy pages(&socket, &Vesk::HTTPSocketAsync::PageReceived);
        QSignalSpy errors(&socket, &Vesk::HTTPSocketAsync::Error);
        // "/missing" has no reply set, so the expected body "Not Found" is the server's own 404
        // page.
        const struct {
            const char* path;
            int status;
            QByteArray body;
        } cases[] = {{"/error", 500, "broken"},
                     {"/missing", 404, "Not Found"},
                     {"/binary", 200, QByteArray("\xff\xfe\x00\x01", 4)},
                     {"/empty", 204, ""}};
        for (const auto& c : cases) {
            pages.clear();
            // Username is set before every Get and must be empty after it. Get clears credentials
            // when the address carries none, so a value from an earlier request is never sent
            // again.
            socket.Username = QStringLiteral("someone");
            socket.Get(server.BaseUrl().toString() + QLatin1String(c.path));
            QVERIFY(socket.Username.isEmpty());
            // The path is the failure message, so a timeout names the case that hung.
            QVERIFY2(pages.wait(5000), c.path);
            QCOMPARE(pages.front().at(1).toInt(), c.status);
            QCOMPARE(pages.front().at(2).toByteArray(), c.body);
        }
        // Counted once after all four cases: none of them may have raised Error.
        QCOMPARE(errors.count(), 0);
        // IsValidUtf8 is checked directly: the lone 0xFF 0xFE pair is refused, while a well-formed
        // multi-byte sequence is accepted.
        QVERIFY(!Vesk::IsValidUtf8(QByteArray("\xff\xfe", 2)));
        QVERIFY(Vesk::IsValidUtf8(QByteArray("Caf\xc3\xa9")));
        // Every logged request, the 404 one included, must carry both no-cache headers so that no
        // cache in between answers for the server.
        for (const auto& request : server.Requests()) {
            QCOMPARE(request.headers.value("cache-control"), QByteArray("private, no-cache, max-age=0"));
            QCOMPARE(request.headers.value("pragma"), QByteArray("no-cache"));
        }
    }

    // Cancelling and failing: a second Get or a Disconnect drops the pending request with neither
    // page nor error. A dropped connection and a refused port each end in Error with a non-empty
    // message.
    void failuresAndCancelling() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply slow;
        slow.body = "first";
        // The 300 ms delay keeps /slow pending long enough to be overtaken by the second Get.
        slow.delayMs = 300;
        server.SetReply("/slow", slow);
        server.SetReply("/fast", 200, "second", "text/plain");
        LoopbackHttpServer::Reply dropped;
        dropped.dropConnection = true;
        server.SetReply("/drop", dropped);

        Vesk::HTTPSocketAsync socket;
        QSignalSpy pages(&socket, &Vesk::HTTPSocketAsync::PageReceived);
        QSignalSpy errors(&socket, &Vesk::HTTPSocketAsync::Error);
        // A second Get cancels the first, which then never answers.
        socket.Get(server.BaseUrl().toString() + "/slow");
        // Waiting until the server has logged /slow makes sure the first request is really in
        // flight before it is cancelled. Otherwise the test would only cancel a request that never
        // left.
        QTRY_COMPARE(server.Requests().size(), 1);
        socket.Get(server.BaseUrl().toString() + "/fast");
        QVERIFY(pages.wait(5000));
        // 400 ms outlasts the 300 ms delay of /slow, so a late answer to the cancelled request
        // would show up here as a second page.
        QTest::qWait(400);
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.front().at(2).toByteArray(), QByteArray("second"));

        socket.Get(server.BaseUrl().toString() + "/slow");
        // Disconnect straight after Get cancels the request just as a second Get does, and just as
        // silently.
        socket.Disconnect();
        QTest::qWait(400);
        QCOMPARE(pages.count(), 1);
        QCOMPARE(errors.count(), 0);

        // The first address is answered by a closed connection; the second is a port where nothing
        // listens.
        for (const QString& url :
             {server.BaseUrl().toString() + "/drop",
              QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::RefusingPort())}) {
            errors.clear();
            socket.Get(url);
            QVERIFY(errors.wait(5000));
            QVERIFY(
                !errors.front().at(0).value<std::shared_ptr<Vesk::NetworkException>>()->Message().isEmpty());
        }
        // Still the one page from "/fast": failures never reach PageReceived.
        QCOMPARE(pages.count(), 1);
    }

    // With a file path, Get writes the 300000-byte body to that file and emits FileReceived with
    // the status (argument 1) and the path (argument 2). ReceiveProgress must fire at least once
    // along the way.
    void downloadIntoAFile() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        const QByteArray package(300000, 'p');
        server.SetReply("/package.tar.gz", 200, package, "application/gzip");
        QTemporaryDir folder;
        const QString path = folder.filePath("package.tar.gz");
        Vesk::HTTPSocketAsync socket;
        QSignalSpy files(&socket, &Vesk::HTTPSocketAsync::FileReceived);
        QSignalSpy progress(&socket, &Vesk::HTTPSocketAsync::ReceiveProgress);
        socket.Get(server.BaseUrl().toString() + "/package.tar.gz", path);
        QVERIFY(files.wait(5000));
        QCOMPARE(files.front().at(1).toInt(), 200);
        QCOMPARE(files.front().at(2).toString(), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), package);
        QVERIFY(progress.count() > 0);
        // An empty file path is refused with NilObjectException, not taken as the in-memory form
        // of Get.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, socket.Get(server.BaseUrl().toString(), QString()));
    }

    // SetSecure rewrites the address in place and sets the secure flag, port and credentials. The
    // scheme is matched in any letter case, and no scheme means plain. ForceSecure makes plain
    // http secure without changing the text. With blanks in front, https still counts but the
    // userinfo stays in the address. Percent-encoded userinfo is decoded into Username and
    // Password and removed from the address. A slash inside the userinfo leaves the whole address
    // as it was.
    void blockingAddressPreparation_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("https in capitals") << "HTTPS://h/p" << false << true << "HTTPS://h/p"
                                           << ""
                                           << "";
        QTest::newRow("plain http") << "http://h/p" << false << false << "http://h/p"
                                    << ""
                                    << "";
        QTest::newRow("no scheme") << "h/p" << false << false << "h/p"
                                   << ""
                                   << "";
        QTest::newRow("forced") << "http://h/p" << true << true << "http://h/p"
                                << ""
                                << "";
        QTest::newRow("blanks before https") << "  https://u:p@h/p" << false << true << "  https://u:p@h/p"
                                             << ""
                                             << "";
        QTest::newRow("credentials") << "https://me%40x:p%3Ass@h/p" << false << true << "https://h/p"
                                     << "me@x"
                                     << "p:ss";
        QTest::newRow("empty password") << "http://me:@h/p" << false << false << "http://h/p"
                                        << "me"
                                        << "";
        QTest::newRow("slash in the password") << "http://me:a/b@h/p" << false << false << "http://me:a/b@h/p"
                                               << ""
                                               << "";
    }

    void blockingAddressPreparation() {
        QFETCH(QString, url);
        QFETCH(bool, force);
        QFETCH(bool, secure);
        QFETCH(QString, sent);
        QFETCH(QString, username);
        QFETCH(QString, password);
        Vesk::HTTPSSocket socket;
        // Username and Password start as "old", so every row shows them overwritten, and emptied
        // where the address gives none.
        socket.Username = QStringLiteral("old");
        socket.Password = QStringLiteral("old");
        socket.ForceSecure = force;
        QString address = url;
        socket.SetSecure(address);
        QCOMPARE(address, sent);
        QCOMPARE(socket.Secure(), secure);
        // The port follows the secure flag alone: 443 when secure, 80 otherwise.
        QCOMPARE(socket.Port(), secure ? 443 : 80);
        QCOMPARE(socket.Username, username);
        QCOMPARE(socket.Password, password);
    }

    // The blocking Get returns the body as text, and HTTPStatusCode gives the status of the last
    // request. A timeout gives empty text and status 0. GetHeaders returns false when the
    // connection is refused.
    void blockingRequests() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/page", 200, "body", "text/plain");
        server.SetReply("/bom", 200,
                        "\xEF\xBB\xBF"
                        "body",
                        "text/plain");
        LoopbackHttpServer::Reply late;
        late.body = "late";
        // The 3000 ms delay outlasts the 1-second timeout given to this request below.
        late.delayMs = 3000;
        server.SetReply("/late", late);
        Vesk::HTTPSSocket socket;
        QCOMPARE(socket.Get(server.BaseUrl().toString() + "/page", 5), QStringLiteral("body"));
        QCOMPARE(socket.HTTPStatusCode(), 200);
        // A leading byte-order mark is part of the text, as the server sent it.
        QCOMPARE(socket.Get(server.BaseUrl().toString() + "/bom", 5), QChar(0xFEFF) + QStringLiteral("body"));
        QCOMPARE(socket.Get(server.BaseUrl().toString() + "/nothing", 5), QStringLiteral("Not Found"));
        QCOMPARE(socket.HTTPStatusCode(), 404);
        // After the timeout the status is 0, not the 404 of the request before, so the status is
        // reset for each request.
        QCOMPARE(socket.Get(server.BaseUrl().toString() + "/late", 1), QString());
        QCOMPARE(socket.HTTPStatusCode(), 0);
        QVERIFY(!socket.GetHeaders(
            QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::RefusingPort()), 5));
        // Only the first logged request is checked for the no-cache headers here.
        const auto& request = server.Requests().front();
        QCOMPARE(request.headers.value("cache-control"), QByteArray("private, no-cache, max-age=0"));
        QCOMPARE(request.headers.value("pragma"), QByteArray("no-cache"));
    }

    // The network layer reads only so far ahead of the reader, so a body larger than that completes only
    // when it is read as it arrives.
    void eventDrivenRequestsReadALargeBody_data() {
        // True sends the request through SendRequest with POST; false uses Get.
        QTest::addColumn<bool>("viaSendRequest");
        // Empty: the body comes into memory.
        QTest::addColumn<QString>("fileName");
        // 0 means no limit: the over-limit branch below is taken only when the limit is above 0.
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("size");
        // 3 MiB (3145728 bytes), far more than the network layer reads ahead.
        const qint64 large = 3 * 1024 * 1024;
        for (const bool viaSendRequest : {false, true}) {
            const QByteArray form = viaSendRequest ? "SendRequest" : "Get";
            QTest::newRow(form + " no limit") << viaSendRequest << QString() << qint64(0) << large;
            QTest::newRow(form + " at the limit") << viaSendRequest << QString() << large << large;
            // A limit of 3145727 leaves the body exactly one byte over, which must already fail.
            QTest::newRow(form + " a byte over the limit")
                << viaSendRequest << QString() << large - 1 << large;
            QTest::newRow(form + " into a file") << viaSendRequest << "large.bin" << qint64(0) << large;
            // The "missing" folder does not exist inside the temporary folder, so the file cannot
            // be created.
            QTest::newRow(form + " into a file that cannot be made")
                << viaSendRequest << "missing/large.bin" << qint64(0) << large;
        }
    }

    void eventDrivenRequestsReadALargeBody() {
        QFETCH(bool, viaSendRequest);
        QFETCH(QString, fileName);
        const bool intoFile = !fileName.isEmpty();
        QFETCH(qint64, limit);
        QFETCH(qint64, size);
        QByteArray body(size, Qt::Uninitialized);
        // A repeating 251-byte pattern. Its period divides no power of two, so a chunk lost or
        // repeated at a power-of-two boundary changes the bytes after it, and the comparison
        // catches it.
        for (qint64 i = 0; i < size; ++i)
            body[i] = char(i % 251);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/large", 200, body, "application/octet-stream");
        const QString url = server.BaseUrl().toString() + "/large";
        QTemporaryDir folder;
        // For the in-memory rows fileName is empty; the path is then never passed to the socket.
        const QString path = folder.filePath(fileName);

        Vesk::HTTPSSocket socket;
        socket.MaxBytes = limit;
        QSignalSpy pages(&socket, &Vesk::HTTPSSocket::PageReceived);
        QSignalSpy files(&socket, &Vesk::HTTPSSocket::FileReceived);
        QSignalSpy errors(&socket, &Vesk::HTTPSSocket::Error);
        if (intoFile && viaSendRequest)
            socket.SendRequest(QStringLiteral("POST"), url, path);
        else if (intoFile)
            socket.Get(url, path);
        else if (viaSendRequest)
            socket.SendRequest(QStringLiteral("POST"), url);
        else
            socket.Get(url);
        // Waits for the first of the three outcomes; the 20 seconds only guard against a hang.
        QTRY_VERIFY_WITH_TIMEOUT(pages.count() + files.count() + errors.count() > 0, 20000);
        // The logged method shows that SendRequest really sent POST.
        QCOMPARE(server.Requests().front().method, viaSendRequest ? QByteArray("POST") : QByteArray("GET"));

        // Over the limit, Error carries kTooLargeError and names the limit, for example "The
        // answer is larger than 3145727 bytes". The status is reported as 0 although the server
        // sent 200, and LastErrorMessage repeats the message.
        if (limit > 0 && size > limit) {
            QCOMPARE(pages.count(), 0);
            QCOMPARE(errors.count(), 1);
            const auto error = errors.front().at(0).value<std::shared_ptr<Vesk::NetworkException>>();
            const QString message = QStringLiteral("The answer is larger than %1 bytes").arg(limit);
            QCOMPARE(error->Message(), message);
            QCOMPARE(error->ErrorNumber(), Vesk::HTTPSocketAsync::kTooLargeError);
            QCOMPARE(socket.LastErrorMessage(), message);
            QCOMPARE(socket.HTTPStatusCode(), 0);
            return;
        }
        QCOMPARE(socket.HTTPStatusCode(), 200);
        // A slash in fileName marks the row whose folder is missing.
        if (intoFile && fileName.contains('/')) {
            // A file that could not be written is a failed request, never a received file.
            QCOMPARE(files.count(), 0);
            QCOMPARE(errors.count(), 1);
            const auto error = errors.front().at(0).value<std::shared_ptr<Vesk::NetworkException>>();
            QVERIFY2(error->Message().startsWith(QStringLiteral("Could not write ") + path + ": "),
                     qPrintable(error->Message()));
            QCOMPARE(socket.LastErrorMessage(), error->Message());
            QVERIFY(!QFile::exists(path));
            return;
        }
        QCOMPARE(errors.count(), 0);
        if (intoFile) {
            QCOMPARE(files.count(), 1);
            QCOMPARE(files.front().at(2).toString(), path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == body);
        } else {
            QCOMPARE(pages.count(), 1);
            QCOMPARE(pages.front().at(1).toInt(), 200);
            QVERIFY(pages.front().at(2).toByteArray() == body);
        }
    }

    // Credentials from the address are sent only in reply to the 401 challenge. The first request
    // goes without an Authorization header; the second carries Basic with the decoded pair.
    void credentialsAnswerTheChallenge() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply challenge;
        challenge.status = 401;
        challenge.body = "who are you";
        challenge.headers = {{"WWW-Authenticate", "Basic realm=\"kit\""}};
        server.SetReply("/secret", challenge);
        // %40 in the password is decoded to "@" before the Basic encoding, as the expected header
        // shows.
        const QString address =
            server.BaseUrl().toString().replace("http://", "http://me:p%40ss@") + "/secret";
        Vesk::HTTPSSocket socket;
        socket.Get(address, 5);
        // They travel only as the answer to the challenge, never in the address.
        QCOMPARE(server.Requests().size(), 2);
        QVERIFY(!server.Requests().front().headers.contains("authorization"));
        QCOMPARE(server.Requests().last().headers.value("authorization"),
                 "Basic " + QByteArray("me:p@ss").toBase64());
        // The reply is always the challenge, so even the request with credentials ends in 401.
        QCOMPARE(socket.HTTPStatusCode(), 401);

        // The same socket without credentials in the address has none left to offer.
        socket.Get(server.BaseUrl().toString() + "/secret", 5);
        // Only one more request: with no credentials left, the challenge goes unanswered.
        QCOMPARE(server.Requests().size(), 3);
        QVERIFY(socket.Username.isEmpty() && socket.Password.isEmpty());
    }

    // chain is the number of 302 hops before a 200 at /hop<chain>; -1 makes /hop0 redirect to
    // itself. A limit of 5 on a chain of 7 stops at /hop5 after 5 requests. A limit of 0 follows
    // all 7 hops plus the final page, 8 requests. The self-loop with a limit of 0 stops after 20
    // requests, and no redirect costs one.
    void redirectWalk_data() {
        QTest::addColumn<int>("chain");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<int>("requests");
        QTest::newRow("limit 5 of 7") << 7 << 5 << "/hop5" << 5;
        QTest::newRow("limit 0 follows the chain") << 7 << 0 << "/hop7" << 8;
        QTest::newRow("endless loop stops after 20") << -1 << 0 << "/hop0" << 20;
        QTest::newRow("no redirect") << 0 << 5 << "/hop0" << 1;
    }

    void redirectWalk() {
        QFETCH(int, chain);
        QFETCH(int, limit);
        QFETCH(QString, reached);
        QFETCH(int, requests);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        const QString base = server.BaseUrl().toString();
        const auto redirect = [&server, &base](int from, int to) {
            LoopbackHttpServer::Reply moved;
            moved.status = 302;
            // Each Location ends in a space, yet the expected addresses have none, so the walk
            // trims the header value.
            moved.headers = {{"Location", QStringLiteral("%1/hop%2 ").arg(base).arg(to).toUtf8()}};
            server.SetReply(QStringLiteral("/hop%1").arg(from), moved);
        };
        if (chain < 0) {
            redirect(0, 0);
        } else {
            for (int hop = 0; hop < chain; ++hop)
                redirect(hop, hop + 1);
            server.SetReply(QStringLiteral("/hop%1").arg(chain), 200, "end", "text/plain");
        }
        Vesk::HTTPSSocket socket;
        // Timeout of 5 seconds and the hop limit; the walk returns the last address it reached.
        QCOMPARE(socket.GetRedirectAddress(base + "/hop0", 5, limit), base + reached);
        QCOMPARE(server.Requests().size(), requests);
        // The walk asks with HEAD, so no body is fetched on the way.
        QCOMPARE(server.Requests().front().method, QByteArray("HEAD"));
    }
};

PLENMOOR_TEST(TestHttpClients)
#include "TestHttpClients.moc"
