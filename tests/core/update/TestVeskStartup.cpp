// The update kit's start-up helpers: the relaunch markers, the documents on the command line and the
// running version's text.
#include "TestRegistry.h"
#include "core/update/VeskCommandLine.h"
#include "core/update/VeskVersion.h"

#include <QTest>

// Registers BitTypes so it can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(Vesk::BitTypes)

class TestVeskStartup : public QObject {
    Q_OBJECT
private slots:
    // The marker must be lowercase; the rest of the line after it is the version, and an _64-bit
    // or _32-bit suffix in any case sets the bits and is cut off; without a suffix the bits are
    // Unknown.
    void successMarker_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("fromVersion");
        QTest::addColumn<Vesk::BitTypes>("bits");
        const QString p = QStringLiteral("/opt/plenmoor/plenmoor ");
        QTest::newRow("64-bit") << p + "--vesk-success 1.2.0_64-bit" << true << "1.2.0"
                                << Vesk::BitTypes::Bits64;
        QTest::newRow("no bitness") << p + "--vesk-success 1.2.0" << true << "1.2.0"
                                    << Vesk::BitTypes::Unknown;
        QTest::newRow("suffix in capitals")
            << p + "--vesk-success 1.2.0_32-BIT" << true << "1.2.0" << Vesk::BitTypes::Bits32;
        QTest::newRow("marker at the end") << p + "--vesk-success" << true << "" << Vesk::BitTypes::Unknown;
        QTest::newRow("text after the version")
            << p + "--vesk-success 1.2.0 extra" << true << "1.2.0 extra" << Vesk::BitTypes::Unknown;
        QTest::newRow("marker in capitals")
            << p + "--VESK-SUCCESS 1.2.0" << false << "kept" << Vesk::BitTypes::Bits32;
        QTest::newRow("no marker") << p + "--vesk-fail" << false << "kept" << Vesk::BitTypes::Bits32;
    }

    void successMarker() {
        QFETCH(QString, commandLine);
        QFETCH(bool, found);
        QFETCH(QString, fromVersion);
        QFETCH(Vesk::BitTypes, bits);
        // The preset values show that a call that finds no marker leaves both outputs untouched.
        QString from = QStringLiteral("kept");
        Vesk::BitTypes got = Vesk::BitTypes::Bits32;
        QCOMPARE(Vesk::DidLastUpdateSucceed(commandLine, from, got), found);
        QCOMPARE(from, fromVersion);
        QCOMPARE(got, bits);
    }

    void failMarker() {
        QVERIFY(Vesk::DidLastUpdateFail(QStringLiteral("plenmoor --vesk-fail")));
        // The fail marker matches only in lowercase.
        QVERIFY(!Vesk::DidLastUpdateFail(QStringLiteral("plenmoor --Vesk-Fail")));
        QVERIFY(!Vesk::DidLastUpdateFail(QStringLiteral("plenmoor")));
    }

    // The first argument is the program and is dropped; --vesk-success drops itself and everything
    // after it, while --vesk-fail drops only itself.
    void documentArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("documents");
        QTest::newRow("none") << QStringList{"plenmoor"} << QStringList();
        QTest::newRow("two documents")
            << QStringList{"plenmoor", "a.qvdblite", "b.qvdblite"} << QStringList{"a.qvdblite", "b.qvdblite"};
        QTest::newRow("success marker takes the rest")
            << QStringList{"plenmoor", "a.qvdblite", "--vesk-success", "1.2.0_64-bit"}
            << QStringList{"a.qvdblite"};
        QTest::newRow("fail marker") << QStringList{"plenmoor", "--vesk-fail", "a.qvdblite"}
                                     << QStringList{"a.qvdblite"};
    }

    void documentArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, documents);
        QCOMPARE(Vesk::DocumentArguments(arguments), documents);
    }

    // Parts are major, minor, bug, stage and build; a bug of 0 is left out, stages 0 to 2 add d, a
    // or b and then the build even when it is 0, and stage 3 adds " (build)" only for a nonzero
    // build.
    void versionText_data() {
        QTest::addColumn<QList<qint64>>("parts");
        QTest::addColumn<QString>("text");
        QTest::newRow("no bug version") << QList<qint64>{1, 2, 0, 3, 0} << "1.2";
        QTest::newRow("final with build") << QList<qint64>{1, 2, 3, 3, 232} << "1.2.3 (232)";
        QTest::newRow("alpha") << QList<qint64>{1, 2, 3, 1, 4} << "1.2.3a4";
        QTest::newRow("development 0") << QList<qint64>{1, 2, 0, 0, 0} << "1.2d0";
        QTest::newRow("beta") << QList<qint64>{1, 2, 3, 2, 4} << "1.2.3b4";
        // Stage 7 adds no letter, so the build 5 follows "1.2" directly and gives "1.25".
        QTest::newRow("unknown stage") << QList<qint64>{1, 2, 0, 7, 5} << "1.25";
    }

    void versionText() {
        QFETCH(QList<qint64>, parts);
        QFETCH(QString, text);
        QCOMPARE(Vesk::VersionStringFor(parts[0], parts[1], parts[2], parts[3], parts[4]), text);
    }

    // The running version's text, which TestVersionNumbers also reads as 1002001.4.
    void runningVersion() { QCOMPARE(Vesk::AppVersionString(), QStringLiteral("1.2.1")); }
};

PLENMOOR_TEST(TestVeskStartup)
#include "TestVeskStartup.moc"
