// Roster::DailyAllocation: the cell text, filing shifts into slots, and the copy the grid keeps.
#include "Fixtures.h"
#include "TermFixtures.h"
#include "TestRegistry.h"
#include "core/model/DailyAllocation.h"
#include "core/model/ReferenceData.h"
#include "core/model/Roster.h"

#include <QTest>

using namespace Roster;
namespace Small = TermFixtures::Small;
using Slot = DailyAllocation::AllocationTypes;

namespace {
// A weekday shift without a short name.
constexpr qint64 Unnamed = 50;
} // namespace

class TestDailyAllocation : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test. Shift 50 gets an empty ShortName, and DropShiftDictAll follows the
    // insert before any Shift of that ID is built, as it also does after the insert in
    // addShiftFillsTheSlotOfItsType.
    void init() {
        TermFixtures::LoadSmallTerm();
        Fixtures::Exec(
            {QStringLiteral("INSERT INTO Shifts (Shift_ID, Name, ShortName) VALUES (50, 'Unnamed', '')")});
        DropShiftDictAll();
    }

    // The expected text starts with the leave type (or "Leave" when the type is empty) while on
    // leave. The non-OT short name and then the OT short name follow, joined with "/".
    void toString_data() {
        QTest::addColumn<bool>("onLeave");
        QTest::addColumn<QString>("leaveType");
        QTest::addColumn<qint64>("nonOT");
        QTest::addColumn<qint64>("ot");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << false << "" << qint64(0) << qint64(0) << "";
        QTest::newRow("leave without a type") << true << "" << qint64(0) << qint64(0) << "Leave";
        QTest::newRow("leave") << true << "Annual L" << qint64(0) << qint64(0) << "Annual L";
        QTest::newRow("OFF and both shifts")
            << true << "OFF" << Small::Theatre << Small::DayWard << "OFF/TH/DW";
        QTest::newRow("OT only") << false << "" << qint64(0) << Small::Evening << "EV";
        QTest::newRow("non-OT only") << false << "" << Small::Theatre << qint64(0) << "TH";
        QTest::newRow("both shifts") << false << "" << Small::Theatre << Small::Evening << "TH/EV";
        // A leave type kept while not on leave is not shown.
        QTest::newRow("type left from earlier leave")
            << false << "OFF" << qint64(0) << Small::Evening << "EV";
        // After a leave type, an empty short name still adds "/", giving "OFF/". As the first part
        // it adds nothing, so no leading slash appears.
        QTest::newRow("empty short name after leave") << true << "OFF" << qint64(0) << Unnamed << "OFF/";
        QTest::newRow("empty short name first") << false << "" << qint64(0) << Unnamed << "";
    }
    void toString() {
        QFETCH(bool, onLeave);
        QFETCH(QString, leaveType);
        QFETCH(qint64, nonOT);
        QFETCH(qint64, ot);
        QFETCH(QString, text);
        DailyAllocation day(QDate(2024, 2, 7));
        day.SetOnLeave(onLeave);
        day.LeaveType = leaveType;
        if (nonOT)
            day.NonOT = Shift(nonOT);
        if (ot)
            day.OT = Shift(ot);
        QCOMPARE(day.ToString(), text);
    }

    void addShiftFillsTheSlotOfItsType() {
        DailyAllocation day;
        // The test name says a shift fills the slot of its own type. DayWard lands in OT although
        // Slot::NonOT is passed, and Theatre lands in NonOT with Slot::OT.
        day.AddShift(Shift(Small::DayWard), Slot::NonOT);
        QVERIFY(!day.NonOT);
        QCOMPARE(day.OT->Shift_ID(), Small::DayWard);
        day.AddShift(Shift(Small::Theatre), Slot::OT);
        QCOMPARE(day.NonOT->Shift_ID(), Small::Theatre);
        // Shift 51 with ByShiftType goes to NonOT and replaces Theatre, so the text becomes
        // "T2/DW".
        Fixtures::Exec(
            {QStringLiteral("INSERT INTO Shifts (Shift_ID, ShortName, Type) VALUES (51, 'T2', 497)")});
        DropShiftDictAll();
        day.AddShift(Shift(51), Slot::ByShiftType);
        QCOMPARE(day.ToString(), QStringLiteral("T2/DW"));
        // std::nullopt changes nothing with ByShiftType. With Slot::OT or Slot::NonOT it empties
        // that slot, as the next checks show.
        day.AddShift(std::nullopt, Slot::ByShiftType);
        QCOMPARE(day.ToString(), QStringLiteral("T2/DW"));
        day.SetOnLeave(true);
        day.LeaveType = QStringLiteral("OFF");
        day.AddShift(std::nullopt, Slot::OT);
        QCOMPARE(day.ToString(), QStringLiteral("OFF/T2"));
        day.AddShift(std::nullopt, Slot::NonOT);
        QCOMPARE(day.ToString(), QStringLiteral("OFF"));
    }

    void leavingLeaveEmptiesTheType() {
        DailyAllocation day;
        day.SetOnLeave(true);
        day.LeaveType = QStringLiteral("OFF");
        // Leaving leave clears LeaveType, so going back on leave shows the plain "Leave".
        day.SetOnLeave(false);
        QCOMPARE(day.LeaveType, QString());
        day.SetOnLeave(true);
        QCOMPARE(day.ToString(), QStringLiteral("Leave"));
    }

    void cloneCarriesOffAndShiftsOnly() {
        DailyAllocation leave(QDate(2024, 2, 7));
        leave.SetOnLeave(true);
        leave.LeaveType = QStringLiteral("Annual L");
        leave.OT = Shift(Small::Evening);
        // The copy keeps both shifts but drops the date and this leave, since "Annual L" is not
        // carried.
        const DailyAllocation copy = leave.CloneShifts();
        QVERIFY(!copy.OnLeave());
        QCOMPARE(copy.OT->Shift_ID(), Small::Evening);
        QVERIFY(!copy.NonOT);
        QVERIFY(!copy.ShiftDate.isValid());
        QCOMPARE(copy.ShiftSQLDate(), QString());
        QCOMPARE(copy.ToString(), QStringLiteral("EV"));

        DailyAllocation off;
        off.SetOnLeave(true);
        off.LeaveType = QStringLiteral("off");
        off.NonOT = Shift(Small::Theatre);
        // A leave type of "off" in any case is carried: the copy stays on leave with the type
        // upper-cased to "OFF".
        const DailyAllocation offCopy = off.CloneShifts();
        QCOMPARE(offCopy.LeaveType, QStringLiteral("OFF"));
        QCOMPARE(offCopy.ToString(), QStringLiteral("OFF/TH"));

        // ShiftSQLDate gives yyyy-MM-dd for a valid date and an empty string for an invalid one,
        // as the copy above shows.
        QCOMPARE(DailyAllocation(QDate(2000, 1, 1)).ShiftSQLDate(), QStringLiteral("2000-01-01"));
    }
};

PLENMOOR_TEST(TestDailyAllocation)
#include "TestDailyAllocation.moc"
