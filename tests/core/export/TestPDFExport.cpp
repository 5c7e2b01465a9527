// A whole roster PDF as a reader sees it: pdfinfo for the page and the information fields, pdftotext for
// the texts and where they sit.
#include "HookGuard.h"
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/export/ExportFile.h"
#include "core/export/PDFCreation.h"
#include "core/export/PDFGridRow.h"
#include "core/export/PDFInfoUpdate.h"
#include "core/export/PDFRosterTable.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Module_PDFCreation;

namespace {

// What a finished tool wrote: its standard output and its standard error. A failed run leaves out
// empty and puts the reason in err, so a check that err is empty also catches a tool that never
// ran.
struct Run {
    QString out;
    QString err;
};

// Waits up to 20 seconds. A timeout or a nonzero exit code returns no output, so the field and box
// lookups built on it come back empty and their checks fail instead of hanging.
Run Tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {QString(), QStringLiteral("%1 failed: %2").arg(program, process.errorString())};
    return {QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString InfoField(const QString& info, const QString& field) {
    // pdfinfo prints one "Field: value" per line. The multiline anchors tie the field name to a
    // line start, and a field that is absent gives an empty capture.
    const QRegularExpression line("^" + field + ":\\s*(.*)$", QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

// Word boxes from pdftotext -bbox: (xMin, yMin, xMax, yMax) in points, y from the top. The word is a
// regular expression.
QList<QRectF> WordBoxes(const QString& path, const QString& word) {
    // With -bbox, pdftotext writes HTML to standard output ("-") in which each word is one <word>
    // element carrying its four coordinates as attributes.
    const QString html = Tool("pdftotext", {"-bbox", path, "-"}).out;
    // The word is appended to the pattern as it stands, and the pattern ends with </word>, so only
    // a whole element's text matches.
    const QRegularExpression box(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re" + word + "</word>");
    QList<QRectF> boxes;
    for (auto it = box.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The rectangle runs from (xMin, yMin) to (xMax, yMax), so top() is the word's upper edge
        // measured from the top of the page.
        boxes << QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                        QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return boxes;
}

// The roster as the Rosters page would hand it over: three registrars, two shifts, the given days.
void DrawRoster(PDFGraphics& g, int days) {
    // The star in "Brown*" lets textsAndWhereTheySit check that no star reaches the page.
    RosterTableSection registrars{RegistrarRow("Surname", {"Adams", "Brown*", "Chen"}),
                                  RegistrarRow("First Name", {"Alice", "Ben", "Cara"}),
                                  RegistrarRow("Year", {"1", "3", "PF"})};
    RosterTableSection statistics{{"Day Ward", {"1", "", "2"}}, {"Night Block", {"", "4", ""}}};
    RosterTableSection dayRows;
    for (int n = 0; n < days; ++n)
        dayRows.push_back({Module_Global::MediumDate(QDate(2024, 2, 5).addDays(n)), {"DW", "OFF", ""}});
    Dictionary holidays;
    holidays.Set("2024-02-12", "Founders Day");
    TermRoster(g, "2024 Term 1", registrars, statistics, dayRows, holidays);
}

} // namespace

class TestPDFExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Sets an app named Plenmoor only when none is active; the Creator and Keywords checks
        // below expect that name.
        if (!Module_Global::HasActiveApp())
            Module_Global::SetActiveApp({QString(), QString(), "Plenmoor", QString()});
        // Only pdfinfo is looked for, but pdftotext is run as well. Without pdfinfo, every test
        // here fails at the start.
        QVERIFY2(!QStandardPaths::findExecutable("pdfinfo").isEmpty(), "poppler-utils is not installed");
    }

    void onePageA3WithItsInformation() {
        QTemporaryDir folder;
        const QString path = folder.filePath("roster.pdf");
        // Title, Subject and Keywords are all checked against this file name.
        auto document = CreatePDF("Roster 2024 Term 1.pdf", QPageSize(QPageSize::A3));
        DrawRoster(document->Graphics(), 14);
        document->Save(path);

        // -enc UTF-8 makes field values outside ASCII read back correctly as QString.
        const Run info = Tool("pdfinfo", {"-enc", "UTF-8", path});
        QCOMPARE(info.err, QString()); // no repaired cross-reference table
        QCOMPARE(InfoField(info.out, "Pages"), QString("1"));
        // A3 is 842 x 1191 points. Only the start of the field is compared, so anything pdfinfo
        // prints after the size is ignored.
        QVERIFY2(InfoField(info.out, "Page size").startsWith("842 x 1191 pts"), qPrintable(info.out));
        QCOMPARE(InfoField(info.out, "Title"), QString("Roster 2024 Term 1.pdf"));
        QCOMPARE(InfoField(info.out, "Subject"), QString("Roster 2024 Term 1.pdf"));
        // The title is split at blanks and the parts are joined with ", ", with the app name last.
        // "Roster 2024 Term 1.pdf" gives four parts and then "Plenmoor".
        QCOMPARE(InfoField(info.out, "Keywords"), QString("Roster, 2024, Term, 1.pdf, Plenmoor"));
        QCOMPARE(InfoField(info.out, "Author"), AuthorName());
        QCOMPARE(InfoField(info.out, "Creator"), QString("Plenmoor"));
        QVERIFY(!InfoField(info.out, "CreationDate").isEmpty()); // kept from the writer's own fields

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw bytes name the Flate filter, so at least one stream is compressed.
        QVERIFY(file.readAll().contains("/FlateDecode"));
    }

    void keywordsOfATitleWithoutBlanks() {
        auto document = CreatePDF("Roster.pdf", QPageSize(QPageSize::A3));
        // A title without blanks stays a single keyword, placed before the app name.
        QCOMPARE(document->Keywords, QString("Roster.pdf, Plenmoor"));
        QCOMPARE(document->Title, document->Subject);
    }

    void textsAndWhereTheySit() {
        // Fixes the clock so that the stamp reads "Printed on 12 Dec 2026".
        ClockGuard clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0), QTimeZone::systemTimeZone()));
        QTemporaryDir folder;
        const QString path = folder.filePath("roster.pdf");
        auto document = CreatePDF("Roster 2024 Term 1.pdf", QPageSize(QPageSize::A3));
        DrawRoster(document->Graphics(), 14);
        document->Save(path);

        const QString text = Tool("pdftotext", {"-enc", "UTF-8", path, "-"}).out;
        QVERIFY(text.contains("2024 Term 1"));
        QVERIFY(text.contains("Printed on 12 Dec 2026"));
        QVERIFY(text.contains("Brown"));
        // No star anywhere on the page: the note mark on "Brown*" is dropped.
        QVERIFY(!text.contains("*"));
        // 17 Feb 2024 is the thirteenth day row, so the day labels use the medium date form.
        QVERIFY(text.contains("17 Feb 2024"));

        // The title is centred; the stamp is centred below the bottom margin; the rows are 12 high.
        const QList<QRectF> title = WordBoxes(path, "Term");
        // Exactly one "Term": the title is drawn once.
        QCOMPARE(title.size(), 1);
        const QList<QRectF> printed = WordBoxes(path, "Printed");
        QCOMPARE(printed.size(), 1);
        // The page height of 1191 less a 40-point bottom margin is 1151, and the stamp's top lies
        // below that line.
        QVERIFY(printed[0].top() > 1151);
        const QList<QRectF> days = WordBoxes(path, "DW");
        QCOMPARE(days.size(), 14);
        // Consecutive DW boxes sit in consecutive day rows, so the difference of their tops is the
        // row height: 12 with only 14 days.
        QCOMPARE(qRound(days[1].top() - days[0].top()), 12);
    }

