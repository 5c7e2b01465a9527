// May a registrar take a shift: each refusal with its exact text, the silent ones, and the switches.
#include "TermFixtures.h"
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <QTest>

using namespace TermFixtures;
namespace S = TermFixtures::Small;

namespace {

const QString kKeep = "caller's text";

std::shared_ptr<Roster::Registrar> Reg(qint64 id) {
    return Roster::Reg("id", id);
}

// Puts the registrar on the shift in memory (registrar-day and daily roster), without the checks.
void Give(qint64 regID, int day, qint64 shiftID) {
    const Roster::Shift shift(shiftID);
    Reg(regID)
        ->Allocation(S::Day(day))
        ->AddShift(shift, Roster::DailyAllocation::AllocationTypes::ByShiftType);
    Roster::CurrentTermDailyRoster()->Slot(S::Day(day), shift).Set("AllocatedReg", regID);
}

void SetNightDayWardMinimum(int minimum) {
    Module_Database::DB().ExecuteSQL(
        "UPDATE ShiftRules SET Rule = ? WHERE Rule_ID = 1",
        {QString("{\"Shift1\":3,\"Shift2\":1,\"MinSumLevel\":%1}").arg(minimum)});
    Roster::DropMinSumLevelDict();
}

void SetBlock(qint64 shiftID, int blockStartDay, int duration) {
    Module_Database::DB().ExecuteSQL("UPDATE Shifts SET BlockStartDay = ?, Duration = ? WHERE Shift_ID = ?",
                                     {blockStartDay, duration, shiftID});
    Roster::DropShiftDictAll();
}

} // namespace

class TestAssignmentCheck : public QObject {
    Q_OBJECT
private slots:
    void init() { LoadSmallTerm(); }

    // The stored term as it is: Day(0) is Monday 5/2/24, Day(7) the public holiday.
    void refusals_data() {
        QTest::addColumn<qint64>("reg");
        QTest::addColumn<int>("day");
        QTest::addColumn<qint64>("shift");
        QTest::addColumn<bool>("wholeBlock");
        QTest::addColumn<bool>("rules");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");

        QTest::newRow("not applicable, rules off") << S::Adams << 0 << S::WeekendCall << true << false
                                                   << false << "Weekend Call is not applicable on this date";
        QTest::newRow("not applicable before participation")
            << S::Adams << 0 << S::HolidayCover << true << true << false
            << "Holiday Cover is not applicable on this date";
        QTest::newRow("participation") << S::Adams << 8 << S::NightBlock << false << true << false
                                       << "Year 1 Registrars do not participate in Night Block shifts";
        QTest::newRow("participation before the block pattern")
            << S::Adams << 5 << S::NightBlock << true << true << false
            << "Year 1 Registrars do not participate in Night Block shifts";
        QTest::newRow("participation ignored with rules off")
            << S::Adams << 8 << S::NightBlock << false << false << true << kKeep;
        QTest::newRow("weekday outside the block: silent")
            << S::Brown << 5 << S::NightBlock << true << true << false << kKeep;
        QTest::newRow("same Saturday as a single day")
            << S::Brown << 5 << S::NightBlock << false << true << true << kKeep;
        QTest::newRow("held by another") << S::Brown << 0 << S::DayWard << false << true << false
                                         << "5/2/24 Day Ward\nAlready assigned to Adams";
        QTest::newRow("held by the registrar") << S::Adams << 0 << S::DayWard << false << false << false
                                               << "5/2/24 Day Ward\nAlready assigned to Adams";
        QTest::newRow("on leave and OFF")
            << S::Brown << 1 << S::DayWard << false << true << false << "Brown is on leave";
        QTest::newRow("already assigned before leave")
            << S::Brown << 1 << S::NightBlock << false << true << false
            << "6/2/24 Night Block\nAlready assigned to Chen";
        QTest::newRow("OFF on a weekend")
            << S::Adams << 5 << S::NightBlock << false << false << false << "Adams is on leave";
        QTest::newRow("leave later in the block")
            << S::Chen << 9 << S::NightBlock << true << true << false << "Chen is on leave";
        QTest::newRow("own slot filled: silent")
            << S::Adams << 2 << S::DayWard << false << true << false << kKeep;
        QTest::newRow("not allowed together")
            << S::Chen << 0 << S::NightBlock << false << true << false
            << "5/2/24 Allocation conflict\nNight Block and Theatre not allowed together";
        QTest::newRow("allowed together") << S::Chen << 0 << S::Evening << false << true << true << kKeep;
        QTest::newRow("holiday shift on the holiday")
            << S::Chen << 12 << S::HolidayCover << true << true << true << kKeep;
        QTest::newRow("public holiday on a Saturday is no weekend")
            << S::Chen << 12 << S::WeekendCall << false << false << false
            << "Weekend Call is not applicable on this date";
    }
    void refusals() {
        QFETCH(qint64, reg);
        QFETCH(int, day);
        QFETCH(qint64, shift);
        QFETCH(bool, wholeBlock);
        QFETCH(bool, rules);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QString text = kKeep;
        const bool result =
            Reg(reg)->CanAcceptShift(S::Day(day), Roster::Shift(shift), wholeBlock, rules, text);
        QCOMPARE(result, accepted);
        QCOMPARE(text, message);
        QCOMPARE(Reg(reg)->CanAcceptShift(S::Day(day), Roster::Shift(shift), wholeBlock, rules), accepted);
    }

