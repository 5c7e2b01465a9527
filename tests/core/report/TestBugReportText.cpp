// The report text, its mail and its file name for a fixed error.
#include "TestRegistry.h"

#include "core/report/BugReport.h"

#include <QTest>
#include <QUrlQuery>

namespace {

// Every field is fixed, including the time, so the report text can be compared byte for byte with
// kMailed.
BugReport::Details FixedError() {
    BugReport::Details details;
    details.ErrorType = QStringLiteral("RuntimeException: KeyNotFoundException");
    details.Location = QStringLiteral("App.Event_Open()");
    details.StackText = QStringLiteral("Sub App.Event_Open()\nSub App.Startup()");
    // The leading spaces and trailing break are kept as they are: the spaces follow the label, and
    // the break ends that line.
    details.Description = QStringLiteral("  clicked Start\n");
    details.EmailAddress = QStringLiteral("support@plenmoor.example");
    details.Occurred = QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7));
    details.SystemLine = QStringLiteral("Linux 64-bit Version: Debian GNU/Linux 12 (bookworm)");
    return details;
}

// The expected order is type, time, location, system line, description and then stack, with blank
// lines between; "Stack: " keeps its trailing space, and each stack line ends with a break.
const char* const kMailed = "RuntimeException: KeyNotFoundException\n"
                            "DateTime: 2026-12-12 09:05:07\n"
                            "Location: App.Event_Open()\n"
                            "\n"
                            "Linux 64-bit Version: Debian GNU/Linux 12 (bookworm)\n"
                            "\n"
                            "User description:   clicked Start\n"
                            "\n"
                            "\n"
                            "Stack: \n"
                            "Sub App.Event_Open()\n"
                            "Sub App.Startup()\n";

} // namespace

class TestBugReportText : public QObject {
    Q_OBJECT
private slots:
    void reportTextAsMailedAndAsSaved() {
        BugReport::Details details = FixedError();
        QCOMPARE(BugReport::ReportText(details, false), QString::fromLatin1(kMailed));
        // The saved form puts a request naming the address, followed by a blank line, ahead of the
        // same mailed text.
        QCOMPARE(BugReport::ReportText(details, true),
                 QStringLiteral("Please email this file to support@plenmoor.example.  Thanks!\n\n") +
                     QString::fromLatin1(kMailed));

        details.OtherMessages = QStringLiteral("assumption");
        QCOMPARE(BugReport::ReportText(details, false),
                 QString::fromLatin1(kMailed) + QStringLiteral("\n\nOther Messages: assumption"));

        BugReport::Details empty = FixedError();
        empty.Location.clear();
        empty.StackText.clear();
        const QStringList lines = BugReport::ReportText(empty, false).split('\n');
        // An empty location still writes its label as the third line.
        QCOMPARE(lines.at(2), QStringLiteral("Location: "));
        QCOMPARE(lines.at(lines.indexOf(QStringLiteral("Stack: ")) + 1), QString());
        // With no stack, the line after the label is empty and the text still ends with a break.
        QCOMPARE(lines.last(), QString());
    }

    void mailSubjectAndUrl() {
        // The name, ":v", the version and "Bug_Report" are joined with no spaces.
        QCOMPARE(BugReport::MailSubject(QStringLiteral("Plenmoor"), QStringLiteral("1.2.1")),
                 QStringLiteral("Plenmoor:v1.2.1Bug_Report"));
        const QString body = QStringLiteral("Line one & two\nLine ? three = 100%");
        const QUrl url = BugReport::MailtoUrl(QStringLiteral("support@plenmoor.example"),
                                              QStringLiteral("Plenmoor:v1.2.1Bug_Report"), body);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("support@plenmoor.example"));
        const QString encoded = QString::fromLatin1(url.toEncoded());
        QVERIFY(encoded.startsWith(QStringLiteral("mailto:support%40plenmoor.example?subject=")));
        // The characters &, ?, = and % and the line break are percent-encoded, so they cannot
        // split the query or end the body early.
        QVERIFY(encoded.contains(
            QStringLiteral("&body=Line%20one%20%26%20two%0ALine%20%3F%20three%20%3D%20100%25")));
        const QUrlQuery query(url);
        // Fully decoding the query gives back the exact body.
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
        QCOMPARE(BugReport::EncodeURL(QString()), QString());
    }

    void fileNameAndSystemLine() {
        // The colons of the time become hyphens, so the name is usable as a file name.
        QCOMPARE(BugReport::DefaultFileName(QDateTime(QDate(2026, 12, 12), QTime(15, 4, 5))),
                 QStringLiteral("Error Report 2026-12-12 15-04-05.txt"));
        // This check expects a 64-bit Linux host.
        QVERIFY(BugReport::SystemInformation().startsWith(QStringLiteral("Linux 64-bit Version: ")));
    }
};

PLENMOOR_TEST(TestBugReportText)
#include "TestBugReportText.moc"
