// One web request against a loopback server: what is sent for each method, and the record each outcome
// leaves (an answer of any status, a failure, a cancel, a time-out).
#include "LoopbackHttpServer.h"
#include "TestRegistry.h"

#include "core/holidays/WebRequest.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Statuses = HTTPContent::Statuses;

namespace {

// Runs the request to its end; the cancel comes after the given milliseconds when not negative.
HTTPContent Run(WebRequest& request, const QString& method, const QString& parameters, const QString& url,
                int cancelAfterMs = -1) {
    // Runs a request the same way as the lookup tests' runner: it connects Finished before Start
    // and enters the loop only if the request has not already finished.
    QEventLoop loop;
    QObject::connect(&request, &WebRequest::Finished, &loop, &QEventLoop::quit);
    // When Start returns false nothing was sent, and the record is returned as it stands.
    if (!request.Start(method, parameters, url))
        return request.ReturnContent();
    // The cancel timer is set only once the request is running; a negative value means no cancel
    // at all.
    if (cancelAfterMs >= 0)
        QTimer::singleShot(cancelAfterMs, &request, &WebRequest::Cancel);
    if (!request.IsFinished())
        loop.exec();
    return request.ReturnContent();
}

} // namespace

class TestWebRequest : public QObject {
    Q_OBJECT

private slots:
    void methodsAndWhatIsSent_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QByteArray>("sentMethod");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // GET appends ? even when there are no parameters, so the target is /r?.
        QTest::newRow("GET without parameters still adds ?")
            << "GET"
            << "" << QByteArray("GET") << QByteArray("/r?") << QByteArray() << QByteArray();
        // The method name is case-insensitive, and the parameters are appended as given, so %20 is
        // neither decoded nor encoded again.
        QTest::newRow("get in lower case")
            << "get"
            << "a=1&b=%20" << QByteArray("GET") << QByteArray("/r?a=1&b=%20") << QByteArray() << QByteArray();
        // POST moves the parameters into a form-encoded body and leaves the target without a ?.
        QTest::newRow("Post sends a form body")
            << "Post"
            << "a=1&b=2" << QByteArray("POST") << QByteArray("/r") << QByteArray("a=1&b=2")
            << QByteArray("application/x-www-form-urlencoded");
    }

    void methodsAndWhatIsSent() {
        QFETCH(QString, method);
        QFETCH(QString, parameters);
        QFETCH(QByteArray, sentMethod);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/r", 200, "{}");
        WebRequest request;
        const HTTPContent content = Run(request, method, parameters, server.BaseUrl().toString() + "/r");
        QCOMPARE(content.Status, Statuses::Received);
        QCOMPARE(server.Requests().size(), 1);
        QCOMPARE(server.Requests()[0].method, sentMethod);
        QCOMPARE(server.Requests()[0].target, target);
        QCOMPARE(server.Requests()[0].body, body);
        // Header names are looked up in lower case; for the GET rows value() gives an empty array,
        // so no content type is sent.
        QCOMPARE(server.Requests()[0].headers.value("content-type"), contentType);
    }

    // A method other than GET or POST is refused at Start. Nothing reaches the server within 100
    // ms, and the record stays Pending.
    void otherMethodsSendNothing() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        WebRequest request;
        QVERIFY(!request.Start("PUT", "a=1", server.BaseUrl().toString() + "/r"));
        QTest::qWait(100);
        QCOMPARE(server.Requests().size(), 0);
        QCOMPARE(request.ReturnContent().Status, Statuses::Pending);
    }

    // A 404 still counts as Received: any HTTP status is an answer, not a failure.
    void anyStatusIsAnAnswerAndTheBodyKeepsItsBytes() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        // Bytes that are kept and compared as raw data, which shows the body is not converted to
        // text.
        const QByteArray notUtf8("caf\xe9 \xff\xfe", 7);
        server.SetReply("/missing", 404, notUtf8, "text/plain");
        WebRequest request;
        const QString url = server.BaseUrl().toString() + "/missing";
        const HTTPContent content = Run(request, "GET", "x=1", url);
        QCOMPARE(content.Status, Statuses::Received);
        QCOMPARE(content.HTTPStatus, 404);
        QCOMPARE(content.Content, notUtf8);
        // SourceURL includes the query string that was sent.
        QCOMPARE(content.SourceURL, url + "?x=1");
        QCOMPARE(content.ErrorCode, 0);
        QCOMPARE(content.ErrorMessage, QString());
    }

    void failuresCarryTheirNumberAndMessageOnly_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("trickleMs");
        QTest::newRow("refused") << true << 0 << "http" << 0;
        QTest::newRow("dropped") << false << 0 << "http" << 0;
        QTest::newRow("timed out") << false << 3000 << "http" << 0;
        // A byte every 100 ms keeps the connection busy; the deadline still ends it.
        QTest::newRow("trickling past the deadline") << false << 1 << "http" << 100;
        // A server that cannot prove itself over TLS gives no answer, only a failure.
        QTest::newRow("no TLS") << false << 50 << "https" << 0;
    }

    void failuresCarryTheirNumberAndMessageOnly() {
        QFETCH(bool, refused);
        QFETCH(int, delayMs);
        QFETCH(QString, scheme);
        QFETCH(int, trickleMs);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply reply;
        // The trickle row sends 40 bytes at one byte per 100 ms, about 4 seconds, which is past
        // the one-second deadline.
        reply.body = trickleMs ? QByteArray(40, 'x') : QByteArray("late");
        reply.trickleMs = trickleMs;
        reply.delayMs = delayMs;
        // A delay of 0 means the connection is dropped. The 3000 ms delay outlasts the deadline,
        // and the TLS row points an https address at a plain server.
        reply.dropConnection = delayMs == 0;
        server.SetReply("/r", reply);
        // The refused row connects to a port where nothing listens, rather than to the server.
        const quint16 port = refused ? LoopbackHttpServer::RefusingPort() : server.Port();
        const QString base = QString("%1://127.0.0.1:%2").arg(scheme).arg(port);
        WebRequest request;
        request.TimeoutSeconds = 1;
        const HTTPContent content = Run(request, "GET", "", base + "/r");
        // Every kind of failure leaves only its code and message; status, content and SourceURL
        // stay empty.
        QCOMPARE(content.Status, Statuses::Failed);
        QVERIFY(content.ErrorCode != 0);
        QVERIFY(!content.ErrorMessage.isEmpty());
        QCOMPARE(content.HTTPStatus, 0);
        QCOMPARE(content.Content, QByteArray());
        QCOMPARE(content.SourceURL, QString());
    }

    void cancelEndsTheRequestAndNothingArrivesAfterwards() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply reply;
        reply.body = "{}";
        reply.delayMs = 300;
        server.SetReply("/slow", reply);
        WebRequest request;
        QSignalSpy finished(&request, &WebRequest::Finished);
        // The cancel after 20 ms comes long before the 300 ms delayed answer.
        const HTTPContent content = Run(request, "GET", "", server.BaseUrl().toString() + "/slow", 20);
        QCOMPARE(content.Status, Statuses::Cancelled);
        // Waits past the delayed answer: Finished must have fired only once, and the late reply
        // must not overwrite the cancelled record.
        QTest::qWait(500);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(request.ReturnContent().Status, Statuses::Cancelled);
        QCOMPARE(request.ReturnContent().Content, QByteArray());
        QCOMPARE(request.ReturnContent().HTTPStatus, 0);
    }

    void twoRequestsKeepTheirOwnRecords() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/a", 200, "first");
        server.SetReply("/b", 500, "second");
        WebRequest one;
        WebRequest two;
        const HTTPContent a = Run(one, "GET", "", server.BaseUrl().toString() + "/a");
        const HTTPContent b = Run(two, "GET", "", server.BaseUrl().toString() + "/b");
        QCOMPARE(a.Content, QByteArray("first"));
        QCOMPARE(a.HTTPStatus, 200);
        QCOMPARE(b.Content, QByteArray("second"));
        QCOMPARE(b.HTTPStatus, 500);
        // The first request's record still holds its own content after the second request has run.
        QCOMPARE(one.ReturnContent().Content, QByteArray("first"));
    }
};

PLENMOOR_TEST(TestWebRequest)
#include "TestWebRequest.moc"
