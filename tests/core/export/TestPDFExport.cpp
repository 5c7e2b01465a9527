// A whole roster PDF as a reader sees it: pdfinfo for the page and the information fields, pdftotext for
// the texts and where they sit.
#include "HookGuard.h"
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/export/ExportFile.h"
#include "core/export/PDFCreation.h"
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

struct Run {
    QString out;
    QString err;
};

Run Tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {QString(), QStringLiteral("%1 failed: %2").arg(program, process.errorString())};
    return {QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString InfoField(const QString& info, const QString& field) {
    const QRegularExpression line("^" + field + ":\\s*(.*)$", QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

// Word boxes from pdftotext -bbox: (xMin, yMin, xMax, yMax) in points, y from the top.
QList<QRectF> WordBoxes(const QString& path, const QString& word) {
    const QString html = Tool("pdftotext", {"-bbox", path, "-"}).out;
    const QRegularExpression box(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re" +
        QRegularExpression::escape(word) + "</word>");
    QList<QRectF> boxes;
    for (auto it = box.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        boxes << QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                        QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return boxes;
}

// The roster as the Rosters page would hand it over: three registrars, two shifts, the given days.
void DrawRoster(PDFGraphics& g, int days) {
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
        if (!Module_Global::HasActiveApp())
            Module_Global::SetActiveApp({QString(), QString(), "Plenmoor", QString()});
        QVERIFY2(!QStandardPaths::findExecutable("pdfinfo").isEmpty(), "poppler-utils is not installed");
    }

    void onePageA3WithItsInformation() {
        QTemporaryDir folder;
        const QString path = folder.filePath("roster.pdf");
        auto document = CreatePDF("Roster 2024 Term 1.pdf", QPageSize(QPageSize::A3));
        DrawRoster(document->Graphics(), 14);
        document->Save(path);

        const Run info = Tool("pdfinfo", {"-enc", "UTF-8", path});
        QCOMPARE(info.err, QString()); // no repaired cross-reference table
        QCOMPARE(InfoField(info.out, "Pages"), QString("1"));
        QVERIFY2(InfoField(info.out, "Page size").startsWith("842 x 1191 pts"), qPrintable(info.out));
        QCOMPARE(InfoField(info.out, "Title"), QString("Roster 2024 Term 1.pdf"));
        QCOMPARE(InfoField(info.out, "Subject"), QString("Roster 2024 Term 1.pdf"));
        QCOMPARE(InfoField(info.out, "Keywords"), QString("Roster, 2024, Term, 1.pdf, Plenmoor"));
        QCOMPARE(InfoField(info.out, "Author"), AuthorName());
        QCOMPARE(InfoField(info.out, "Creator"), QString("Plenmoor"));
        QVERIFY(!InfoField(info.out, "CreationDate").isEmpty()); // kept from the writer's own fields

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("/FlateDecode"));
    }

    void keywordsOfATitleWithoutBlanks() {
        auto document = CreatePDF("Roster.pdf", QPageSize(QPageSize::A3));
        QCOMPARE(document->Keywords, QString("Roster.pdf, Plenmoor"));
        QCOMPARE(document->Title, document->Subject);
    }

    void textsAndWhereTheySit() {
        ClockGuard clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0), QTimeZone::systemTimeZone()));
        QTemporaryDir folder;
        const QString path = folder.filePath("roster.pdf");
        auto document = CreatePDF("Roster 2024 Term 1.pdf", QPageSize(QPageSize::A3));
        DrawRoster(document->Graphics(), 14);
        document->Save(path);

        const QString text = Tool("pdftotext", {"-enc", "UTF-8", path, "-"}).out;
        QVERIFY(text.contains("2024 Term 1"));
        QVERIFY(text.contains("Printed on 12/Dec/2026"));
        QVERIFY(text.contains("Brown"));
        QVERIFY(!text.contains("*"));
        QVERIFY(text.contains("17/Feb/2024"));

        // The title is centred; the stamp is centred below the bottom margin; the rows are 12 high.
        const QList<QRectF> title = WordBoxes(path, "Term");
        QCOMPARE(title.size(), 1);
        const QList<QRectF> printed = WordBoxes(path, "Printed");
        QCOMPARE(printed.size(), 1);
        QVERIFY(printed[0].top() > 1151);
        const QList<QRectF> days = WordBoxes(path, "DW");
        QCOMPARE(days.size(), 14);
        QCOMPARE(qRound(days[1].top() - days[0].top()), 12);
    }

    void manyRowsStayOnOnePage() {
        QTemporaryDir folder;
        const QString path = folder.filePath("roster.pdf");
        auto document = CreatePDF("Roster 2024 Term 1.pdf", QPageSize(QPageSize::A3));
        DrawRoster(document->Graphics(), 400);
        document->Save(path);
        QCOMPARE(InfoField(Tool("pdfinfo", {path}).out, "Pages"), QString("1"));
        const QList<QRectF> offs = WordBoxes(path, "OFF");
        QCOMPARE(offs.size(), 400);
        QVERIFY(offs.last().top() < 1151);
    }

    void infoUpdateOnAnUpdatedFile() {
        auto document = CreatePDF("First.pdf", QPageSize(QPageSize::A3));
        const QByteArray twice =
            PDFInfoUpdate::WithInfo(document->Data(), {{"Title", "Zweiter Bericht \u00fc (1)"}});
        QTemporaryDir folder;
        const QString path = folder.filePath("twice.pdf");
        ExportFile::Write(path, twice);
        const Run info = Tool("pdfinfo", {"-enc", "UTF-8", path});
        QCOMPARE(info.err, QString());
        QCOMPARE(InfoField(info.out, "Title"), QString("Zweiter Bericht \u00fc (1)"));
        QCOMPARE(InfoField(info.out, "Keywords"), QString("First.pdf, Plenmoor"));
        QVERIFY_THROWS_EXCEPTION(RuntimeException, PDFInfoUpdate::WithInfo("%PDF-1.4\nno trailer", {}));
    }

    void failedWriteLeavesNothingBehind() {
        QTemporaryDir folder;
        const QString path = folder.filePath("missing/roster.pdf");
        auto document = CreatePDF("Roster.pdf", QPageSize(QPageSize::A3));
        QVERIFY_THROWS_EXCEPTION(IOException, document->Save(path));
        QVERIFY(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
};

PLENMOOR_TEST(TestPDFExport)
#include "TestPDFExport.moc"
