// Reading pasted approved-leave text: the dates of one line, the reshaping of portal lines and the rows
// with their registrar and status.
#include "TestRegistry.h"
#include "core/import/LeaveDates.h"
#include "core/import/LeaveText.h"

#include <QTest>

using namespace Import;

namespace {

// A fixed "today" is passed to every parse, so text without a year takes 2026 and no result
// depends on the clock. For example, "Mar 5th" becomes 2026-03-05.
const QDate kToday(2026, 6, 15);

} // namespace

class TestLeaveParsing : public QObject {
    Q_OBJECT
private slots:
    void monthNamesAreComparedWhole() {
        // Only three-letter month abbreviations are accepted, in any letter case. Full names,
        // "Sept", the prefix "ma" and the empty string all give 0.
        const std::pair<const char*, int> cases[] = {{"jan", 1},   {"Mar", 3},  {"MAR", 3}, {"dec", 12},
                                                     {"March", 0}, {"Sept", 0}, {"ma", 0},  {"", 0}};
        for (const auto& [text, month] : cases)
            QCOMPARE(MonthToInteger(QString::fromUtf8(text)), month);
    }

    // Each row gives the text, the expected start and end SQL dates, and whether IsSpan() holds.
    // An empty expected date means that side was not read.
    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("span");
        auto row = [](const char* name, const QString& text, const char* start, const char* end, bool span) {
            QTest::newRow(name) << text << QString::fromLatin1(start) << QString::fromLatin1(end) << span;
        };
        row("full form", "Mar 5th, 2020 - Mar 7th, 2020", "2020-03-05", "2020-03-07", true);
        row("across a month", "Mar 30th, 2020 - Apr 2nd, 2020", "2020-03-30", "2020-04-02", true);
        row("case and no comma", "mar 5TH 2020 - MAR 7TH 2020", "2020-03-05", "2020-03-07", true);
        row("no blanks", "Mar 5th,2020-Mar 7th,2020", "2020-03-05", "2020-03-07", true);
        // The end borrows the start's month when it has only a day and a year. In the next row,
        // the start borrows the end's year.
        row("end without month", "Mar 5th - 7th, 2020", "2020-03-05", "2020-03-07", true);
        row("start year from the end", "Mar 30th - Apr 2nd, 2020", "2020-03-30", "2020-04-02", true);
        // With no year on either side, both dates take kToday's year, 2026.
        row("no year at all: today's", "Mar 28th - Apr 2nd", "2026-03-28", "2026-04-02", true);
        row("single day", "Mar 5th, 2020", "2020-03-05", "2020-03-05", true);
        row("single day without year", "Mar 5th", "2026-03-05", "2026-03-05", true);
        row("across a new year", "Dec 28th, 2020 - Jan 3rd, 2021", "2020-12-28", "2021-01-03", true);
        // A borrowed year is adjusted to keep the order. Dec 28th before "Jan 3rd, 2021" becomes
        // 2020-12-28, since December of 2021 would come after the end.
        row("borrowed start year goes back", "Dec 28th - Jan 3rd, 2021", "2020-12-28", "2021-01-03", true);
        // In the same way, Jan 3rd after "Dec 28th, 2020" moves on to 2021.
        row("borrowed end year goes on", "Dec 28th, 2020 - Jan 3rd", "2020-12-28", "2021-01-03", true);
        row("end year from the start", "Mar 5th, 2020 - Mar 7th", "2020-03-05", "2020-03-07", true);
        // The end keeps kToday's year, 2026, and the start goes back one year to 2025-12-28, as in
        // the borrowed-start case.
        row("no years across a new year", "Dec 28th - Jan 3rd", "2025-12-28", "2026-01-03", true);
        // An unknown month word on the end is not an error. The end takes the start's month and
        // gives 2020-03-07.
        row("no month word at the end", "Mar 5th, 2020 - Xyz 7th, 2020", "2020-03-05", "2020-03-07", true);
        // En and em dashes separate start from end just as a hyphen does, with or without blanks
        // around them.
        row("en dash", QString::fromUtf8("Mar 5th, 2020 \u2013 Mar 7th, 2020"), "2020-03-05", "2020-03-07",
            true);
        row("em dash", QString::fromUtf8("Mar 5th, 2020\u2014Mar 7th, 2020"), "2020-03-05", "2020-03-07",
            true);
        // More than one separator leaves both dates empty. This holds even when the third piece is
        // only a note containing a hyphen.
        row("three pieces", "Mar 5th, 2020 - Mar 7th, 2020 - Mar 9th, 2020", "", "", false);
        row("hyphen in a note", "Mar 5th, 2020 - Mar 7th, 2020 - half-day", "", "", false);
        row("year is no day", "Mar 2020", "", "", false);
        // When only the end cannot be read, the start is still returned but IsSpan() is false. A
        // caller can then show what was read without treating it as a span.
        row("end year alone cannot be read", "Mar 5th, 2020 - 2021", "2020-03-05", "", false);
        row("end still to come cannot be read", "Mar 5th, 2020 - tbc", "2020-03-05", "", false);
        row("end month and year without a day", "Mar 5th, 2020 - Apr 2020", "2020-03-05", "", false);
        row("end without a day, start without a year", "Mar 5th - Apr", "2026-03-05", "", false);
        // A separator with nothing after it reads as a single day that ends on its start.
        row("nothing after the hyphen is no end", "Mar 5th, 2020 - ", "2020-03-05", "2020-03-05", true);
        row("leap day", "Feb 29th, 2020 - Mar 1st, 2020", "2020-02-29", "2020-03-01", true);
        // An impossible date empties only its own side: Feb 29th, 2019 gives no start, while the
        // end is still read.
        row("no leap day", "Feb 29th, 2019 - Mar 1st, 2019", "", "2019-03-01", false);
        row("no 31st of April", "Mar 31st, 2020 - Apr 31st, 2020", "2020-03-31", "", false);
        // The ordinal suffix is required, so a bare "5" yields no date.
        row("no suffix", "Mar 5, 2020 - Mar 7, 2020", "", "", false);
        row("full month names", "March 5th, 2020 - March 7th, 2020", "", "", false);
        // Both dates are read here, but IsSpan() is false because the start comes after the end.
        row("start after end", "Mar 7th, 2020 - Mar 5th, 2020", "2020-03-07", "2020-03-05", false);
        // A day too long to fit a number yields empty dates rather than an error.
        row("day too long for a number", "Mar 99999999999th, 2020", "", "", false);
        // Moving the borrowed year on from 9999 would pass 9999, so the end stays empty.
        row("borrowed year past 9999", "Dec 28th, 9999 - Jan 3rd", "9999-12-28", "", false);
        row("empty", "", "", "", false);
    }

    void dates() {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, span);
        const LeaveDates dates = ParseLeaveDates(text, kToday);
        QCOMPARE(dates.StartSQLDate, start);
        QCOMPARE(dates.EndSQLDate, end);
        QCOMPARE(dates.IsSpan(), span);
    }

    void reshaping_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("reshaped");
        // A portal line runs short name, dates, "Approved", type and "Registrar" together.
        // ReshapeLeaveLine returns three TAB-separated fields: short name, dates and type, with
        // both words dropped.
        QTest::newRow("portal line") << "ABCMar 5th, 2020 - Mar 7th, 2020ApprovedAnnual LeaveRegistrar"
                                     << "ABC\tMar 5th, 2020 - Mar 7th, 2020\tAnnual Leave";
        // Blanks next to "Approved" and "Registrar" stay inside the fields they border.
        QTest::newRow("blanks kept") << "ABCMar 5th, 2020 - Mar 7th, 2020 Approved Annual Leave Registrar"
                                     << "ABC\tMar 5th, 2020 - Mar 7th, 2020 \t Annual Leave ";
        // Text after "Registrar" is appended to the type field.
        QTest::newRow("text after registrar joins the type")
            << "ABCMar 5th, 2020 - Mar 7th, 2020ApprovedStudy LeaveRegistrar, part time"
            << "ABC\tMar 5th, 2020 - Mar 7th, 2020\tStudy Leave, part time";
        // The short name ends in "JAN", yet the cut still falls before "Jan 5th", so the short
        // name stays "KJAN".
        QTest::newRow("name ending in month letters")
            << "KJANJan 5th, 2021 - Jan 9th, 2021ApprovedExam LeaveRegistrar"
            << "KJAN\tJan 5th, 2021 - Jan 9th, 2021\tExam Leave";
        QTest::newRow("no short name") << "Mar 5th, 2020 - Mar 7th, 2020ApprovedAnnual LeaveRegistrar"
                                       << "\tMar 5th, 2020 - Mar 7th, 2020\tAnnual Leave";
        // With repeated words, the cut uses the last "Registrar" and the last "Approved" before
        // it. The earlier "Approved" therefore stays in the dates field.
        QTest::newRow("last registrar, last approved before it")
            << "ABCMar 5th, 2020ApprovedApproved Registrar LeaveRegistrar"
            << "ABC\tMar 5th, 2020Approved\t Registrar Leave";
        QTest::newRow("any letter case") << "abcmar 5th, 2020APPROVEDannual leaveREGISTRAR"
                                         << "abc\tmar 5th, 2020\tannual leave";
        // A line that already has TAB columns comes back unchanged.
        QTest::newRow("TAB columns stay") << "ABC\tMar 5th, 2020 - Mar 7th, 2020\tAnnual Leave"
                                          << "ABC\tMar 5th, 2020 - Mar 7th, 2020\tAnnual Leave";
        // A blank between short name and month, or a status other than Approved (next row), means
        // no reshaping: the line is returned as given.
        QTest::newRow("blank before the month") << "ABC Mar 5th, 2020ApprovedAnnual LeaveRegistrar"
                                                << "ABC Mar 5th, 2020ApprovedAnnual LeaveRegistrar";
        QTest::newRow("not approved") << "ABCMar 5th, 2020PendingAnnual LeaveRegistrar"
                                      << "ABCMar 5th, 2020PendingAnnual LeaveRegistrar";
        // Short names may use letters outside ASCII and outside Latin script.
        QTest::newRow("accented short name") << "NÍBMar 5th, 2020ApprovedAnnual LeaveRegistrar"
                                             << "NÍB\tMar 5th, 2020\tAnnual Leave";
        QTest::newRow("short name outside Latin letters") << "ØGЖMar 5th, 2020ApprovedAnnual LeaveRegistrar"
                                                          << "ØGЖ\tMar 5th, 2020\tAnnual Leave";
        QTest::newRow("accent as a mark of its own") << "NI\u0301BMar 5th, 2020ApprovedAnnual LeaveRegistrar"
                                                     << "NÍB\tMar 5th, 2020\tAnnual Leave";
    }

    void reshaping() {
        QFETCH(QString, line);
        QFETCH(QString, reshaped);
        QCOMPARE(ReshapeLeaveLine(line), reshaped);
    }

    // Statuses, tags and line splitting of a whole paste against a small registrar index.
    void rows() {
        RegistrarIndex index;
        // "dup" and "DUP" differ only in case, and "Dup" and "dup" both resolve to 4, so the later
        // Add wins. " ØG " is found through "øg", so keys ignore surrounding blanks and case.
        index.Add(QStringLiteral("ABC"), 1);
        index.Add(QStringLiteral("KJAN"), 2);
        index.Add(QStringLiteral("dup"), 3);
        index.Add(QStringLiteral("DUP"), 4);
        index.Add(QStringLiteral("NÍB"), 5);
        index.Add(QStringLiteral(" ØG "), 6);
        // Lines may end in \r, \r\n or \n. The final \n adds a ninth, empty line, which is
        // expected as a NameInvalid row.
        const QString text = QStringLiteral("abcMar 5th, 2020 - Mar 7th, 2020ApprovedAnnual LeaveRegistrar\r"
                                            "KJANFeb 29th, 2019ApprovedExam LeaveRegistrar\r\n"
                                            "XYZMar 5th, 2020ApprovedAnnual LeaveRegistrar\n"
                                            "ABC \tMar 5th, 2020\tAnnual Leave\n"
                                            "Dup\tMar 5th - Mar 3rd, 2020\tStudy Leave\n"
                                            "dup\tDec 30th - Jan 2nd\tStudy Leave\n"
                                            "níbMar 9th, 2020ApprovedAnnual LeaveRegistrar\n"
                                            "øgMar 9th, 2020ApprovedAnnual LeaveRegistrar\n");
        const std::vector<LeaveRow> rows = ParseLeaveText(text, index, kToday);
        struct Expected {
            const char* shortName;
            LeaveStatus status;
            qint64 regID;
            const char* start;
            const char* end;
        };
        // KJAN is known but Feb 29th, 2019 is impossible, so its row is DatesInvalid with no
        // dates. An unknown name gives NameInvalid, RegID 0 and no dates. "ABC " keeps its blank
        // in ShortName yet matches 1. "Dup" runs backwards and is DatesInvalid. "dup" takes its
        // years from kToday.
        const Expected expected[] = {
            {"abc", LeaveStatus::Valid, 1, "2020-03-05", "2020-03-07"},
            {"KJAN", LeaveStatus::DatesInvalid, 2, "", ""},
            {"XYZ", LeaveStatus::NameInvalid, 0, "", ""},
            {"ABC ", LeaveStatus::Valid, 1, "2020-03-05", "2020-03-05"},
            {"Dup", LeaveStatus::DatesInvalid, 4, "", ""},
            {"dup", LeaveStatus::Valid, 4, "2025-12-30", "2026-01-02"},
            {"níb", LeaveStatus::Valid, 5, "2020-03-09", "2020-03-09"},
            {"øg", LeaveStatus::Valid, 6, "2020-03-09", "2020-03-09"},
            {"", LeaveStatus::NameInvalid, 0, "", ""},
        };
        QCOMPARE(rows.size(), std::size(expected));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Names the failing row in the messages of the checks below.
            const QByteArray where = "row " + QByteArray::number(qulonglong(i));
            QVERIFY2(rows[i].ShortName == QString::fromUtf8(expected[i].shortName), where);
            QVERIFY2(rows[i].Status == expected[i].status, where);
            QVERIFY2(rows[i].RegID == expected[i].regID, where);
            QVERIFY2(rows[i].Span.StartSQLDate == QLatin1String(expected[i].start), where);
            QVERIFY2(rows[i].Span.EndSQLDate == QLatin1String(expected[i].end), where);
        }
        // Dates and LeaveType hold the text of the reshaped fields, not SQL dates.
        QCOMPARE(rows[0].Dates, QStringLiteral("Mar 5th, 2020 - Mar 7th, 2020"));
        QCOMPARE(rows[0].LeaveType, QStringLiteral("Annual Leave"));
    }

    void emptyTextAndNamelessRegistrar() {
        RegistrarIndex index;
        // Empty text gives no rows at all, whereas "\n" splits into two empty lines.
        QVERIFY(ParseLeaveText(QString(), index, kToday).empty());
        // A registrar without a short name matches a blank line, whose empty dates make it unusable.
        index.Add(QString(), 9);
        const std::vector<LeaveRow> rows = ParseLeaveText(QStringLiteral("\n"), index, kToday);
        // Both lines of "\n" are empty. The first matches registrar 9 through its empty short name
        // and then fails on its empty dates.
        QCOMPARE(rows.size(), std::size_t(2));
        QVERIFY(rows[0].Status == LeaveStatus::DatesInvalid);
        QCOMPARE(rows[0].RegID, qint64(9));
    }

    // A line that makes the matcher work hard must not keep the lines after it from being read.
    void hardLineLeavesTheOthersAlone() {
        RegistrarIndex index;
        index.Add(QStringLiteral("ABC"), 1);
        // 2000 copies of "jan" followed by 500 of "approved", with no "Registrar", give the
        // matcher many candidate cut points. The line must still end as NameInvalid without
        // stopping the next line from being read.
        const QString hard = QStringLiteral("jan").repeated(2000) + QStringLiteral("approved").repeated(500);
        const QString text = hard + QStringLiteral("\nABCMar 5th, 2020ApprovedAnnual LeaveRegistrar");
        const std::vector<LeaveRow> rows = ParseLeaveText(text, index, kToday);
        QCOMPARE(rows.size(), std::size_t(2));
        QVERIFY(rows[0].Status == LeaveStatus::NameInvalid);
        QVERIFY(rows[1].Status == LeaveStatus::Valid);
    }
};

PLENMOOR_TEST(TestLeaveParsing)
#include "TestLeaveParsing.moc"
