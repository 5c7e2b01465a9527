// The public-holiday lookup against a loopback service: every way it can end, what the user is told, and
// that the table is left exactly as it was after every failure.
#include "Fixtures.h"
#include "LoopbackHttpServer.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/document/Database.h"
#include "core/holidays/PublicHolidayLookup.h"
#include "core/holidays/WebRequest.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

using PublicHolidayLookup::Ending;

namespace {

// Waits for each request in an event loop, as the sheet does; cancels the numbered request if asked.
class LoopRunner : public WebRequestRunner {
public:
    // The number of the request to cancel, counted from 1 and compared with the size of
    // statusTexts; 0 never matches because the first request already makes the count 1.
    int cancelOnCall = 0;
    // Copied into each WebRequest before it starts, so a test can shorten the deadline for every
    // request in one lookup.
    int timeoutSeconds = 60;
    // Gets one entry per request, so its size is the number of requests the lookup made.
    QStringList statusTexts;

    HTTPContent RequestData(const QString& method, const QString& parameters, const QString& url,
                            const QString& statusText) override {
        // Appended before Start, so a request that fails to start is still counted, and the cancel
        // check below compares against this request's own number.
        statusTexts << statusText;
        WebRequest request;
        request.TimeoutSeconds = timeoutSeconds;
        QEventLoop loop;
        // Connected before Start. Together with the IsFinished check below, this means a request
        // that ends during Start never leaves exec waiting for a Finished that has already gone.
        QObject::connect(&request, &WebRequest::Finished, &loop, &QEventLoop::quit);
        if (!request.Start(method, parameters, url))
            return request.ReturnContent();
        // A cancel after 30 ms comes well before the 400 ms delay that the cancel rows give each
        // reply.
        if (statusTexts.size() == cancelOnCall)
            QTimer::singleShot(30, &request, &WebRequest::Cancel);
        if (!request.IsFinished())
            loop.exec();
        return request.ReturnContent();
    }
};

// Builds a body in the service's shape: a meta code of 200 and a response.holidays array whose
// items have name, description, date.iso and date.datetime.year. Name and date are pasted in
// without JSON escaping. Answer({}) gives an empty holidays array.
QByteArray Answer(const QList<QPair<const char*, const char*>>& holidays) {
    QByteArray list;
    for (const auto& [iso, name] : holidays) {
        if (!list.isEmpty())
            list += ',';
        list += QByteArray(R"({"name":")") + name + R"(","description":"x","date":{"iso":")" + iso +
                R"(","datetime":{"year":2027}}})";
    }
    return R"({"meta":{"code":200},"response":{"holidays":[)" + list + "]}}";
}

// Three national holidays. 2027-01-01 is already in the table and is not added again. The date
// with a time and offset is expected in the table as 2027-01-26, its date part only.
const QByteArray kNational = Answer({{"2027-01-01", "New Year's Day"},
                                     {"2027-01-26T00:00:00+11:00", "Australia Day"},
                                     {"2027-04-25", "Anzac Day"}});
// Local holidays covering the edge cases. 2027-04-25 was already added by the national pass, so
// only "Anzac Day" stays. The impossible date 2027-13-40 is never stored. Of the two names on
// 2027-10-04, only Labour Day ends up in the table.
const QByteArray kLocal = Answer({{"2027-04-25", "Anzac Day (NSW)"},
                                  {"2027-08-02", "Bank Holiday"},
                                  {"2027-13-40", "Not A Day"},
                                  {"2027-10-04", "Early Name"},
                                  {"2027-10-04", "Labour Day"}});
const QByteArray kNothing = Answer({});

// The rows every endings row starts with, as Table() renders them: an empty date shows as
// "|Undated" and a NULL date as "NULL|Null Date". The lookup must cope with them and leave them as
// they are.
const QStringList kBefore = {"2027-01-01|Hand Entered", "|Undated", "NULL|Null Date"};

// Renders each row as date|name in insertion order. IFNULL spells a NULL date as NULL, so it stays
// distinct from an empty date.
QStringList Table() {
    QStringList rows;
    const RowSet set = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT IFNULL(SQLDate, 'NULL') AS D, Name FROM PublicHolidays ORDER BY PubHol_ID"));
    for (qsizetype i = 0; i < set.RowCount(); ++i)
        rows << set.Value(i, "D").StringValue() + "|" + set.Value(i, "Name").StringValue();
    return rows;
}

} // namespace