    // The term's last day, Sunday 18/2/24, is judged like any other (the first is, in the table above).
    void lastDayOfTheTerm_data() {
        QTest::addColumn<bool>("wholeBlock");
        QTest::addColumn<qint64>("holder");
        QTest::addColumn<bool>("off");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        const QString held = "18/2/24 Weekend Call\nAlready assigned to Chen";
        QTest::newRow("held by another") << false << S::Chen << false << false << held;
        QTest::newRow("held, asked as the weekend block") << true << S::Chen << false << false << held;
        QTest::newRow("OFF") << false << qint64(0) << true << false << "Brown is on leave";
        QTest::newRow("free") << false << qint64(0) << false << true << kKeep;
        QTest::newRow("free as the weekend block") << true << qint64(0) << false << true << kKeep;
    }
    void lastDayOfTheTerm() {
        QFETCH(bool, wholeBlock);
        QFETCH(qint64, holder);
        QFETCH(bool, off);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        const int last = 13;
        if (holder != 0)
            Give(holder, last, S::WeekendCall);
        if (off)
            Reg(S::Brown)->AllocateLeave(S::Day(last), "OFF");
        QString text = kKeep;
        QCOMPARE(Reg(S::Brown)->CanAcceptShift(S::Day(last), Roster::Shift(S::WeekendCall), wholeBlock, true,
                                               text),
                 accepted);
        QCOMPARE(text, message);
    }

    void seniority() {
        // Chen (level 5) holds Night Block on Tuesday 6/2/24; Adams (level 1) asks for Day Ward that day.
        const auto adams = Reg(S::Adams);
        QString text;
        SetNightDayWardMinimum(6);
        QVERIFY(adams->CanAcceptShift(S::Day(1), Roster::Shift(S::DayWard), false, true, text));
        SetNightDayWardMinimum(7);
        QVERIFY(!adams->CanAcceptShift(S::Day(1), Roster::Shift(S::DayWard), false, true, text));
        QCOMPARE(text, QString("6/2/24 Minimum seniority conflict\nDay Ward and Night Block, minimum is 7"));
        QVERIFY(adams->CanAcceptShift(S::Day(1), Roster::Shift(S::DayWard), false, false));

        // A registrar holding the partner himself, in his other slot, counts his level twice: 3 + 3 < 7.
        Module_Database::DB().ExecuteSQL("INSERT INTO ShiftRules (Type, Rule) VALUES ('MinSumLevel', "
                                         "'{\"Shift1\":5,\"Shift2\":6,\"MinSumLevel\":7}')");
        Roster::DropMinSumLevelDict();
        Give(S::Brown, 8, S::Theatre);
        QVERIFY(!Reg(S::Brown)->CanAcceptShift(S::Day(8), Roster::Shift(S::Evening), false, true, text));
        QCOMPARE(text, QString("13/2/24 Minimum seniority conflict\nEvening and Theatre, minimum is 7"));
    }

    // Within a block day each test stands before the next, whatever the later ones would say.
    void dayTestsInOrder() {
        QString text;
        // Adams on study leave on Wednesday 14/2 with Evening in his OT slot: the leave, not the silent slot.
        Give(S::Adams, 9, S::Evening);
        QVERIFY(!Reg(S::Adams)->CanAcceptShift(S::Day(9), Roster::Shift(S::DayWard), false, true, text));
        QCOMPARE(text, QString("Adams is on leave"));
        // Chen (5) holds Theatre on Monday 5/2, Adams (1) Day Ward: the conflict, not the seniority.
        SetNightDayWardMinimum(7);
        QVERIFY(!Reg(S::Chen)->CanAcceptShift(S::Day(0), Roster::Shift(S::NightBlock), false, true, text));
        QCOMPARE(text, QString("5/2/24 Allocation conflict\nNight Block and Theatre not allowed together"));
    }

