// Version texts turned into numbers whose order is the order of the versions.
#include "TestRegistry.h"
#include "core/update/VeskException.h"
#include "core/update/VeskVersion.h"

#include <QTest>

class TestVersionNumbers : public QObject {
    Q_OBJECT
private slots:
    // The rows fit major*1000000 + minor*1000 + bug + stage/10 + build/10000, with d as 0, a as 1,
    // b as 2 and a final version as 4: "1.2.3a4" is 1000000 + 2000 + 3 + 0.1 + 0.0004 =
    // 1002003.1004.
    void versionToDouble_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        // Empty text gives 0.0 rather than raising.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("major only") << "1" << 1000000.4;
        QTest::newRow("major.minor") << "1.2" << 1002000.4;
        QTest::newRow("running version") << "1.2.1" << 1002001.4;
        QTest::newRow("development") << "1.2.1d3" << 1002001.0003;
        QTest::newRow("alpha") << "1.2.3a4" << 1002003.1004;
        QTest::newRow("beta") << "1.2.3b4" << 1002003.2004;
        QTest::newRow("beta in capitals") << "1.2.3B4" << 1002003.2004;
        QTest::newRow("final with build") << "1.3.4 (232)" << 1003004.4232;
        QTest::newRow("fourth part ignored") << "1.2.3.4" << 1002003.4;
        // An empty part counts as 0, so "1..2" reads as major 1, minor 0, bug 2.
        QTest::newRow("empty part") << "1..2" << 1000002.4;
        // Parts are not capped, so a minor of 1000 adds 1000000 and reads like major 2.
        QTest::newRow("part carries") << "1.1000" << 2000000.4;
        QTest::newRow("first line in the form decides") << "abc\n1.2" << 1002000.4;
        QTest::newRow("build number reaches the next stage") << "1.2b1000" << 1002000.3;
    }

    void versionToDouble() {
        QFETCH(QString, text);
        QFETCH(double, number);
        // QCOMPARE on doubles is a fuzzy compare, so values like 1002001.0003 match without exact
        // binary equality.
        QCOMPARE(Vesk::VersionToDouble(text), number);
    }

    void malformedVersionsRaise_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("stage without number") << "1.2.3b";
        QTest::newRow("unknown stage letter") << "1.2.3x4";
        QTest::newRow("leading letter") << "V1.2";
        QTest::newRow("trailing blank") << "1.2 ";
        QTest::newRow("blank before stage") << "1.2 b4";
        QTest::newRow("build without parentheses") << "1.2 232";
    }

    // Each malformed text must raise a VeskException whose message ends with the text itself and
    // whose stack holds just the one entry; returning normally hits QFAIL.
    void malformedVersionsRaise() {
        QFETCH(QString, text);
        try {
            Vesk::VersionToDouble(text);
            QFAIL("no exception");
        } catch (const Vesk::VeskException& error) {
            QCOMPARE(error.Message(), QStringLiteral("Version is not properly formatted: ") + text);
            QCOMPARE(error.Stack(), QStringList{QStringLiteral("Vesk.VersionToDouble")});
        }
    }

    void orderFollowsTheVersions() {
        // A final version ranks above every pre-release of the same numbers.
        QVERIFY(Vesk::VersionToDouble("1.2.1") > Vesk::VersionToDouble("1.2.1b9"));
        QVERIFY(Vesk::VersionToDouble("1.2.1b9") > Vesk::VersionToDouble("1.2.1a9"));
        QVERIFY(Vesk::VersionToDouble("1.2.1a1") > Vesk::VersionToDouble("1.2.1d9"));
        QVERIFY(Vesk::VersionToDouble("1.2.10") > Vesk::VersionToDouble("1.2.9"));
        QCOMPARE(Vesk::VersionToDouble("1.2b1000"), Vesk::VersionToDouble("1.2a2000"));
        // The running version is "1.2.1", so it reads as 1002001.4.
        QCOMPARE(Vesk::VersionToDouble(Vesk::AppVersionString()), 1002001.4);
    }

    // An empty message stays empty, and the name given is the last entry of the stack.
    void exceptionKeepsItsMessage() {
        const Vesk::VeskException empty(QString(), QStringLiteral("Vesk.X.Y"));
        QCOMPARE(empty.Message(), QString());
        QCOMPARE(empty.Stack().last(), QStringLiteral("Vesk.X.Y"));
        QCOMPARE(Vesk::VeskException::kErrorMissingUpdateURL(), QStringLiteral("The update URL is missing."));
        // With "de" as argument the text is still the English one, with a typographic apostrophe.
        QCOMPARE(Vesk::VeskException::kErrorCantFindLibsFolder(QStringLiteral("de")),
                 QStringLiteral("Can\u2019t locate this applications Libs folder."));
    }
};

PLENMOOR_TEST(TestVersionNumbers)
#include "TestVersionNumbers.moc"
