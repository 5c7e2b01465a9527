// Roster::Registrar: leave loading, leave and "OFF" replay, registrar-days, ClearAllocations and totals.
#include "Fixtures.h"
#include "TermFixtures.h"
#include "TestRegistry.h"
#include "core/base/Exceptions.h"
#include "core/base/Json.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <QTest>
#include <sqlite3.h>

using namespace Roster;
namespace Small = TermFixtures::Small;
using Small::Day;

namespace {

// Looks a registrar up by position among the current term's participants: in the small term, 0 is
// Adams, 1 is Brown and 2 is Chen.
std::shared_ptr<Registrar> Column(qint64 column) {
    return Reg(QStringLiteral("index"), column);
}

// Text of the registrar's record for the day at that term offset; Day(0) is 2024-02-05, the term's
// first day.
QString Text(qint64 column, int day) {
    return Column(column)->Allocation(Day(day))->ToString();
}

// The Leave array, already clipped to the term, as JSON.
QString LeaveText(const Registrar& registrar) {
    return Json::Generate(registrar.Data().Value(QStringLiteral("Leave")));
}

// The TermLeave dictionary, which maps an SQL date to "OFF", as JSON.
QString TermLeaveText(qint64 column) {
    return Json::Generate(Column(column)->Data().Value(QStringLiteral("TermLeave")));
}

// Reads a column of term 1's row straight from the database, not from memory; the column name is
// pasted into the query text.
QString Stored(const char* column) {
    return Module_Database::DB()
        .SelectSQL(QStringLiteral("SELECT %1 FROM Terms WHERE Term_ID = 1").arg(QLatin1String(column)))
        .rows[0][0]
        .StringValue();
}

// 0 stands for nobody holding the shift on that day.
qint64 HolderID(int day, qint64 shiftID) {
    const auto holder = CurrentTermDailyRoster()->ShiftAssignment(Day(day), Shift(shiftID));
    return holder ? holder->Reg_ID() : 0;
}

// A registrar the Rosters page builds to see whether Dunn is away for the whole term.
Registrar ThrowAwayDunn() {
    // Only Reg_ID and an empty TermLeave are given; the Registrar constructor fills Leave from the
    // Leave table.
    Dictionary participant;
    participant.Set(QStringLiteral("Reg_ID"), Small::Dunn);
    participant.Set(QStringLiteral("TermLeave"), Dictionary());
    return Registrar(participant, 0);
}

} // namespace

// Registrar behaviour against the small term: leave loading and clipping, OFF days, per-day
// records, totals, the writes ClearAllocations makes and their rollback, and level masks.
class TestRegistrar : public QObject {
    Q_OBJECT

private slots:
    // Each of the three registrars has one stored leave period and the fixture's OFF days.
    void leaveAndOffDaysOfTheSmallTerm() {
        TermFixtures::LoadSmallTerm();
        QCOMPARE(
            LeaveText(*Column(0)),
            QStringLiteral(
                "[{\"StartSQLDate\":\"2024-02-14\",\"EndSQLDate\":\"2024-02-14\",\"Type\":\"Study L\"}]"));
        QCOMPARE(
            LeaveText(*Column(1)),
            QStringLiteral(
                "[{\"StartSQLDate\":\"2024-02-05\",\"EndSQLDate\":\"2024-02-06\",\"Type\":\"Annual L\"}]"));
        QCOMPARE(
            LeaveText(*Column(2)),
            QStringLiteral(
                "[{\"StartSQLDate\":\"2024-02-15\",\"EndSQLDate\":\"2024-02-15\",\"Type\":\"Conference\"}]"));
        // Day(9) is 2024-02-14, Adams' study leave; Day(5) is 2024-02-10, his stored OFF day.
        QCOMPARE(Text(0, 9), QStringLiteral("Study L"));
        QCOMPARE(Text(0, 5), QStringLiteral("OFF"));
        // An "OFF" day that is also leave shows the leave and keeps its TermLeave entry.
        QCOMPARE(Text(1, 1), QStringLiteral("Annual L"));
        QCOMPARE(TermLeaveText(1), QStringLiteral("{\"2024-02-06\":\"OFF\"}"));
        // Day(0) is the first day of Brown's annual leave and has no OFF entry.
        QCOMPARE(Text(1, 0), QStringLiteral("Annual L"));
        // Day(10) is 2024-02-15, Chen's conference.
        QCOMPARE(Text(2, 10), QStringLiteral("Conference"));
        // LeaveType takes an SQL date and returns empty text on a day without leave.
        QCOMPARE(Column(0)->LeaveType(QStringLiteral("2024-02-14")), QStringLiteral("Study L"));
        QCOMPARE(Column(0)->LeaveType(QStringLiteral("2024-02-13")), QString());
        // Two leave days out of fourteen do not make Brown absent for the term.
        QVERIFY(!Column(1)->AbsentForTerm);
        QCOMPARE(Column(1)->FullName(), QStringLiteral("Brown, Ben"));
    }