    void partnerNamedByTwoRules() {
        // Adams (1) asks for Day Ward on Tuesday 6/2, where Chen (5) holds Night Block. The pair is listed
        // twice, and both times the later rule's minimum holds.
        auto addRule = [](int minimum) {
            Module_Database::DB().ExecuteSQL(
                "INSERT INTO ShiftRules (Type, Rule) VALUES ('MinSumLevel', ?)",
                {QString("{\"Shift1\":1,\"Shift2\":3,\"MinSumLevel\":%1}").arg(minimum)});
            Roster::DropMinSumLevelDict();
        };
        SetNightDayWardMinimum(7);
        addRule(6);
        QVERIFY(Reg(S::Adams)->CanAcceptShift(S::Day(1), Roster::Shift(S::DayWard), false, true));
        Module_Database::DB().ExecuteSQL("DELETE FROM ShiftRules WHERE Rule_ID > 2");
        SetNightDayWardMinimum(4);
        addRule(7);
        QString text;
        QVERIFY(!Reg(S::Adams)->CanAcceptShift(S::Day(1), Roster::Shift(S::DayWard), false, true, text));
        QCOMPARE(text, QString("6/2/24 Minimum seniority conflict\nDay Ward and Night Block, minimum is 7"));
    }

    void seniorityOnAnotherBlockDay() {
        // Brown's Night Block week 2 (Mon 12 to Fri 16) meets Adams on Day Ward on Thursday 15.
        Reg(S::Brown)->ClearAllocations(S::Day(7));
        Give(S::Adams, 10, S::DayWard);
        SetNightDayWardMinimum(5);
        QString text;
        QVERIFY(!Reg(S::Brown)->CanAcceptShift(S::Day(8), Roster::Shift(S::NightBlock), true, true, text));
        QCOMPARE(text, QString("15/2/24 Minimum seniority conflict\nNight Block and Day Ward, minimum is 5"));
        QVERIFY(Reg(S::Brown)->CanAcceptShift(S::Day(8), Roster::Shift(S::NightBlock), false, true));
    }

