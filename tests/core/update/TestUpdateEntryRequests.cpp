// What an update entry fetches for itself: release notes named by a URL at their start, and its picture.
#include "LoopbackHttpServer.h"
#include "TestRegistry.h"
#include "core/update/UpdateInformation.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Encodes a solid red picture of the given size as PNG bytes in memory, so the server can serve a
// real image without any file.
QByteArray Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What the entry stores when no HTML is left: for blank notes, and for notes that are only a URL
// line.
const QString kPlaceholder = QStringLiteral("<b>NO UPDATE INFORMATION</b>");

} // namespace

class TestUpdateEntryRequests : public QObject {
    Q_OBJECT
private slots:
    // Each row's "URL" is replaced by the server's address. A URL counts only at the very start,
    // after nothing but spaces, and followed by a line break. It may also sit inside an HTML
    // comment. The line and its blanks are then dropped: "  URL/notes  \r\n  <p>Below</p>\n"
    // stores "<p>Below</p>". A tab before it, text before it or no line break after it leaves the
    // notes untouched and starts no request.
    void releaseNotesSetter_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fetches");
        QTest::newRow("plain HTML") << "<p>New</p>"
                                    << "<p>New</p>" << false;
        QTest::newRow("blank") << " \n\t" << kPlaceholder << false;
        QTest::newRow("URL line then HTML") << "  URL/notes  \r\n  <p>Below</p>\n"
                                            << "<p>Below</p>" << true;
        QTest::newRow("URL in a comment") << "<!-- URL/notes --><p>After</p>"
                                          << "<p>After</p>" << true;
        QTest::newRow("URL line only") << "URL/notes\n" << kPlaceholder << true;
        QTest::newRow("URL without line break") << "URL/notes"
                                                << "URL/notes" << false;
        QTest::newRow("URL after other text") << "See URL/notes\n<p/>"
                                              << "See URL/notes\n<p/>" << false;
        QTest::newRow("URL indented with a tab") << "\tURL/notes\n<p/>"
                                                 << "\tURL/notes\n<p/>" << false;
    }

    void releaseNotesSetter() {
        QFETCH(QString, notes);
        QFETCH(QString, stored);
        QFETCH(bool, fetches);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/notes", 200, "<p>Fetched</p>", "text/html");
        // The same replacement is made in the notes and in the expected text, so both hold the
        // real address.
        const QString base = server.BaseUrl().toString();
        Vesk::UpdateInformation entry;
        // The spy counts the arrivals checked at the end: one when a fetch is expected, none
        // otherwise.
        QSignalSpy received(&entry, &Vesk::UpdateInformation::ReleaseNotesReceived);
        entry.SetReleaseNotes(QString(notes).replace("URL", base));
        QCOMPARE(entry.ReleaseNotes(), QString(stored).replace("URL", base));
        if (fetches) {
            // After the reply, DisplayReleaseNotes shows the fetched body rather than the stored
            // text.
            QVERIFY(received.wait(5000));
            QCOMPARE(entry.DisplayReleaseNotes(), QStringLiteral("<p>Fetched</p>"));
            QCOMPARE(server.Requests().size(), 1);
            // The request must ask not to be served from a cache.
            QCOMPARE(server.Requests().front().headers.value("cache-control"),
                     QByteArray("private, no-cache, max-age=0"));
            QCOMPARE(server.Requests().front().headers.value("pragma"), QByteArray("no-cache"));
            // A new assignment drops what was fetched.
            entry.SetReleaseNotes(QStringLiteral("<p>Other</p>"));
            QCOMPARE(entry.DisplayReleaseNotes(), QStringLiteral("<p>Other</p>"));
        } else {
            // Waits 100 ms so that a request started by mistake would have reached the server
            // before its log is checked.
            QTest::qWait(100);
            QVERIFY(server.Requests().isEmpty());
        }
        QCOMPARE(received.count(), fetches ? 1 : 0);
    }

    // Replies that must not replace the notes: error statuses even with an HTML body, and a
    // success whose body is only whitespace.
    void unusableNotesReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray("<p>Not here</p>");
        QTest::newRow("server error page") << 500 << QByteArray("<p>Oops</p>");
        QTest::newRow("blank body") << 200 << QByteArray(" \n ");
    }

    void unusableNotesReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.SetReply("/notes", status, body, "text/html");
        Vesk::UpdateInformation entry;
        QSignalSpy received(&entry, &Vesk::UpdateInformation::ReleaseNotesReceived);
        entry.SetReleaseNotes(server.BaseUrl().toString() + "/notes\n<p>Stored</p>");
        // Waits for the one request, then another 100 ms so its reply has been handled before the
        // signal count is checked.
        QTRY_COMPARE(server.Requests().size(), 1);
        QTest::qWait(100);
        QCOMPARE(received.count(), 0);
        // With no usable reply, the display falls back to the HTML stored below the URL line.
        QCOMPARE(entry.DisplayReleaseNotes(), QStringLiteral("<p>Stored</p>"));
    }

    void notesInTheDeclaredCharset() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        // Declares ISO-8859-1 with blanks around '=' and single quotes, so byte E9 must be read as
        // é.
        server.SetReply("/latin1", 200, "<meta charset = 'ISO-8859-1'><p>Caf\xe9</p>", "text/html");
        // Declares no charset: the two bytes C3 A9 must give the same é, read as UTF-8.
        server.SetReply("/utf8", 200, "<p>Caf\xc3\xa9</p>", "text/html");
        for (const char* path : {"/latin1", "/utf8"}) {
            // A fresh entry and spy for each path, so each wait sees only its own reply.
            Vesk::UpdateInformation entry;
            QSignalSpy received(&entry, &Vesk::UpdateInformation::ReleaseNotesReceived);
            entry.SetReleaseNotes(server.BaseUrl().toString() + QLatin1String(path) + "\n");
            QVERIFY(received.wait(5000));
            QVERIFY2(entry.DisplayReleaseNotes().contains(QStringLiteral("Caf\u00e9")), path);
        }
    }

    // A blank ImageURL starts no request. The first Image() call starts a fetch and returns a null
    // picture until the reply comes. ImageScale 2 halves the size: 1600x1200 pixels give 800x600.
    void picture() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply slow;
        slow.body = Png(1600, 1200);
        slow.contentType = "image/png";
        // The 200 ms delay keeps the first request open long enough for the second read to cancel
        // it.
        slow.delayMs = 200;
        server.SetReply("/p.png", slow);
        server.SetReply("/text", 200, "not a picture", "image/png");
        server.SetReply("/error", 500, Png(10, 10), "image/png");

        Vesk::UpdateInformation entry;
        QVERIFY(entry.Image().isNull());
        entry.ImageURL = QStringLiteral("  ");
        QVERIFY(entry.Image().isNull());
        QTest::qWait(50);
        QVERIFY(server.Requests().isEmpty());

        entry.ImageURL = server.BaseUrl().toString() + "/p.png";
        entry.ImageScale = 2;
        QSignalSpy received(&entry, &Vesk::UpdateInformation::ImageReceived);
        QVERIFY(entry.Image().isNull());
        QTRY_COMPARE(server.Requests().size(), 1);
        // A second read before the picture came cancels the first request and starts another.
        QVERIFY(entry.Image().isNull());
        QVERIFY(received.wait(5000));
        // Longer than the delay, so a reply to the cancelled request would have arrived and been
        // counted by now.
        QTest::qWait(300);
        QCOMPARE(received.count(), 1);
        QCOMPARE(server.Requests().size(), 2);
        QCOMPARE(entry.Image().deviceIndependentSize(), QSizeF(800, 600));
        // Reading the picture once it has come starts no third request.
        QCOMPARE(server.Requests().size(), 2);

        for (const char* path : {"/text", "/error"}) {
            Vesk::UpdateInformation other;
            QSignalSpy otherReceived(&other, &Vesk::UpdateInformation::ImageReceived);
            other.ImageURL = server.BaseUrl().toString() + QLatin1String(path);
            // The server's log is shared across the loop, so the expected count is taken from its
            // current size.
            const qsizetype expected = server.Requests().size() + 1;
            other.Image();
            QTRY_COMPARE(server.Requests().size(), expected);
            QTest::qWait(100);
            // Neither an error page nor bytes that are no picture become the picture.
            QCOMPARE(otherReceived.count(), 0);
        }
    }

    // The entry is destroyed while its reply is still 200 ms away. Waiting 400 ms lets that reply
    // arrive with no entry left; the test passes if nothing crashes.
    void entryGoneBeforeTheReply() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply slow;
        slow.body = "<p>Late</p>";
        slow.delayMs = 200;
        server.SetReply("/notes", slow);
        auto entry = std::make_unique<Vesk::UpdateInformation>();
        entry->SetReleaseNotes(server.BaseUrl().toString() + "/notes\n");
        QTRY_COMPARE(server.Requests().size(), 1);
        // The reply comes to nobody: nothing may touch the entry that is gone.
        entry.reset();
        QTest::qWait(400);
    }
};

PLENMOOR_TEST(TestUpdateEntryRequests)
#include "TestUpdateEntryRequests.moc"