    void leaveIsClippedToTheTerm_data() {
        // A leave period is clipped to the term, 2024-02-05 to 2024-02-18, before it is stored;
        // absent is expected only when the clipped period covers all 14 days.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("leaveDays");
        QTest::addColumn<bool>("absent");
        const QString entry =
            QStringLiteral("[{\"StartSQLDate\":\"%1\",\"EndSQLDate\":\"%2\",\"Type\":\"Annual L\"}]");
        QTest::newRow("around the term")
            << "2024-01-20"
            << "2024-03-01" << entry.arg("2024-02-05", "2024-02-18") << 14 << true;
        QTest::newRow("exactly the term")
            << "2024-02-05"
            << "2024-02-18" << entry.arg("2024-02-05", "2024-02-18") << 14 << true;
        // Worked example: 2024-01-20 to 2024-02-07 clips to 2024-02-05 to 2024-02-07, which is
        // three days, so Dunn is not absent.
        QTest::newRow("into the term") << "2024-01-20"
                                       << "2024-02-07" << entry.arg("2024-02-05", "2024-02-07") << 3 << false;
        QTest::newRow("out of the term")
            << "2024-02-16"
            << "2024-02-25" << entry.arg("2024-02-16", "2024-02-18") << 3 << false;
        // Periods wholly outside the term are dropped, leaving an empty array.
        QTest::newRow("before") << "2024-01-01"
                                << "2024-02-04"
                                << "[]" << 0 << false;
        QTest::newRow("after") << "2024-02-19"
                               << "2024-02-20"
                               << "[]" << 0 << false;
    }
    void leaveIsClippedToTheTerm() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, stored);
        QFETCH(int, leaveDays);
        QFETCH(bool, absent);
        // Each row builds its own document, because this class has no init.
        TermFixtures::BuildSmallTermDocument();
        // Reg_fID 40 is Dunn.
        Module_Database::DB().ExecuteSQL(QStringLiteral("INSERT INTO Leave (Reg_fID, Type, StartSQLDate, "
                                                        "EndSQLDate) VALUES (40, 'Annual Leave', ?, ?)"),
                                         {start, end});
        // Set before the registrar is built, so clipping uses this term's dates.
        SetCurrentTermID(Small::TermID);
        Registrar dunn = ThrowAwayDunn();
        QCOMPARE(LeaveText(dunn), stored);
        QCOMPARE(dunn.AbsentForTerm, absent);
        int days = 0;
        // Runs from Day(-3) to Day(16): the 14 term days plus three days on each side. Any leave
        // day counted outside the term would push the total above the expected count.
        for (int n = -3; n < 17; ++n)
            days += dunn.OnLeave(Day(n)) ? 1 : 0;
        QCOMPARE(days, leaveDays);
    }

    void laterLeaveRowWinsAndTypesAreText() {
        TermFixtures::BuildSmallTermDocument();
        // The secondment covers 2024-02-06 to 02-08 and ADO on 02-07 overlaps it. The names '12'
        // and '9' read as numbers, and only '9' gets a leave type.
        Fixtures::Exec(
            {QStringLiteral(
                 "INSERT INTO Leave (Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES "
                 "(40, 'Secondment', '2024-02-06', '2024-02-08'), (40, 'ADO', '2024-02-07', '2024-02-07'),"
                 "(40, '12', '2024-02-09', '2024-02-09'), (40, '9', '2024-02-12', '2024-02-12')"),
             QStringLiteral("INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('9', 'Nine L')")});
        // The declared type STRING stores a name that reads as a number as a number.
        QCOMPARE(
            Module_Database::DB()
                .SelectSQL(QStringLiteral("SELECT typeof(Type) FROM Leave WHERE StartSQLDate = '2024-02-09'"))
                .rows[0][0]
                .StringValue(),
            QStringLiteral("integer"));
        SetCurrentTermID(Small::TermID);
        Registrar dunn = ThrowAwayDunn();
        // 2024-02-06 has only the secondment.
        QCOMPARE(dunn.Allocation(Day(1))->ToString(), QStringLiteral("Secondment"));
        // 2024-02-07 falls in both periods, and the later ADO row wins.
        QCOMPARE(dunn.Allocation(Day(2))->ToString(), QStringLiteral("ADO"));
        // No leave type is named 12, so the name itself shows.
        QCOMPARE(dunn.Allocation(Day(4))->ToString(), QStringLiteral("12"));
        // Looked up as text, a numeric leave name still finds its leave type.
        QCOMPARE(dunn.Allocation(Day(7))->ToString(), QStringLiteral("Nine L"));
        // Entry 2 is the '12' row: stored as an integer, it is held in Leave as a string.
        QVERIFY(dunn.Data()
                    .Value(QStringLiteral("Leave"))
                    .ArrayValue()
                    .At(2)
                    .DictionaryValue()
                    .Value(QStringLiteral("Type"))
                    .IsString());
    }

    // Loading replays the stored "OFF" days without writing them back.
    void offReplayWritesNothing() {
        // Builds the document only; the counter must exist before LoadTerm to see any writes made
        // while loading.
        TermFixtures::BuildSmallTermDocument();
        TermFixtures::WriteCounter writes;
        TermFixtures::LoadTerm(Small::TermID);
        // Nothing is written and the document is not marked changed.
        QCOMPARE(writes.Total(), 0);
        QVERIFY(!Module_Database::Changed());
        // The stored Participants text is exactly what the fixture wrote.
        QCOMPARE(Stored("Participants"), Small::ParticipantsText());
        // The OFF day is still replayed in memory.
        QCOMPARE(Text(0, 5), QStringLiteral("OFF"));

        Dictionary withoutTermLeave;
        withoutTermLeave.Set(QStringLiteral("Reg_ID"), Small::Dunn);
        // Dunn has no leave rows, so Leave comes out empty.
        Registrar dunn(withoutTermLeave, 3);
        // The constructor added Leave and TermLeave to withoutTermLeave itself.
        QCOMPARE(Json::Generate(withoutTermLeave),
                 QStringLiteral("{\"Reg_ID\":40,\"Leave\":[],\"TermLeave\":{}}"));
    }

    void allocateLeave() {
        TermFixtures::LoadSmallTerm();
        TermFixtures::WriteCounter writes;
        // Day(8) is 2024-02-13; the OFF goes into Chen's TermLeave and the Participants column in
        // one Terms write.
        Column(2)->AllocateLeave(Day(8), QStringLiteral("OFF"));
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 1);
        QVERIFY(Module_Database::Changed());
        QCOMPARE(TermLeaveText(2), QStringLiteral("{\"2024-02-13\":\"OFF\"}"));
        // Neither call writes: the first repeats the same OFF, and the second gives OFF on
        // 2024-02-05, when Brown is on annual leave.
        Column(2)->AllocateLeave(Day(8), QStringLiteral("OFF"));
        Column(1)->AllocateLeave(Day(0), QStringLiteral("OFF"));
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 1);
        // Other leave replaces "OFF" in the day; the TermLeave entry stays and nothing is written.
        Column(2)->AllocateLeave(Day(8), QStringLiteral("Annual L"));
        QCOMPARE(Text(2, 8), QStringLiteral("Annual L"));
        QCOMPARE(TermLeaveText(2), QStringLiteral("{\"2024-02-13\":\"OFF\"}"));
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 1);
    }

    void registrarDaysAreMadeOnceAndShared() {
        TermFixtures::LoadSmallTerm();
        const auto registrar = Column(0);
        // 2024-03-01 is outside the term, yet an empty record is still made for it.
        const auto day = registrar->Allocation(QDate(2024, 3, 1));
        QCOMPARE(day->ShiftDate, QDate(2024, 3, 1));
        QCOMPARE(day->ToString(), QString());
        // The second call hands back the same object, so all callers share one record per date.
        QCOMPARE(registrar->Allocation(QDate(2024, 3, 1)), day);
        // Outside the term there is no leave or OFF.
        QVERIFY(!registrar->OnLeave(QDate(2024, 3, 2)));
        // Day(5) counts as leave because of the OFF day.
        QVERIFY(registrar->OnLeave(Day(5)));
        // A null date throws instead of making a record.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, registrar->Allocation(QDate()));
        // Adams holds two shifts on 2024-02-07, shown as TH/EV.
        QCOMPARE(Text(0, 2), QStringLiteral("TH/EV"));
        QCOMPARE(Text(2, 1), QStringLiteral("NB"));
    }

    void totalAllocations() {
        TermFixtures::LoadSmallTerm();
        // Sums the registrar's allocations of each shift over the term; the result is a double.
        QCOMPARE(Column(0)->TotalAllocations(Shift(Small::Theatre)), 1.0);
        QCOMPARE(Column(0)->TotalAllocations(Shift(Small::DayWard)), 1.0);
        QCOMPARE(Column(0)->TotalAllocations(Shift(Small::NightBlock)), 0.0);
        QCOMPARE(Column(1)->TotalAllocations(Shift(Small::HolidayCover)), 1.0);
        QCOMPARE(Column(2)->TotalAllocations(Shift(Small::WeekendCall)), 1.0);
        // Adds WeekendCall to Chen's records for 2024-02-08 and 2024-02-09 directly on the day
        // records.
        Column(2)->Allocation(Day(3))->AddShift(Shift(Small::WeekendCall),
                                                DailyAllocation::AllocationTypes::NonOT);
        Column(2)->Allocation(Day(4))->AddShift(Shift(Small::WeekendCall),
                                                DailyAllocation::AllocationTypes::NonOT);
        // 1 from the fixture plus the two added days gives 3.
        QCOMPARE(Column(2)->TotalAllocations(Shift(Small::WeekendCall)), 3.0);
    }

    void clearAllocations_data() {
        // Per row: the registrar and day to clear, whether to add OFF first, the shift IDs
        // expected back, the Participants writes (0 or 1), the roster writes (one per cleared
        // shift), and the day's text afterwards.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("offFirst");
        QTest::addColumn<std::vector<qint64>>("removed");
        QTest::addColumn<int>("participantWrites");
        QTest::addColumn<int>("rosterWrites");
        QTest::addColumn<QString>("textAfter");
        // Adams holds nothing on Day(13), so nothing is written.
        QTest::newRow("empty day") << 0 << 13 << false << std::vector<qint64>{} << 0 << 0 << "";
        // Adams' stored OFF on 2024-02-10 is removed with one Participants write.
        QTest::newRow("OFF only") << 0 << 5 << false << std::vector<qint64>{} << 1 << 0 << "";
        QTest::newRow("two shifts") << 0 << 2 << false << std::vector<qint64>{5, 6} << 0 << 2 << "";
        // OFF plus two shifts gives three writes in all.
        QTest::newRow("OFF and two shifts") << 0 << 2 << true << std::vector<qint64>{5, 6} << 1 << 2 << "";
        // Brown's annual leave on 2024-02-05 is not cleared.
        QTest::newRow("leave stays") << 1 << 0 << false << std::vector<qint64>{} << 0 << 0 << "Annual L";
        // Chen's night shift on 2024-02-06.
        QTest::newRow("night shift") << 2 << 1 << false << std::vector<qint64>{3} << 0 << 1 << "";
    }
    void clearAllocations() {
        QFETCH(int, column);
        QFETCH(int, day);
        QFETCH(bool, offFirst);
        QFETCH(std::vector<qint64>, removed);
        QFETCH(int, participantWrites);
        QFETCH(int, rosterWrites);
        QFETCH(QString, textAfter);
        TermFixtures::LoadSmallTerm();
        // Puts OFF on a day that already holds TH/EV, so a single call must clear both.
        if (offFirst) {
            Column(column)->AllocateLeave(Day(day), QStringLiteral("OFF"));
            QCOMPARE(Text(column, day), QStringLiteral("OFF/TH/EV"));
        }
        // Taken after the optional OFF, so only the change made by ClearAllocations is compared.
        const QString participantsBefore = Stored("Participants");
        TermFixtures::WriteCounter writes;
        // Returns the IDs of the shifts removed from the day.
        QCOMPARE(Column(column)->ClearAllocations(Day(day)), removed);
        QCOMPARE(writes.Count(QStringLiteral("Terms")), participantWrites + rosterWrites);
        // The Participants column changes exactly when a participant write is expected.
        QCOMPARE(Stored("Participants") != participantsBefore, participantWrites > 0);
        QCOMPARE(Text(column, day), textAfter);
        // Whatever the row, no TermLeave entry is left for the day.
        QVERIFY(!Column(column)
                     ->Data()
                     .Value(QStringLiteral("TermLeave"))
                     .DictionaryValue()
                     .HasKey(Day(day).toString(Qt::ISODate)));
        // Each removed shift is also vacated in the roster.
        for (qint64 shiftID : removed)
            QCOMPARE(HolderID(day, shiftID), qint64(0));
        // The roster in memory matches the stored text.
        QCOMPARE(CurrentTermDailyRoster()->ToJSON(), Stored("DailyRoster"));
    }

    void clearAllocationsKeepsLeaveWithAShift() {
        TermFixtures::BuildSmallTermDocument();
        // Brown gets one day of annual leave on 2024-02-08, a day on which he holds DayWard.
        Fixtures::Exec({QStringLiteral("INSERT INTO Leave (Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES "
                                       "(7, 'Annual Leave', '2024-02-08', '2024-02-08')")});
        TermFixtures::LoadTerm(Small::TermID);
        QCOMPARE(Text(1, 3), QStringLiteral("Annual L/DW"));
        TermFixtures::WriteCounter writes;
        // Only DayWard is removed, with one roster write; the leave stays.
        QCOMPARE(Column(1)->ClearAllocations(Day(3)), (std::vector<qint64>{Small::DayWard}));
        QCOMPARE(Text(1, 3), QStringLiteral("Annual L"));
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 1);
        QCOMPARE(HolderID(3, Small::DayWard), qint64(0));
    }

    // Another registrar's assignment of the same shift on the day is left alone.
    void clearAllocationsNeverClearsAnotherRegistrar() {
        TermFixtures::LoadSmallTerm();
        // DayWard is added to Brown's day record only; the roster still names Adams for the slot.
        Column(1)->Allocation(Day(0))->AddShift(Shift(Small::DayWard),
                                                DailyAllocation::AllocationTypes::ByShiftType);
        TermFixtures::WriteCounter writes;
        // DayWard is reported as removed from Brown's day, but Adams holds the slot, so nothing is
        // written.
        QCOMPARE(Column(1)->ClearAllocations(Day(0)), (std::vector<qint64>{Small::DayWard}));
        QCOMPARE(writes.Total(), 0);
        QCOMPARE(Text(1, 0), QStringLiteral("Annual L"));
        // Adams keeps the slot, and his day still shows DW.
        QCOMPARE(HolderID(0, Small::DayWard), Small::Adams);
        QCOMPARE(Text(0, 0), QStringLiteral("DW"));
    }

    // The up to three writes are one savepoint: a failing one puts document and memory back as they were.
    void clearAllocationsIsAllOrNothing_data() {
        QTest::addColumn<int>("writesBeforeFailure");
        QTest::newRow("first write fails") << 0;
        QTest::newRow("second write fails") << 1;
        QTest::newRow("third write fails") << 2;
    }
    void clearAllocationsIsAllOrNothing() {
        QFETCH(int, writesBeforeFailure);
        TermFixtures::LoadSmallTerm();
        // With OFF on 2024-02-07 as well as TH/EV, clearing needs three writes: Participants, then
        // one per shift.
        Column(0)->AllocateLeave(Day(2), QStringLiteral("OFF"));
        // Resets the flag, so any change it shows afterwards comes from the failing call.
        Module_Database::SetChanged(false);
        const QString participants = Stored("Participants");
        const QString roster = Stored("DailyRoster");
        const QString termLeave = TermLeaveText(0);
        // Kept to check that the same record object is restored, not replaced.
        const auto day = Column(0)->Allocation(Day(2));

        // Lets writesBeforeFailure Terms writes through and fails the next one.
        TermFixtures::FailTermWritesAfter(writesBeforeFailure);
        QVERIFY_THROWS_EXCEPTION(DatabaseException, Column(0)->ClearAllocations(Day(2)));
        QCOMPARE(Stored("Participants"), participants);
        QCOMPARE(Stored("DailyRoster"), roster);
        QVERIFY(!Module_Database::Changed());
        // The same record, with OFF and both shifts back.
        QCOMPARE(Column(0)->Allocation(Day(2)), day);
        QCOMPARE(day->ToString(), QStringLiteral("OFF/TH/EV"));
        QCOMPARE(TermLeaveText(0), termLeave);
        // Memory and document agree again.
        QCOMPARE(Json::Generate(CurrentTermRegistrars()), participants);
        QCOMPARE(CurrentTermDailyRoster()->ToJSON(), roster);
        // No savepoint is left open.
        QVERIFY(sqlite3_get_autocommit(Module_Database::DB().Handle()));
    }

    void participationByLevel_data() {
        // Worked example: level 3 passes with mask 4 (binary 100) but not with 27 (11011); level 5
        // passes with 16; level 1 fails with 30 (11110); mask 0 admits level 6. Every row fits the
        // rule that bit L-1 admits level L and 0 admits every level.
        QTest::addColumn<qint64>("level");
        QTest::addColumn<qint64>("mask");
        QTest::addColumn<bool>("participates");
        QTest::newRow("level 3, mask 4") << qint64(3) << qint64(4) << true;
        QTest::newRow("level 3, mask 27") << qint64(3) << qint64(27) << false;
        QTest::newRow("level 5, mask 16") << qint64(5) << qint64(16) << true;
        QTest::newRow("level 1, mask 30") << qint64(1) << qint64(30) << false;
        QTest::newRow("level 6, mask 0") << qint64(6) << qint64(0) << true;
    }
    void participationByLevel() {
        QFETCH(qint64, level);
        QFETCH(qint64, mask);
        QFETCH(bool, participates);
        TermFixtures::LoadSmallTerm();
        // Shift 100 carries only the mask.
        Module_Database::DB().ExecuteSQL(
            QStringLiteral("INSERT INTO Shifts (Shift_ID, Participants) VALUES (100, ?)"), {mask});
        // The shift cache was built before the insert, so it is dropped to let Shift(100) be
        // found.
        DropShiftDictAll();
        // Sets the level the mask is checked against.
        Column(0)->SetLevel(level);
        QCOMPARE(Column(0)->IsParticipantIn(Shift(100)), participates);
    }
};

PLENMOOR_TEST(TestRegistrar)
#include "TestRegistrar.moc"