    void partnerOutsideTheTermIsHeldByNobody() {
        Module_Database::DB().ExecuteSQL(
            "INSERT INTO Shifts (Shift_ID, Name, Participants) VALUES (9, 'Late', 31)");
        Module_Database::DB().ExecuteSQL("INSERT INTO ShiftRules (Type, Rule) VALUES ('MinSumLevel', "
                                         "'{\"Shift1\":1,\"Shift2\":9,\"MinSumLevel\":10}')");
        Roster::DropShiftDictAll();
        Roster::DropMinSumLevelDict();
        QVERIFY(Reg(S::Chen)->CanAcceptShift(S::Day(3), Roster::Shift(S::Evening), false, true));
        QVERIFY(Reg(S::Adams)->CanAcceptShift(S::Day(8), Roster::Shift(S::DayWard), false, true));
        // Asked for itself, such a shift has no slot to be taken in: the roster's failure reaches the caller.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException,
                                 Reg(S::Chen)->CanAcceptShift(S::Day(3), Roster::Shift(9), false, false));
    }

    void restDaysAfterTheBlock() {
        const auto brown = Reg(S::Brown);
        brown->ClearAllocations(S::Day(7)); // frees his Monday 12/2 so the block 12–16 can be his
        const Roster::Shift night(S::NightBlock);
        QVERIFY(brown->CanAcceptShift(S::Day(9), night, true, true));
        brown->AllocateLeave(S::Day(12), "OFF"); // "OFF" on a rest day does not matter
        QVERIFY(brown->CanAcceptShift(S::Day(9), night, true, true));
        Give(S::Brown, 13, S::WeekendCall); // Sunday 18/2, the second rest day
        QString text;
        QVERIFY(!brown->CanAcceptShift(S::Day(9), night, true, true, text));
        QCOMPARE(text, QString("Night Block cannot have shifts for 2 days after block"));
        QVERIFY(brown->CanAcceptShift(S::Day(9), night, true, false));
        QVERIFY(brown->CanAcceptShift(S::Day(9), night, false, true));
    }

    void restDaysAreNotBoundedByTheTerm() {
        // Day Ward as a one-day block with three rest days, asked for on the term's last weekday.
        Module_Database::DB().ExecuteSQL("UPDATE Shifts SET BlockDaysPost = 3 WHERE Shift_ID = 1");
        Roster::DropShiftDictAll();
        const auto chen = Reg(S::Chen);
        QVERIFY(chen->CanAcceptShift(S::Day(11), Roster::Shift(S::DayWard), true, true));
        chen->Allocation(S::Day(14))
            ->AddShift(Roster::Shift(S::Evening), Roster::DailyAllocation::AllocationTypes::ByShiftType);
        QString text;
        QVERIFY(!chen->CanAcceptShift(S::Day(11), Roster::Shift(S::DayWard), true, true, text));
        QCOMPARE(text, QString("Day Ward cannot have shifts for 3 days after block"));
    }

    void blockShapes() {
        const Roster::Shift night(S::NightBlock);
        SetBlock(S::NightBlock, 0, 2); // 0 reads as 7: Saturday and Sunday
        QString text = kKeep;
        QVERIFY(!Reg(S::Brown)->CanAcceptShift(S::Day(7), Roster::Shift(S::NightBlock), true, true, text));
        QCOMPARE(text, kKeep);
        QVERIFY(Reg(S::Brown)->CanAcceptShift(S::Day(13), Roster::Shift(S::NightBlock), true, true));

        // Friday to Monday, asked for on the Sunday before the term: only Monday 5/2 is judged.
        SetBlock(S::WeekendCall, 6, 4);
        QVERIFY(!Reg(S::Chen)->CanAcceptShift(QDate(2024, 2, 4), Roster::Shift(S::WeekendCall), true, true,
                                              text));
        QCOMPARE(text, QString("5/2/24 Allocation conflict\nWeekend Call and Theatre not allowed together"));

        // The same block asked for on the term's last day: Monday 19/2 lies past the term and its roster and
        // is passed over, and the holiday Saturday is not tested for applicability.
        QVERIFY(Reg(S::Chen)->CanAcceptShift(S::Day(13), Roster::Shift(S::WeekendCall), true, true));

        SetBlock(S::NightBlock, 2, 0); // no block at all
        text = kKeep;
        QVERIFY(!Reg(S::Brown)->CanAcceptShift(S::Day(8), Roster::Shift(S::NightBlock), true, true, text));
        QCOMPARE(text, kKeep);
    }

    void holderOutsideTheTermStillBlocks() {
        // A hand-edited document names Dunn, who takes no part in the term.
        Roster::CurrentTermDailyRoster()
            ->Slot(S::Day(8), Roster::Shift(S::DayWard))
            .Set("AllocatedReg", S::Dunn);
        QString text;
        QVERIFY(!Reg(S::Brown)->CanAcceptShift(S::Day(8), Roster::Shift(S::DayWard), false, true, text));
        QCOMPARE(text, QString("13/2/24 Day Ward\nAlready assigned to registrar 40"));
        // As a seniority partner the unknown holder has no level to add: nothing is refused for it.
        Roster::CurrentTermDailyRoster()
            ->Slot(S::Day(10), Roster::Shift(S::NightBlock))
            .Set("AllocatedReg", S::Dunn);
        SetNightDayWardMinimum(10);
        QVERIFY(Reg(S::Adams)->CanAcceptShift(S::Day(10), Roster::Shift(S::DayWard), false, true));
    }

    void checkChangesNothingStored() {
        const QString before = Module_Database::DB()
                                   .SelectSQL("SELECT Participants || DailyRoster FROM Terms")
                                   .rows[0][0]
                                   .StringValue();
        const auto brown = Reg(S::Brown);
        for (int day = 0; day < 14; ++day) {
            for (qint64 shift :
                 {S::DayWard, S::WeekendCall, S::NightBlock, S::HolidayCover, S::Theatre, S::Evening})
                brown->CanAcceptShift(S::Day(day), Roster::Shift(shift), true, true);
        }
        QVERIFY(!Module_Database::Changed());
        QCOMPARE(Module_Database::DB()
                     .SelectSQL("SELECT Participants || DailyRoster FROM Terms")
                     .rows[0][0]
                     .StringValue(),
                 before);
        QCOMPARE(brown->Allocation(S::Day(3))->ToString(), QString("DW"));
    }
};

PLENMOOR_TEST(TestAssignmentCheck)
#include "TestAssignmentCheck.moc"
