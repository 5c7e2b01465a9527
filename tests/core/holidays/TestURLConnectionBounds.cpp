// The holiday connection's size limit at its edge: an answer of exactly the limit is kept whole, announced
// or not, and a connection that sends again counts the new answer from zero.
#include "LoopbackHttpServer.h"
#include "TestRegistry.h"

#include "core/holidays/ProgramURLConnection.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr qint64 kLimit = 64 * 1024;

QByteArray Body(qint64 size) {
    return QByteArray(size, 'h');
}

// Sends and waits for the first outcome (a generous wait that only detects a hang); the content received,
// or a description of the other outcome.
QByteArray Fetch(ProgramURLConnection& connection, const QUrl& url) {
    QSignalSpy received(&connection, &ProgramURLConnection::PostContentReceived);
    QSignalSpy tooLarge(&connection, &ProgramURLConnection::PostContentTooLarge);
    QSignalSpy failed(&connection, &ProgramURLConnection::PostError);
    connection.Send(QStringLiteral("GET"), url, 20);
    (void)QTest::qWaitFor([&] { return received.count() + tooLarge.count() + failed.count() > 0; }, 30000);
    if (!tooLarge.isEmpty())
        return "(too large)";
    if (!failed.isEmpty())
        return "(failed: " + failed.front().at(1).toString().toUtf8() + ")";
    return received.isEmpty() ? "(nothing)" : received.front().at(2).toByteArray();
}

} // namespace

class TestURLConnectionBounds : public QObject {
    Q_OBJECT
private slots:
    void answersWithinTheLimitAreKeptWhole_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<bool>("announced");
        QTest::newRow("exactly the limit, announced") << QList<qint64>{kLimit} << true;
        QTest::newRow("exactly the limit, not announced") << QList<qint64>{kLimit} << false;
        // Together the two pass the limit; each alone is within it.
        QTest::newRow("two answers in turn, each over half the limit")
            << QList<qint64>{kLimit / 2 + 1000, kLimit / 2 + 2000} << true;
    }

    void answersWithinTheLimitAreKeptWhole() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(bool, announced);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        for (const qint64 size : sizes) {
            LoopbackHttpServer::Reply reply;
            reply.body = Body(size);
            reply.announceLength = announced;
            server.QueueReply("/holidays", reply);
        }
        ProgramURLConnection connection;
        connection.MaxContentBytes = kLimit;
        for (const qint64 size : sizes) {
            const QByteArray content = Fetch(connection, QUrl(server.BaseUrl().toString() + "/holidays"));
            QVERIFY2(content == Body(size), content.left(80).constData());
        }
    }
};

PLENMOOR_TEST(TestURLConnectionBounds)
#include "TestURLConnectionBounds.moc"
