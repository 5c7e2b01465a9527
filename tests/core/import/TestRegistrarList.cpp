// Reading a pasted registrar list into preview rows: fields exactly as pasted, one row per line, and which
// rows are new, stored already or unusable.
#include "TestRegistry.h"
#include "core/import/PastedText.h"
#include "core/import/RegistrarList.h"

#include <QTest>

using namespace Import;

Q_DECLARE_METATYPE(Import::RegistrarStatus)

class TestRegistrarList : public QObject {
    Q_OBJECT
private slots:
    void lineEnds() {
        QCOMPARE(SplitLines(QString()), QStringList());
        QCOMPARE(SplitLines(QStringLiteral("a\rb\nc\r\nd")), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(SplitLines(QStringLiteral("a\r\n\r\nb\n")), QStringList({"a", "", "b", ""}));
        QCOMPARE(SplitLines(QStringLiteral("\n\r")), QStringList({"", "", ""}));
    }

    void rows_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<RegistrarStatus>("status");
        QTest::newRow("new") << "Smith\tJo\tJS"
                             << "Smith"
                             << "JS" << RegistrarStatus::Import;
        QTest::newRow("stored, other case") << "Brown\tAl\tab"
                                            << "Brown"
                                            << "ab" << RegistrarStatus::Exists;
        QTest::newRow("blanks kept and counted") << " Brown\tAl\tAB "
                                                 << " Brown"
                                                 << "AB " << RegistrarStatus::Import;
        QTest::newRow("two fields") << "Brown\tAl"
                                    << ""
                                    << "" << RegistrarStatus::Ignore;
        QTest::newRow("trailing TAB") << "Brown\tAl\tAB\t"
                                      << ""
                                      << "" << RegistrarStatus::Ignore;
        QTest::newRow("no short name") << "Brown\tAl\t"
                                       << "Brown"
                                       << "" << RegistrarStatus::Ignore;
        QTest::newRow("three empty fields") << "\t\t"
                                            << ""
                                            << "" << RegistrarStatus::Ignore;
    }

    void rows() {
        QFETCH(QString, line);
        QFETCH(QString, lastName);
        QFETCH(QString, shortName);
        QFETCH(RegistrarStatus, status);
        // A stored registrar without a short name must not make empty rows count as stored.
        const QSet<QString> stored = {ShortNameKey(QStringLiteral("AB")), QString()};
        const std::vector<RegistrarRow> rows = ParseRegistrarText(line, stored);
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0].LastName, lastName);
        QCOMPARE(rows[0].ShortName, shortName);
        QCOMPARE(rows[0].Status, status);
        QCOMPARE(StatusText(rows[0].Status), status == RegistrarStatus::Import   ? QStringLiteral("import")
                                             : status == RegistrarStatus::Exists ? QStringLiteral("exists")
                                                                                 : QStringLiteral("ignore"));
    }

    void repeatedNewNamesAreAllNewAndAFinalLineEndAddsAnIgnoredRow() {
        const std::vector<RegistrarRow> rows =
            ParseRegistrarText(QStringLiteral("A\tB\tNEW\r\nC\tD\tnew\r\n"), QSet<QString>());
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows[0].Status, RegistrarStatus::Import);
        QCOMPARE(rows[1].Status, RegistrarStatus::Import);
        QCOMPARE(rows[2].Status, RegistrarStatus::Ignore);
        QVERIFY(!rows[2].CanImport());
    }
};

PLENMOOR_TEST(TestRegistrarList)
#include "TestRegistrarList.moc"