    void manyRowsStayOnOnePage() {
        QTemporaryDir folder;
        const QString path = folder.filePath("roster.pdf");
        auto document = CreatePDF("Roster 2024 Term 1.pdf", QPageSize(QPageSize::A3));
        // 400 day rows are far more than fit at 12 points each, so the rows must shrink to stay on
        // the one page.
        DrawRoster(document->Graphics(), 400);
        document->Save(path);
        QCOMPARE(InfoField(Tool("pdfinfo", {path}).out, "Pages"), QString("1"));
        const QList<QRectF> offs = WordBoxes(path, "OFF");
        QCOMPARE(offs.size(), 400);
        // The last day row still lies above the bottom margin at 1151.
        QVERIFY(offs.last().top() < 1151);
    }

    // Texts read back from the page: one that fits keeps the body size, one a little too wide is drawn
    // whole in a smaller size, and one far too wide is drawn at the smallest size (whole points, not
    // below 60 %) and elided at its end.
    void longTextsShrinkThenElide() {
        QTemporaryDir folder;
        const QString path = folder.filePath("long.pdf");
        auto document = CreatePDF("Long.pdf", QPageSize(QPageSize::A3));
        PDFGraphics& g = document->Graphics();
        g.SetFontName("Helvetica");
        g.SetFontSize(7);
        const QString slightlyLong = "Featherstonehaugh";
        const QString veryLong = "Featherstonehaugh-Worthington";
        // The cell is 90 % of the slightly long text at 7 pt: too narrow at 7, wide enough at 6.
        const double width = 0.9 * g.TextWidth(slightlyLong);
        // "Adams" fits with 2 points to spare, so it stays at 7 pt.
        QVERIFY(g.TextWidth("Adams") < width - 2);
        double x = 30;
        double y = 100;
        GridRowSettings row;
        row.RowHeight = 12;
        // Three rows, one per alignment, each holding the fitting, the slightly long and the very
        // long text. AddGridRow moves y down, so each text is found three times.
        for (const char* alignment : {"center", "left", "right"}) {
            std::vector<GridCellSettings> cells;
            for (const QString& text : {QString("Adams"), slightlyLong, veryLong}) {
                GridCellSettings cell;
                cell.CellValue = text;
                cell.FontSize = 7;
                cell.Width = width;
                cell.TextAlignment = alignment;
                cells.push_back(cell);
            }
            AddGridRow(g, x, y, row, cells);
        }
        document->Save(path);

        const QList<QRectF> fitting = WordBoxes(path, "Adams");
        const QList<QRectF> smaller = WordBoxes(path, slightlyLong);
        // The elided text is matched as "Feather", then any characters other than blanks, then the
        // ellipsis U+2026.
        const QList<QRectF> elided = WordBoxes(path, R"(Feather[^<\s]*\x{2026})");
        QCOMPARE(fitting.size(), 3);
        QCOMPARE(smaller.size(), 3);
        QCOMPARE(elided.size(), 3);
        QVERIFY(WordBoxes(path, veryLong).isEmpty());
        for (int i = 0; i < 3; ++i) {
            const double full = fitting[i].height();
            // Box heights scale with the font size, so the ratio against the 7 pt "Adams" gives
            // the size drawn. The slightly long text is drawn at 6. The very long one is drawn at
            // 5, since 60 % of 7 is 4.2, raised to the next whole point.
            QCOMPARE(qRound(smaller[i].height() / full * 7), 6);
            QCOMPARE(qRound(elided[i].height() / full * 7), 5);
            // Every text stays inside its cell.
            for (const QRectF& box : {fitting[i], smaller[i], elided[i]}) {
                // x stays at 30 after each row and the cells are width apart. The box's centre
                // picks its cell, and this is that cell's left edge.
                const double left = 30 + width * std::floor((box.center().x() - 30) / width);
                QVERIFY2(box.left() >= left && box.right() <= left + width,
                         qPrintable(QString("%1 %2").arg(box.left()).arg(box.right())));
            }
        }
    }

