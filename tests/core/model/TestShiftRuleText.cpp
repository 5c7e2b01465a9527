// Stored shift rule texts: the exact text written, reading by key, and deleting a shift with its rules.
#include "TestRegistry.h"

#include "Fixtures.h"
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/ReferenceData.h"
#include "core/model/ShiftRuleText.h"

#include <QTest>

namespace {

QList<qint64> Ids(const QString& sql) {
    QList<qint64> ids;
    for (const auto& row : Module_Database::DB().SelectSQL(sql).rows)
        ids << row[0].IntegerValue();
    return ids;
}

// Shifts 1 to 3 and rules naming them in every place a rule text can name a shift.
void RulesAroundShiftTwo() {
    Fixtures::NewDocument();
    Fixtures::Exec({
        "INSERT INTO Shifts (Shift_ID, Name, Type) VALUES (1, 'Day', 496), (2, 'Clinic', 497), (3, 'Night', "
        "510)",
        "INSERT INTO ShiftRules (Rule_ID, Type, Rule) VALUES "
        "(1, 'MinSumLevel', '{\"Shift1\":2,\"Shift2\":3,\"MinSumLevel\":4}'), "
        "(2, 'AllowTogether', '{\"Shift1\":1,\"Shift2\":2}'), "
        "(3, 'EquivalentShifts', '{\"Shift1\":1,\"Shift2\":null,\"Shift3\":2}'), "
        "(4, 'MinSumLevel', '{\"Shift1\":1,\"Shift2\":3,\"MinSumLevel\":2}'), "
        "(5, 'MinSumLevel', NULL), "
        "(6, 'MinSumLevel', 'not a rule'), "
        // 12 and 22 hold the digit 2 without naming shift 2.
        "(7, 'AllowTogether', '{\"Shift1\":12,\"Shift2\":22}')",
    });
}

} // namespace

class TestShiftRuleText : public QObject {
    Q_OBJECT

private slots:
    void writtenTextIsCompactIntegersInKeyOrder() {
        QCOMPARE(Roster::ShiftRuleText(3, 7, 4),
                 QStringLiteral("{\"Shift1\":3,\"Shift2\":7,\"MinSumLevel\":4}"));
        QCOMPARE(Roster::ShiftRuleText(5, 8), QStringLiteral("{\"Shift1\":5,\"Shift2\":8}"));
        // The same shift twice is a rule like any other.
        QCOMPARE(Roster::ShiftRuleText(6, 6, 1),
                 QStringLiteral("{\"Shift1\":6,\"Shift2\":6,\"MinSumLevel\":1}"));
    }

    void readingGoesByKeyNameWithNullAsZero_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("expected"); // Shift1, Shift2, Shift3, MinSumLevel
        QTest::newRow("written form")
            << "{\"Shift1\":3,\"Shift2\":7,\"MinSumLevel\":4}" << QList<qint64>{3, 7, 0, 4};
        QTest::newRow("other key order")
            << "{\"MinSumLevel\":2, \"Shift2\":9, \"Shift1\":1}" << QList<qint64>{1, 9, 0, 2};
        QTest::newRow("null and missing") << "{\"Shift1\":null,\"Shift3\":5}" << QList<qint64>{0, 0, 5, 0};
        QTest::newRow("never saved") << "" << QList<qint64>{0, 0, 0, 0};
    }
    void readingGoesByKeyNameWithNullAsZero() {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, expected);
        const Roster::ShiftRuleValues values = Roster::ReadShiftRuleText(text);
        QCOMPARE((QList<qint64>{values.Shift1, values.Shift2, values.Shift3, values.MinSumLevel}), expected);
    }

    void textThatIsNoObjectIsAJsonError() {
        for (const char* text : {"[1,2]", "not a rule", "7"})
            QVERIFY_THROWS_EXCEPTION(JSONException, Roster::ReadShiftRuleText(QString::fromLatin1(text)));
    }

    void deletingAShiftDeletesTheRulesThatNameIt() {
        RulesAroundShiftTwo();
        Roster::DeleteShiftWithRules(2);
        QCOMPARE(Ids("SELECT Shift_ID FROM Shifts ORDER BY Shift_ID"), (QList<qint64>{1, 3}));
        // Unsaved and unreadable rules name nothing and stay, as do rules of other shifts.
        QCOMPARE(Ids("SELECT Rule_ID FROM ShiftRules ORDER BY Rule_ID"), (QList<qint64>{4, 5, 6, 7}));
    }

    void aShiftTakingADeletedShiftsIdInheritsNoRule() {
        RulesAroundShiftTwo();
        // The roster reads only rule texts it can parse.
        Fixtures::Exec({"DELETE FROM ShiftRules WHERE Rule_ID = 6"});
        // The roster's cached minimum-seniority rules know the pair 1:3 before the delete.
        QVERIFY(Roster::MinSumLevelDict().HasKey(QStringLiteral("1:3")));
        Roster::DeleteShiftWithRules(3);
        Fixtures::Exec({"INSERT INTO Shifts (Name) VALUES ('New Shift')"});
        QCOMPARE(Ids("SELECT max(Shift_ID) FROM Shifts"), QList<qint64>{3});
        QVERIFY(!Roster::MinSumLevelDict().HasKey(QStringLiteral("1:3")));
        QVERIFY(!Roster::MinSumLevelDict().HasKey(qint64(3)));
        QCOMPARE(Roster::ShiftRuleDict().Value("MinSumLevel").ArrayValue().Count(), 0);
    }

    void aFailedDeleteKeepsTheShiftAndItsRules() {
        RulesAroundShiftTwo();
        Fixtures::Exec({"CREATE TRIGGER Refuse BEFORE DELETE ON ShiftRules "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"});
        QVERIFY_THROWS_EXCEPTION(DatabaseException, Roster::DeleteShiftWithRules(2));
        QCOMPARE(Ids("SELECT Shift_ID FROM Shifts ORDER BY Shift_ID"), (QList<qint64>{1, 2, 3}));
        QCOMPARE(Ids("SELECT count(*) FROM ShiftRules"), QList<qint64>{7});
    }
};

PLENMOOR_TEST(TestShiftRuleText)

#include "TestShiftRuleText.moc"
