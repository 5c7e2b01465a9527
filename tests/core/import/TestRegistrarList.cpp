// Reading a pasted registrar list into preview rows: fields exactly as pasted, one row per line, and which
// rows are new, stored already or unusable.
#include "TestRegistry.h"
#include "core/import/PastedText.h"
#include "core/import/RegistrarList.h"

#include <QTest>

using namespace Import;

// Registers RegistrarStatus with Qt's meta-type system so it can be a QTest data column and be
// read with QFETCH.
Q_DECLARE_METATYPE(Import::RegistrarStatus)

class TestRegistrarList : public QObject {
    Q_OBJECT
private slots:
    void lineEnds() {
        // Empty text gives no lines. Each \r, \n or \r\n ends a line, so "\n\r" is two line ends
        // and three empty lines, and a trailing line end adds one empty line.
        QCOMPARE(SplitLines(QString()), QStringList());
        QCOMPARE(SplitLines(QStringLiteral("a\rb\nc\r\nd")), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(SplitLines(QStringLiteral("a\r\n\r\nb\n")), QStringList({"a", "", "b", ""}));
        QCOMPARE(SplitLines(QStringLiteral("\n\r")), QStringList({"", "", ""}));
    }

    // Each line is parsed alone against the stored keys built in rows(). LastName and ShortName
    // are expected exactly as pasted, with blanks kept.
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
        // Keys drop surrounding blanks and case, so " AB " matches the stored "AB" while ShortName
        // keeps the blanks.
        QTest::newRow("blanks around a short name do not count") << " Brown\tAl\t AB "
                                                                 << " Brown"
                                                                 << " AB " << RegistrarStatus::Exists;
        // A trailing U+00A0 no-break space is also dropped from the key.
        QTest::newRow("nor a no-break space") << "Brown\tAl\tAB\u00a0"
                                              << "Brown"
                                              << "AB\u00a0" << RegistrarStatus::Exists;
        // A blank inside the name stays in the key, so "A B" does not match "AB" and is new.
        QTest::newRow("a blank inside does") << "Brown\tAl\tA B"
                                             << "Brown"
                                             << "A B" << RegistrarStatus::Import;
        QTest::newRow("accented, other case") << "Ní Bhriain\tNora\tníb"
                                              << "Ní Bhriain"
                                              << "níb" << RegistrarStatus::Exists;
        // A letter followed by a separate combining accent gives the same key as the composed
        // letter, so this row matches the stored "NÍB".
        QTest::newRow("accent pasted as a mark of its own") << "Ní Bhriain\tNora\tNI\u0301B"
                                                            << "Ní Bhriain"
                                                            << "NI\u0301B" << RegistrarStatus::Exists;
        QTest::newRow("letter outside ASCII, other case") << "Østergaard\tGry\tøg"
                                                          << "Østergaard"
                                                          << "øg" << RegistrarStatus::Exists;
        // A short name made only of blanks cannot be imported, even though the stored set holds
        // the empty key.
        QTest::newRow("blanks only") << "Brown\tAl\t  "
                                     << "Brown"
                                     << "  " << RegistrarStatus::Ignore;
        // Rows need exactly three fields. With two fields, or four because of a trailing TAB, both
        // names come back empty and the row is ignored.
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
        const QSet<QString> stored = {ShortNameKey(QStringLiteral("AB")), ShortNameKey(QStringLiteral("NÍB")),
                                      ShortNameKey(QStringLiteral("ØG")), QString()};
        // One line of input always gives one row, whatever its status.
        const std::vector<RegistrarRow> rows = ParseRegistrarText(line, stored);
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0].LastName, lastName);
        QCOMPARE(rows[0].ShortName, shortName);
        QCOMPARE(rows[0].Status, status);
        // StatusText gives the lower-case word for each status.
        QCOMPARE(StatusText(rows[0].Status), status == RegistrarStatus::Import   ? QStringLiteral("import")
                                             : status == RegistrarStatus::Exists ? QStringLiteral("exists")
                                                                                 : QStringLiteral("ignore"));
    }

    void repeatedNewNamesAreAllNewAndAFinalLineEndAddsAnIgnoredRow() {
        // "NEW" and "new" are both Import: only stored keys make a row Exists, not earlier lines
        // of the same paste. The final \r\n adds an empty third row that cannot be imported.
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