    void infoUpdateOnAnUpdatedFile() {
        auto document = CreatePDF("First.pdf", QPageSize(QPageSize::A3));
        // WithInfo rewrites the information on bytes that already hold one and replaces only the
        // Title; the Keywords check shows the rest is kept. The umlaut and the parentheses test
        // how the string is encoded.
        const QByteArray twice =
            PDFInfoUpdate::WithInfo(document->Data(), {{"Title", "Zweiter Bericht \u00fc (1)"}});
        QTemporaryDir folder;
        const QString path = folder.filePath("twice.pdf");
        ExportFile::Write(path, twice);
        const Run info = Tool("pdfinfo", {"-enc", "UTF-8", path});
        QCOMPARE(info.err, QString());
        QCOMPARE(InfoField(info.out, "Title"), QString("Zweiter Bericht \u00fc (1)"));
        QCOMPARE(InfoField(info.out, "Keywords"), QString("First.pdf, Plenmoor"));
        // Bytes with no trailer cannot be updated and throw a RuntimeException.
        QVERIFY_THROWS_EXCEPTION(RuntimeException, PDFInfoUpdate::WithInfo("%PDF-1.4\nno trailer", {}));
    }

    void failedWriteLeavesNothingBehind() {
        QTemporaryDir folder;
        // The subfolder does not exist, so the save cannot write its file.
        const QString path = folder.filePath("missing/roster.pdf");
        auto document = CreatePDF("Roster.pdf", QPageSize(QPageSize::A3));
        QVERIFY_THROWS_EXCEPTION(IOException, document->Save(path));
        // The temporary folder stays entirely empty: no partial file and no helper file is left in
        // it.
        QVERIFY(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
};

PLENMOOR_TEST(TestPDFExport)
#include "TestPDFExport.moc"
