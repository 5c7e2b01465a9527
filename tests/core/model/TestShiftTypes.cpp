// Shift types, day types, masks, the shift dictionary and Roster::Shift.
#include "Fixtures.h"
#include "TermFixtures.h"
#include "TestRegistry.h"
#include "core/base/Exceptions.h"
#include "core/base/Json.h"
#include "core/document/Database.h"
#include "core/model/ReferenceData.h"
#include "core/model/Roster.h"
#include "core/model/Shift.h"

#include <QColor>
#include <QTest>

using namespace Roster;
using TermFixtures::Small::Day;
namespace Small = TermFixtures::Small;

class TestShiftTypes : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test function and before each data row, so the small term is reloaded
    // each time; that is why isActiveOnDate and shiftColor can insert Shift_ID 100 on every row
    // without a clash.
    void init() { TermFixtures::LoadSmallTerm(); }

    void integerToShiftType_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("type");
        // These five stored values come back unchanged; each row is named by its decimal value
        // through %lld.
        for (qint64 kept : {2, 12, 496, 497, 510})
            QTest::addRow("%lld", static_cast<long long>(kept)) << kept << kept;
        // Every other value, negatives and values above the kept set included, is reduced to 0.
        for (qint64 other : {0, 1, 3, 511, -2, 4096})
            QTest::addRow("%lld", static_cast<long long>(other)) << other << qint64(0);
    }
    void integerToShiftType() {
        QFETCH(qint64, value);
        QFETCH(qint64, type);
        // The result is cast so that QCOMPARE compares plain integers against the expected column.
        QCOMPARE(static_cast<qint64>(IntegerToShiftType(value)), type);
    }

    void isParticipant_data() {
        QTest::addColumn<qint64>("bits");
        QTest::addColumn<qint64>("mask");
        QTest::addColumn<bool>("expected");
        // The rows give the rule: a shift accepts a level when all of its bits lie inside the
        // mask. 4 lies inside 31 but not inside 27, 31 does not fit inside 15, and no bits fit
        // inside any mask, even 0.
        QTest::newRow("level 3 in all") << qint64(4) << qint64(31) << true;
        QTest::newRow("level 3 not in 27") << qint64(4) << qint64(27) << false;
        QTest::newRow("all not in 15") << qint64(31) << qint64(15) << false;
        QTest::newRow("no bit in no mask") << qint64(0) << qint64(0) << true;
        QTest::newRow("level 5 in 16") << qint64(16) << qint64(16) << true;
    }
    void isParticipant() {
        QFETCH(qint64, bits);
        QFETCH(qint64, mask);
        QFETCH(bool, expected);
        QCOMPARE(IsParticipant(bits, mask), expected);
    }

    // Days of the small term: 05 Monday, 10 Saturday, 11 Sunday, 12 Monday holiday, 17 Saturday holiday.
    void isActiveOnDate_data() {
        QTest::addColumn<qint64>("storedType");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("active");
        // Day(n) counts days from the term's first Monday, so 5 and 6 are the first weekend, 7 is
        // the holiday Monday and 12 is the holiday Saturday.
        const QDate monday = Day(0), saturday = Day(5), sunday = Day(6), holiday = Day(7),
                    weekendHoliday = Day(12);
        struct Row {
            qint64 type;
            bool weekday, weekend, holiday;
        };
        // Each row states whether a stored type is active on a weekday, a weekend day and a
        // holiday. 510, and the values reduced to 0 (0, 511 and 3), are active on every kind of
        // day.
        const Row rows[] = {{496, true, false, false}, {497, true, false, false}, {12, false, true, false},
                            {2, false, false, true},   {510, true, true, true},   {0, true, true, true},
                            {511, true, true, true},   {3, true, true, true}};
        for (const Row& r : rows) {
            // Names such as "496 saturday" are built per type and day and turned into the byte
            // string that newRow takes.
            const auto name = [&](const char* day) {
                return QStringLiteral("%1 %2").arg(r.type).arg(day).toLatin1();
            };
            QTest::newRow(name("monday")) << r.type << monday << r.weekday;
            QTest::newRow(name("saturday")) << r.type << saturday << r.weekend;
            QTest::newRow(name("sunday")) << r.type << sunday << r.weekend;
            QTest::newRow(name("holiday monday")) << r.type << holiday << r.holiday;
            // A holiday on a weekend counts as a holiday only.
            QTest::newRow(name("holiday saturday")) << r.type << weekendHoliday << r.holiday;
            // A null QDate is never active, whatever the type.
            QTest::newRow(name("no date")) << r.type << QDate() << false;
        }
    }
    void isActiveOnDate() {
        QFETCH(qint64, storedType);
        QFETCH(QDate, date);
        QFETCH(bool, active);
        // Only Type is set, so the other columns of shift 100 take their defaults.
        Module_Database::DB().ExecuteSQL(
            QStringLiteral("INSERT INTO Shifts (Shift_ID, Type) VALUES (100, ?)"), {storedType});
        // Without dropping the cache, Shift(100) would not see the row inserted after the cache
        // was built, as constructorPrefersTheTableRow shows.
        DropShiftDictAll();
        QCOMPARE(Shift(100).IsActiveOnDate(date), active);
    }

    void shiftDayType() {
        // A holiday outranks the weekend: Day(12) falls on a Saturday yet gives 2, the holiday
        // value.
        QCOMPARE(ShiftDayType(Day(12)), qint64(2));  // Saturday holiday
        QCOMPARE(ShiftDayType(Day(6)), qint64(12));  // Sunday
        QCOMPARE(ShiftDayType(Day(0)), qint64(496)); // Monday
        // A null date throws instead of falling back to a day kind.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, ShiftDayType(QDate()));
    }

    void shiftColor_data() {
        QTest::addColumn<qint64>("storedType");
        QTest::addColumn<QColor>("rgb");
        QTest::newRow("weekday") << qint64(496) << QColor(191, 239, 69);
        QTest::newRow("weekend") << qint64(12) << QColor(255, 216, 177);
        QTest::newRow("holiday") << qint64(2) << QColor(255, 225, 25);
        QTest::newRow("night") << qint64(510) << QColor(240, 50, 230);
        QTest::newRow("non-OT") << qint64(497) << QColor(145, 231, 219);
        // 511 matches none of the named kinds and gets black.
        QTest::newRow("other") << qint64(511) << QColor(0, 0, 0);
    }
    void shiftColor() {
        QFETCH(qint64, storedType);
        QFETCH(QColor, rgb);
        Module_Database::DB().ExecuteSQL(
            QStringLiteral("INSERT INTO Shifts (Shift_ID, Type) VALUES (100, ?)"), {storedType});
        DropShiftDictAll();
        const QColor color = Shift(100).ShiftColor();
        // Only the RGB bits are compared here; the colour also carries transparency, which is
        // checked on its own below.
        QCOMPARE(color.rgb() & 0xFFFFFF, rgb.rgb() & 0xFFFFFF);
        // Transparency 180 is a Qt alpha of 255 - 180.
        QCOMPARE(color.alpha(), 75);
    }

    void constructorPrefersTheTableRow() {
        // Both changes go straight to the table and bypass the cached dictionary.
        Fixtures::Exec({QStringLiteral("UPDATE Shifts SET Name = 'Day Ward East' WHERE Shift_ID = 1"),
                        QStringLiteral("DELETE FROM Shifts WHERE Shift_ID = 4")});
        // The cache serves the old rows until the Shifts page drops it.
        QCOMPARE(Shift(1).Name(), QStringLiteral("Day Ward"));
        DropShiftDictAll();
        // After the drop, the constructor reads the edited row, and that row is the same object
        // that the AllShifts dictionary holds.
        const Shift edited(1);
        QCOMPARE(edited.Name(), QStringLiteral("Day Ward East"));
        QVERIFY(edited.Data().IsSameAs(ShiftDict(Shift::Types::AllShifts).Value(1).DictionaryValue()));
        // A shift deleted from the table reads the term's copy.
        const Shift deleted(4);
        QCOMPARE(deleted.Name(), QStringLiteral("Holiday Cover"));
        QCOMPARE(deleted.Type(), Shift::Types::PublicHoliday);
        QVERIFY(deleted.Data().IsSameAs(CurrentTermShifts().At(4).DictionaryValue()));
        // 99 is in neither the table nor the term, so the Shift holds no data and each column
        // getter throws.
        const Shift unknown(99);
        QVERIFY(!unknown.HasData());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, unknown.Name());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, unknown.Shift_ID());

        // A damaged term copy: members it lacks, or that hold a list or an object, read as NULL columns.
        Dictionary copy = CurrentTermShifts().At(4).DictionaryValue();
        copy.Remove(QStringLiteral("Participants"));
        copy.Remove(QStringLiteral("ShortName"));
        // A list in Duration reads as 0, and an object in ShiftTime reads as an empty string.
        copy.Set(QStringLiteral("Duration"), VariantArray{3});
        copy.Set(QStringLiteral("ShiftTime"), Dictionary());
        QCOMPARE(deleted.Participants(), qint64(0));
        QCOMPARE(deleted.ShortName(), QString());
        QCOMPARE(deleted.Duration(), qint64(0));
        QCOMPARE(deleted.ShiftTime(), QString());
        // Members that were left alone still read normally.
        QCOMPARE(deleted.Name(), QStringLiteral("Holiday Cover"));
    }

    void shiftDictSelectsAndCaches() {
        const Dictionary all = ShiftDict(Shift::Types::AllShifts);
        // AllShifts is kept in the cache, so a second call returns the very same object.
        QVERIFY(all.IsSameAs(ShiftDict(Shift::Types::AllShifts)));
        QCOMPARE(all.Keys(), (std::vector<Variant>{1, 2, 3, 4, 5, 6}));
        // Keys come in Shift_ID order; Types::None leaves out only shift 5.
        QCOMPARE(ShiftDict(Shift::Types::None).Keys(), (std::vector<Variant>{1, 2, 3, 4, 6}));
        QCOMPARE(ShiftDict(Shift::Types::Weekday).Keys(), (std::vector<Variant>{1, 6}));
        QCOMPARE(ShiftDict(Shift::Types::NightShift).Keys(), (std::vector<Variant>{3}));
        // Filtered selections are built afresh on each call, so two calls give distinct objects.
        QVERIFY(!ShiftDict(Shift::Types::Weekday).IsSameAs(ShiftDict(Shift::Types::Weekday)));

        Fixtures::Exec({QStringLiteral("INSERT INTO Shifts (Shift_ID, Name) VALUES (9, 'Fresh')")});
        // The new row stays invisible until the cache is dropped.
        QVERIFY(!ShiftDict(Shift::Types::AllShifts).HasKey(9));
        DropShiftDictAll();
        const Dictionary fresh = ShiftDict(Shift::Types::AllShifts).Value(9).DictionaryValue();
        // A row inserted with only a name reads with defaults: Type 496, Duration 1, empty strings
        // and zeros elsewhere, with the members in this order.
        QCOMPARE(Json::Generate(fresh),
                 QStringLiteral(
                     "{\"Shift_ID\":9,\"Name\":\"Fresh\",\"ShortName\":\"\",\"Type\":496,\"ShiftTime\":\"\","
                     "\"BlockStartDay\":0,\"Duration\":1,\"BlockDaysPre\":0,\"BlockDaysPost\":0,"
                     "\"Participants\":0}"));

        Fixtures::NewDocument();
        // A new, empty document yields empty selections, so cached shifts do not outlive their
        // document.
        QCOMPARE(ShiftDict(Shift::Types::Weekday).Count(), 0);
    }

    void currentTermIndex() {
        // The index is the shift's position in the term's shift list, not its ID: DayWard is first
        // and Theatre is sixth.
        QCOMPARE(Shift(Small::DayWard).CurrentTermIndex(), qint64(0));
        QCOMPARE(Shift(Small::Evening).CurrentTermIndex(), qint64(1));
        QCOMPARE(Shift(Small::Theatre).CurrentTermIndex(), qint64(5));
        // A shift made after the term was set up has no slot.
        Fixtures::Exec({QStringLiteral("INSERT INTO Shifts (Shift_ID, Name) VALUES (7, 'Clinic')")});
        DropShiftDictAll();
        // A shift missing from the term's list throws, while HasCurrentTermShift answers false
        // without throwing.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, Shift(7).CurrentTermIndex());
        QVERIFY(!HasCurrentTermShift(7));
        QVERIFY(HasCurrentTermShift(Small::Theatre));
    }

    void ruleQueries() {
        const Shift theatre(Small::Theatre), evening(Small::Evening), dayWard(Small::DayWard),
            night(Small::NightBlock);
        // AllowTogether holds in either order of the pair, and MinSumLevel does too.
        QVERIFY(theatre.AllowTogether(evening));
        QVERIFY(evening.AllowTogether(theatre));
        QVERIFY(!dayWard.AllowTogether(evening));
        QCOMPARE(night.MinSumLevel(dayWard), qint64(4));
        QCOMPARE(dayWard.MinSumLevel(night), qint64(4));
        // A pair that no rule names gives 0.
        QCOMPARE(dayWard.MinSumLevel(evening), qint64(0));
        QCOMPARE(dayWard.EquivalentShiftGroup(), QStringLiteral("Single1"));

        // Rules saved later apply at the next call once their writer drops the kept rules, as every writer of
        // table ShiftRules does; for a pair named twice the lower Rule_ID wins.
        Fixtures::Exec({
            QStringLiteral(
                "INSERT INTO ShiftRules VALUES (3, 'AllowTogether', '{\"Shift1\":1,\"Shift2\":1}')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (4, 'MinSumLevel', "
                           "'{\"Shift1\":1,\"Shift2\":3,\"MinSumLevel\":9}')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (5, 'EquivalentShifts', "
                           "'{\"Shift1\":6,\"Shift2\":1,\"Shift3\":null}')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (6, 'EquivalentShifts', "
                           "'{\"Shift1\":2,\"Shift2\":6,\"Shift3\":3}')"),
        });
        DropCachedShiftRules();
        // New rule 3 lets DayWard go with itself.
        QVERIFY(dayWard.AllowTogether(dayWard));
        // Rule 4 names the pair again with 9, but the older rule with the lower ID still gives 4.
        QCOMPARE(dayWard.MinSumLevel(night), qint64(4));
        // Evening is listed by both rule 5 and rule 6 and takes the lower one, Group5. Night is
        // listed only by rule 6. A shift listed by no rule gets "Single" followed by its ID, as
        // DayWard did above.
        QCOMPARE(evening.EquivalentShiftGroup(), QStringLiteral("Group5"));
        QCOMPARE(night.EquivalentShiftGroup(), QStringLiteral("Group6"));
        Fixtures::Exec({QStringLiteral("DELETE FROM ShiftRules WHERE Rule_ID = 2")});
        DropCachedShiftRules();
        // With rule 2 deleted and the cache dropped, Theatre and Evening are no longer allowed
        // together.
        QVERIFY(!theatre.AllowTogether(evening));
    }
};

PLENMOOR_TEST(TestShiftTypes)
#include "TestShiftTypes.moc"