class TestPublicHolidayLookup : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this after every test function and data row, putting the default address back
    // once each loopback server has gone.
    void cleanup() { PublicHolidayLookup::SetBaseAddressForTesting(QString()); }

    // Each row gives the replies to the national and the local request and the expected ending,
    // message, request count and final table.
    void endings_data() {
        QTest::addColumn<int>("nationalStatus"); // 0: the connection is closed without an answer
        QTest::addColumn<QByteArray>("nationalBody");
        QTest::addColumn<int>("localStatus");
        QTest::addColumn<QByteArray>("localBody");
        QTest::addColumn<int>("cancelOnCall");
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("message"); // the start of the one message shown; empty for none
        QTest::addColumn<int>("requests");
        // The table expected straight after the lookup and again after the wait for late answers.
        QTest::addColumn<QStringList>("after");

        // The added rows follow kBefore in the order the two passes insert them, national first.
        const QStringList added = kBefore + QStringList{"2027-01-26|Australia Day", "2027-04-25|Anzac Day",
                                                        "2027-08-02|Bank Holiday", "2027-10-04|Labour Day"};
        const QString http = "There was an error retrieving information from Calendarific. HTTP Status: %1. "
                             "Please try again later.";
        const QString notJson = "There was an error retrieving information from Calendarific.";
        // Has no final full stop, so startsWith matches whatever detail follows it.
        const QString missing = "There was an error retrieving information from Calendarific";
        // A holiday object with a name but no date member.
        const QByteArray noDate = R"({"response":{"holidays":[{"name":"Bank Holiday"}]}})";

        // Both passes succeed, so four rows are added (7 rows after, 3 before) and no message is
        // shown.
        QTest::newRow("added") << 200 << kNational << 200 << kLocal << 0 << int(Ending::Added) << "" << 2
                               << added;
        // A holiday that is already present counts as nothing new, just like an empty list.
        QTest::newRow("none new") << 200 << Answer({{"2027-01-01", "New Year's Day"}}) << 200 << kNothing << 0
                                  << int(Ending::NoneNew) << "No new holidays found" << 2 << kBefore;
        QTest::newRow("both empty") << 200 << kNothing << 200 << kNothing << 0 << int(Ending::NoneNew)
                                    << "No new holidays found" << 2 << kBefore;
        // A failed first request ends the lookup, so the local request is never sent and only one
        // request is counted.
        QTest::newRow("first 401") << 401 << QByteArray(R"({"meta":{"code":401}})") << 200 << kLocal << 0
                                   << int(Ending::HTTPError) << http.arg(401) << 1 << kBefore;
        // A failure on the second request also discards everything the national pass found, so the
        // table stays at kBefore.
        QTest::newRow("second 500") << 200 << kNational << 500 << QByteArray("oops") << 0
                                    << int(Ending::HTTPError) << http.arg(500) << 2 << kBefore;
        QTest::newRow("first not JSON") << 200 << QByteArray("<html>busy</html>") << 200 << kLocal << 0
                                        << int(Ending::NotJSON) << notJson << 1 << kBefore;
        QTest::newRow("second not JSON") << 200 << kNational << 200 << QByteArray("{\"response\":") << 0
                                         << int(Ending::NotJSON) << notJson << 2 << kBefore;
        // "Fete" with its e-circumflex as the single byte of a Latin-1 text.
        const QByteArray latin1 = Answer({{"2027-03-03", "F?te"}}).replace('?', char(0xea));
        QTest::newRow("first not UTF-8")
            << 200 << latin1 << 200 << kLocal << 0 << int(Ending::NotJSON) << notJson << 1 << kBefore;
        QTest::newRow("second not UTF-8")
            << 200 << kNational << 200 << latin1 << 0 << int(Ending::NotJSON) << notJson << 2 << kBefore;
        QTest::newRow("first lacks holidays") << 200 << QByteArray(R"({"response":{}})") << 200 << kLocal << 0
                                              << int(Ending::MissingMember) << missing << 1 << kBefore;
        QTest::newRow("second lacks a date") << 200 << kNational << 200 << noDate << 0
                                             << int(Ending::MissingMember) << missing << 2 << kBefore;
        // A response that is an array rather than an object ends the same way as a member that is
        // absent.
        QTest::newRow("response of another kind")
            << 200 << QByteArray(R"({"response":[]})") << 200 << kLocal << 0 << int(Ending::MissingMember)
            << missing << 1 << kBefore;
        QTest::newRow("name of another kind")
            << 200 << kNational << 200
            << QByteArray(R"({"response":{"holidays":[{"name":3,"date":{"iso":"2027-02-02"}}]}})") << 0
            << int(Ending::MissingMember) << missing << 2 << kBefore;
        // A status of 0 makes the server drop the local connection. The runner still counts two
        // requests, because a retry by the network layer reaches the catch-all drop reply rather
        // than the runner.
        QTest::newRow("second connection dropped")
            << 200 << kNational << 0 << QByteArray() << 0 << int(Ending::RequestFailed)
            << "An error occured. Error Code: 2. " << 2 << kBefore;
        // A cancel shows no message and ends the lookup on the cancelled request.
        QTest::newRow("first cancelled")
            << 200 << kNational << 200 << kLocal << 1 << int(Ending::Cancelled) << "" << 1 << kBefore;
        QTest::newRow("second cancelled")
            << 200 << kNational << 200 << kLocal << 2 << int(Ending::Cancelled) << "" << 2 << kBefore;
    }

    void endings() {
        QFETCH(int, nationalStatus);
        QFETCH(QByteArray, nationalBody);
        QFETCH(int, localStatus);
        QFETCH(QByteArray, localBody);
        QFETCH(int, cancelOnCall);
        QFETCH(int, ending);
        QFETCH(QString, message);
        QFETCH(int, requests);
        QFETCH(QStringList, after);

        Fixtures::NewDocument();
        Fixtures::Exec({"INSERT INTO PublicHolidays(SQLDate, Name) VALUES('2027-01-01', 'Hand Entered')",
                        "INSERT INTO PublicHolidays(SQLDate, Name) VALUES('', 'Undated')",
                        "INSERT INTO PublicHolidays(SQLDate, Name) VALUES(NULL, 'Null Date')"});
        // Cleared after the fixture inserts, so Changed() afterwards reflects only what the lookup
        // did.
        Module_Database::SetChanged(false);

        LoopbackHttpServer server;
        QVERIFY(server.Start());
        const QString path = "/api/v2/holidays";
        // Queued in order: the national request takes the first reply and the local request the
        // second.
        for (auto [status, body] :
             {std::pair{nationalStatus, nationalBody}, std::pair{localStatus, localBody}}) {
            LoopbackHttpServer::Reply reply;
            reply.status = status;
            reply.body = body;
            reply.dropConnection = status == 0;
            // A slow answer, so that a cancel comes first.
            reply.delayMs = cancelOnCall ? 400 : 0;
            server.QueueReply(path, reply);
        }
        // Anything beyond the two answers (the network layer's own retry of a dropped GET) is dropped too.
        LoopbackHttpServer::Reply drop;
        drop.dropConnection = true;
        server.SetReply(path, drop);
        PublicHolidayLookup::SetBaseAddressForTesting(server.BaseUrl().toString());

        ScriptedDialogsGuard dialogs;
        LoopRunner runner;
        runner.cancelOnCall = cancelOnCall;
        // The year function is called for each request; here it returns 2027 every time.
        const auto outcome =
            PublicHolidayLookup::SearchForPublicHolidays([] { return QString("2027"); }, runner);

        QCOMPARE(int(outcome.ending), ending);
        QCOMPARE(Table(), after);
        // Only an Added ending may mark the document as changed; every failure must leave the flag
        // as it was.
        QCOMPARE(Module_Database::Changed(), outcome.ending == Ending::Added);
        // For the "added" row this is 4, the difference between the 7 expected rows and the 3 in
        // kBefore.
        QCOMPARE(outcome.inserted, qint64(after.size() - kBefore.size()));
        const QStringList shown = dialogs->Texts();
        if (message.isEmpty()) {
            QCOMPARE(shown, QStringList());
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown[0].startsWith(message), qPrintable(shown[0]));
        }
        QCOMPARE(runner.statusTexts.size(), requests);
        // A cancelled request's answer may still reach the server later; the lookup has ended by then.
        QTest::qWait(cancelOnCall ? 500 : 0);
        QCOMPARE(Table(), after);
        // A nonzero autocommit means no transaction is open, so every ending, including a failure,
        // must have committed or rolled back.
        QVERIFY2(sqlite3_get_autocommit(Module_Database::DB().Handle()), "a transaction was left open");
    }

    // takeFirst gives 2027 and then 2028, which proves the year is read again for each request and
    // not once per lookup.
    void requestsCarryTheKeyTheRegionAndTheYearReadForEachRequest() {
        Fixtures::NewDocument();
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        // SetReply serves every request the same empty answer, so both passes run.
        server.SetReply("/api/v2/holidays", 200, kNothing);
        PublicHolidayLookup::SetBaseAddressForTesting(server.BaseUrl().toString());
        ScriptedDialogsGuard dialogs;
        LoopRunner runner;
        QStringList years = {"2027", "2028"};
        PublicHolidayLookup::SearchForPublicHolidays([&years] { return years.takeFirst(); }, runner);

        QCOMPARE(server.Requests().size(), 2);
        const QString key = Module_Encrypted::MyCalendarificAPIKey();
        QCOMPARE(server.Requests()[0].method, QByteArray("GET"));
        QCOMPARE(QString(server.Requests()[0].target),
                 "/api/v2/holidays?api_key=" + key + "&country=au&location=au-nsw&year=2027&type=national");
        QCOMPARE(QString(server.Requests()[1].target),
                 "/api/v2/holidays?api_key=" + key + "&country=au&location=au-nsw&year=2028&type=local");
        QCOMPARE(runner.statusTexts,
                 QStringList({"Retrieving national holidays...", "Retrieving local holidays..."}));
        // Only the key's length is checked; its value is taken from the module and never written
        // out here.
        QCOMPARE(key.size(), 40);
    }

    void answerOverTheLimitIsRefused_data() {
        QTest::addColumn<int>("onCall");
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<bool>("bodyHeldBack");
        // onCall is the number of the request that receives the oversized reply.
        QTest::newRow("national, announced") << 1 << true << false;
        QTest::newRow("national, not announced") << 1 << false << false;
        QTest::newRow("local, not announced") << 2 << false << false;
        // Only the header comes, and the connection stays open: the announced length alone must refuse
        // it, or the request would wait for the deadline and end with the error-code message.
        QTest::newRow("national, announced, body held back") << 1 << true << true;
        QTest::newRow("local, announced, body held back") << 2 << true << true;
    }

    // A well-formed answer just past 4 MB: read whole it would add a holiday.
    void answerOverTheLimitIsRefused() {
        QFETCH(int, onCall);
        QFETCH(bool, announceLength);
        QFETCH(bool, bodyHeldBack);
        Fixtures::NewDocument();
        Fixtures::Exec({"INSERT INTO PublicHolidays(SQLDate, Name) VALUES('2027-01-01', 'Hand Entered')"});
        // A 4 MiB name, so the JSON around it pushes the body just past the limit.
        const QByteArray longName(4 * 1024 * 1024, 'x');
        LoopbackHttpServer::Reply huge;
        huge.body = Answer({{"2027-06-06", longName.constData()}});
        huge.announceLength = announceLength;
        // The body's length is announced, but nothing of the body is sent and the connection is
        // held open.
        if (bodyHeldBack) {
            huge.announcedLength = huge.body.size();
            huge.body.clear();
            huge.holdOpen = true;
        }
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        // When the huge reply goes to the local request, a normal national answer is queued ahead
        // of it.
        if (onCall == 2)
            server.QueueReply("/api/v2/holidays", 200, kNational);
        server.QueueReply("/api/v2/holidays", huge);
        PublicHolidayLookup::SetBaseAddressForTesting(server.BaseUrl().toString());
        ScriptedDialogsGuard dialogs;
        LoopRunner runner;
        // A short deadline keeps a wrong wait from holding up the test for long.
        runner.timeoutSeconds = 10;
        const auto outcome =
            PublicHolidayLookup::SearchForPublicHolidays([] { return QString("2027"); }, runner);
        QCOMPARE(outcome.ending, Ending::TooLarge);
        QCOMPARE(dialogs->Texts(),
                 QStringList("There was an error retrieving information from Calendarific."));
        // Even after a successful national pass, nothing from it is kept.
        QCOMPARE(Table(), QStringList("2027-01-01|Hand Entered"));
        QCOMPARE(runner.statusTexts.size(), onCall);
        QVERIFY2(sqlite3_get_autocommit(Module_Database::DB().Handle()), "a transaction was left open");
    }

    // Each byte comes long before a per-byte time-out would strike; the deadline covers the whole answer.
    void tricklingAnswerEndsAtTheDeadline() {
        Fixtures::NewDocument();
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply trickle;
        trickle.body = kNational;
        // Two bytes every 40 ms makes the whole national answer take well over the one-second
        // deadline.
        trickle.trickleMs = 40;
        trickle.trickleBytes = 2;
        server.SetReply("/api/v2/holidays", trickle);
        PublicHolidayLookup::SetBaseAddressForTesting(server.BaseUrl().toString());
        ScriptedDialogsGuard dialogs;
        LoopRunner runner;
        runner.timeoutSeconds = 1;
        const auto outcome =
            PublicHolidayLookup::SearchForPublicHolidays([] { return QString("2027"); }, runner);
        QCOMPARE(outcome.ending, Ending::RequestFailed);
        QCOMPARE(dialogs->Texts(),
                 QStringList("An error occured. Error Code: 4. No complete answer within 1 seconds"));
        // A fresh document has no holidays, and the failure adds none.
        QCOMPARE(Table(), QStringList());
        QCOMPARE(runner.statusTexts.size(), 1);
    }

    void refusedConnectionWritesNothing() {
        Fixtures::NewDocument();
        // Nothing listens on this port, so the connection is refused before any answer; the
        // message carries error code 1.
        PublicHolidayLookup::SetBaseAddressForTesting(
            QString("http://127.0.0.1:%1").arg(LoopbackHttpServer::RefusingPort()));
        ScriptedDialogsGuard dialogs;
        LoopRunner runner;
        const auto outcome =
            PublicHolidayLookup::SearchForPublicHolidays([] { return QString("2027"); }, runner);
        QCOMPARE(outcome.ending, Ending::RequestFailed);
        QCOMPARE(dialogs->Texts(), QStringList("An error occured. Error Code: 1. Connection refused"));
        QCOMPARE(Table(), QStringList());
        QCOMPARE(runner.statusTexts.size(), 1);
    }

    void failedInsertRollsBackBothPasses() {
        Fixtures::NewDocument();
        // The trigger aborts only the Bank Holiday insert, which comes in the local pass. The
        // national rows inserted before it must be rolled back too, which leaves the table empty.
        Fixtures::Exec(
            {"CREATE TRIGGER NoBank BEFORE INSERT ON PublicHolidays WHEN NEW.Name = 'Bank Holiday' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END"});
        // Cleared after the trigger is created, so the final check sees only the lookup's effect.
        Module_Database::SetChanged(false);
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        server.QueueReply("/api/v2/holidays", 200, kNational);
        server.QueueReply("/api/v2/holidays", 200, kLocal);
        PublicHolidayLookup::SetBaseAddressForTesting(server.BaseUrl().toString());
        ScriptedDialogsGuard dialogs;
        LoopRunner runner;
        const auto outcome =
            PublicHolidayLookup::SearchForPublicHolidays([] { return QString("2027"); }, runner);
        QCOMPARE(outcome.ending, Ending::DatabaseError);
        QCOMPARE(dialogs->Texts(), QStringList("There was an error saving data to the PublicHolidays table"));
        QCOMPARE(Table(), QStringList());
        QVERIFY(!Module_Database::Changed());
        QVERIFY2(sqlite3_get_autocommit(Module_Database::DB().Handle()), "a transaction was left open");
    }
};

PLENMOOR_TEST(TestPublicHolidayLookup)
#include "TestPublicHolidayLookup.moc"
