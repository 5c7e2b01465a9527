// The daily roster and the participants written back into the term's row: exact texts and failed writes.
#include "Fixtures.h"
#include "TermFixtures.h"
#include "TestRegistry.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/Json.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <QTest>

using namespace Roster;
namespace Small = TermFixtures::Small;
using Small::Day;

namespace {

// Reads a column of term 1's row straight from the database, not from memory.
QString Stored(const char* column) {
    return Module_Database::DB()
        .SelectSQL(QStringLiteral("SELECT %1 FROM Terms WHERE Term_ID = 1").arg(QLatin1String(column)))
        .rows[0][0]
        .StringValue();
}

// The daily roster loaded by init.
DailyRosterDictionary& LoadedRoster() {
    return *CurrentTermDailyRoster();
}
// Looks a registrar up by Reg_ID, not by position.
std::shared_ptr<Registrar> ByID(qint64 regID) {
    return Reg(QStringLiteral("id"), regID);
}

// Builds the expected holders: the fixture's stored holders, minus the one that matches both
// withoutDay and withoutShift, with extra appended. With the defaults, no real holder is removed.
std::vector<Small::Holder> HoldersWith(std::vector<Small::Holder> extra, const QString& withoutDay = {},
                                       qint64 withoutShift = 0) {
    std::vector<Small::Holder> holders;
    for (const Small::Holder& h : Small::StoredHolders()) {
        if (h.day != withoutDay || h.shiftID != withoutShift)
            holders.push_back(h);
    }
    holders.insert(holders.end(), extra.begin(), extra.end());
    return holders;
}

// Expected Participants text after load: the registrar columns, then Reg_ID, TermLeave and Leave
// for each registrar. %1 is filled with Chen's TermLeave members.
const char* kParticipantsAfterLoad =
    "[{\"LastName\":\"Adams\",\"FirstName\":\"Alice\",\"Level\":1,\"Transition\":\"start\",\"Notes\":\"\","
    "\"Reg_ID\":12,\"TermLeave\":{\"2024-02-10\":\"OFF\"},"
    "\"Leave\":[{\"StartSQLDate\":\"2024-02-14\",\"EndSQLDate\":\"2024-02-14\",\"Type\":\"Study L\"}]},"
    "{\"LastName\":\"Brown\",\"FirstName\":\"Ben\",\"Level\":3,\"Transition\":\"mid\",\"Notes\":\"Part-"
    "time\","
    "\"Reg_ID\":7,\"TermLeave\":{\"2024-02-06\":\"OFF\"},"
    "\"Leave\":[{\"StartSQLDate\":\"2024-02-05\",\"EndSQLDate\":\"2024-02-06\",\"Type\":\"Annual L\"}]},"
    "{\"LastName\":\"Chen\",\"FirstName\":\"Cara\",\"Level\":5,\"Transition\":\"start\",\"Notes\":\"\","
    "\"Reg_ID\":30,\"TermLeave\":{%1},"
    "\"Leave\":[{\"StartSQLDate\":\"2024-02-15\",\"EndSQLDate\":\"2024-02-15\",\"Type\":\"Conference\"}]}]";

} // namespace

// Each slot checks the Terms row text written for roster and participant changes, and that a
// failed write leaves memory and the document unchanged.
class TestRosterPersistence : public QObject {
    Q_OBJECT

private slots:
    // Every slot starts with the small term loaded.
    void init() { TermFixtures::LoadSmallTerm(); }

    void assignmentStoresTheWholeRoster() {
        TermFixtures::WriteCounter writes;
        // Day(1) is 2024-02-06, and Adams takes its Evening slot.
        LoadedRoster().SetShiftAssignment(Day(1), Shift(Small::Evening), ByID(Small::Adams).get());
        // The whole roster is rewritten in one Terms write.
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 1);
        QVERIFY(Module_Database::Changed());
        QCOMPARE(Stored("DailyRoster"), Small::DailyRosterText(HoldersWith(
                                            {{QStringLiteral("2024-02-06"), Small::Evening, Small::Adams}})));
        // Evening is Shift_ID 6, the day's second slot, and it now holds Adams, 12.
        QVERIFY(Stored("DailyRoster")
                    .contains(QLatin1String("\"2024-02-06\":[{\"Shift_ID\":1,\"AllocatedReg\":null},{\"Shift_"
                                            "ID\":6,\"AllocatedReg\":12},")));
        // The roster hands back the same shared registrar object as the lookup.
        QCOMPARE(LoadedRoster().ShiftAssignment(Day(1), Shift(Small::Evening)), ByID(Small::Adams));
        // Replacing a holder checks nothing.
        LoadedRoster().SetShiftAssignment(Day(1), Shift(Small::Evening), ByID(Small::Brown).get());
        // Brown replaces Adams in the second write.
        QCOMPARE(LoadedRoster().ShiftAssignment(Day(1), Shift(Small::Evening))->Reg_ID(), Small::Brown);
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 2);
    }

    void clearingStoresNull() {
        TermFixtures::WriteCounter writes;
        // A null registrar clears Adams' DayWard slot on 2024-02-05.
        LoadedRoster().SetShiftAssignment(Day(0), Shift(Small::DayWard), nullptr);
        QCOMPARE(Stored("DailyRoster"),
                 Small::DailyRosterText(HoldersWith({}, QStringLiteral("2024-02-05"), Small::DayWard)));
        // DayWard is Shift_ID 1, the day's first slot, and is stored with AllocatedReg null.
        QVERIFY(Stored("DailyRoster")
                    .startsWith(QLatin1String("{\"2024-02-05\":[{\"Shift_ID\":1,\"AllocatedReg\":null},")));
        // Recording nobody where nobody is still writes.
        LoadedRoster().SetShiftAssignment(Day(0), Shift(Small::DayWard), nullptr);
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 2);
    }

    void offDayStoresEveryParticipant() {
        TermFixtures::WriteCounter writes;
        // Day(8) is 2024-02-13; the Participants text is rewritten with every registrar, not just
        // Chen.
        ByID(Small::Chen)->AllocateLeave(Day(8), QStringLiteral("OFF"));
        QCOMPARE(Stored("Participants"),
                 QString::fromLatin1(kParticipantsAfterLoad).arg("\"2024-02-13\":\"OFF\""));
        // No shift was held, so nothing comes back, but a second write removes the OFF entry.
        QCOMPARE(ByID(Small::Chen)->ClearAllocations(Day(8)), std::vector<qint64>{});
        QCOMPARE(Stored("Participants"), QString::fromLatin1(kParticipantsAfterLoad).arg(""));
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 2);
        // Neither write touched the roster.
        QCOMPARE(Stored("DailyRoster"), Small::DailyRosterText(Small::StoredHolders()));
    }

    // A write that changes no row is an error, and memory is put back.
    void writeToATermWithoutARow_data() {
        QTest::addColumn<bool>("deleted");
        // Two ways to leave the write with no row to update.
        QTest::newRow("no term (-1)") << false;
        QTest::newRow("deleted term") << true;
    }
    void writeToATermWithoutARow() {
        QFETCH(bool, deleted);
        // Either way, the update of the term row matches nothing.
        if (deleted)
            Fixtures::Exec({QStringLiteral("DELETE FROM Terms WHERE Term_ID = 1")});
        else
            SetCurrentTermID(-1);
        // Taken before the failing calls, to check that they leave it as it was.
        const QString participants = Json::Generate(CurrentTermRegistrars());
        QVERIFY_THROWS_EXCEPTION(
            DatabaseException,
            LoadedRoster().SetShiftAssignment(Day(1), Shift(Small::Evening), ByID(Small::Adams).get()));
        // The failed assignment is undone in memory.
        QVERIFY(!LoadedRoster().ShiftAssignment(Day(1), Shift(Small::Evening)));
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 ByID(Small::Chen)->AllocateLeave(Day(8), QStringLiteral("OFF")));
        // Chen's OFF is undone too, so he is not on leave that day.
        QVERIFY(!ByID(Small::Chen)->OnLeave(Day(8)));
        QCOMPARE(Json::Generate(CurrentTermRegistrars()), participants);
        QVERIFY_THROWS_EXCEPTION(DatabaseException, ByID(Small::Adams)->ClearAllocations(Day(2)));
        // Adams keeps both shifts, in his day and in the roster.
        QCOMPARE(ByID(Small::Adams)->Allocation(Day(2))->ToString(), QStringLiteral("TH/EV"));
        QCOMPARE(LoadedRoster().ShiftAssignment(Day(2), Shift(Small::Theatre)), ByID(Small::Adams));
        // None of the failures marks the document changed.
        QVERIFY(!Module_Database::Changed());
    }

    void failedWriteRestoresMemory() {
        // Baseline for checking that memory and the document end as they started.
        const QString roster = Stored("DailyRoster");
        // Every Terms write from here on fails.
        TermFixtures::FailTermWritesAfter(0);
        QVERIFY_THROWS_EXCEPTION(
            DatabaseException,
            LoadedRoster().SetShiftAssignment(Day(0), Shift(Small::DayWard), ByID(Small::Brown).get()));
        // Adams stays in the DayWard slot.
        QCOMPARE(LoadedRoster().ShiftAssignment(Day(0), Shift(Small::DayWard)), ByID(Small::Adams));
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 ByID(Small::Chen)->AllocateLeave(Day(8), QStringLiteral("OFF")));
        // Chen's day and TermLeave stay empty.
        QCOMPARE(ByID(Small::Chen)->Allocation(Day(8))->ToString(), QString());
        QCOMPARE(Json::Generate(ByID(Small::Chen)->Data().Value(QStringLiteral("TermLeave"))),
                 QStringLiteral("{}"));
        // Brown holds HolidayCover on Day(7), 2024-02-12; Chen's failed claim leaves Brown in the
        // slot and OT false on Chen's day.
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 ByID(Small::Chen)->AllocateShift(Day(7), Shift(Small::HolidayCover)));
        QVERIFY(!ByID(Small::Chen)->Allocation(Day(7))->OT);
        QCOMPARE(LoadedRoster().ShiftAssignment(Day(7), Shift(Small::HolidayCover)), ByID(Small::Brown));
        // Memory and the document still carry the starting roster text.
        QCOMPARE(LoadedRoster().ToJSON(), roster);
        QCOMPARE(Stored("DailyRoster"), roster);
        QVERIFY(!Module_Database::Changed());
    }

    void slotsOutsideTheRosterWriteNothing() {
        // Shift 7 exists in the shift table but has no slot in the loaded roster.
        Fixtures::Exec({QStringLiteral("INSERT INTO Shifts (Shift_ID, Name) VALUES (7, 'Clinic')")});
        // Dropped so that Shift(7) can be found.
        DropShiftDictAll();
        TermFixtures::WriteCounter writes;
        const auto adams = ByID(Small::Adams);
        // Day(14) is 2024-02-19, after the term, and Day(-1) is before it; neither has a roster
        // entry.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, LoadedRoster().SetShiftAssignment(
                                                           Day(14), Shift(Small::DayWard), adams.get()));
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException,
                                 LoadedRoster().ShiftAssignment(Day(-1), Shift(Small::DayWard)));
        // A term day with no slot for shift 7.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException,
                                 LoadedRoster().SetShiftAssignment(Day(0), Shift(7), adams.get()));
        // A null date throws a different exception.
        QVERIFY_THROWS_EXCEPTION(NilObjectException,
                                 LoadedRoster().ShiftAssignment(QDate(), Shift(Small::DayWard)));
        // None of the rejected calls wrote anything or marked the document changed.
        QCOMPARE(writes.Total(), 0);
        QVERIFY(!Module_Database::Changed());
        // A shift that does not run on the day is not a write: AllocateShift leaves it.
        adams->AllocateShift(Day(0), Shift(Small::WeekendCall));
        QCOMPARE(writes.Total(), 0);
        // Day(5) is 2024-02-10, a Saturday, when WeekendCall runs; Adams gets the shift even
        // though he has OFF that day.
        adams->AllocateShift(Day(5), Shift(Small::WeekendCall));
        QCOMPARE(LoadedRoster().ShiftAssignment(Day(5), Shift(Small::WeekendCall)), adams);
        QCOMPARE(adams->Allocation(Day(5))->ToString(), QStringLiteral("OFF/WE"));
        // One roster write for the assignment.
        QCOMPARE(writes.Count(QStringLiteral("Terms")), 1);
    }

    void withoutARosterNothingIsSaved() {
        // A new document has no loaded roster, so saving it throws.
        Fixtures::NewDocument();
        QVERIFY_THROWS_EXCEPTION(NilObjectException, SaveDailyRosterChanges());
        // With no database at all, saving term leave throws as well.
        Module_Database::ResetForTesting();
        QVERIFY_THROWS_EXCEPTION(NilObjectException, SaveRegistrarTermLeaveChanges());
    }

    void loadAndIterate() {
        // A roster never loaded is written out as an empty object.
        DailyRosterDictionary empty;
        QCOMPARE(empty.ToJSON(), QStringLiteral("{}"));
        QVERIFY_THROWS_EXCEPTION(NilObjectException, empty.LoadDictionary(Variant()));
        // Null and a non-dictionary are both refused, and the failures leave the roster empty.
        QVERIFY_THROWS_EXCEPTION(TypeMismatchException, empty.LoadDictionary(VariantArray{1}));
        QCOMPARE(empty.Count(), 0);
        const Variant first = Json::Parse(QStringLiteral("{\"2024-02-06\":[1],\"2024-02-05\":[2]}"));
        // Keys keep the parsed order, with 2024-02-06 first.
        empty.LoadDictionary(first);
        const VariantArray replacement{3};
        Dictionary second;
        second.Set(QStringLiteral("2024-02-05"), replacement);
        second.Set(QStringLiteral("2024-02-07"), VariantArray{4});
        // Merging replaces 2024-02-05 in place and appends 2024-02-07 after it.
        empty.LoadDictionary(second);
        QCOMPARE(empty.ToJSON(),
                 QStringLiteral("{\"2024-02-06\":[1],\"2024-02-05\":[3],\"2024-02-07\":[4]}"));
        // The merged array is the very object that was passed in.
        QVERIFY(empty.Value(QStringLiteral("2024-02-05")).ArrayValue().IsSameAs(replacement));

        // A view over Monday, the roster's first entry.
        const DailyRosterEntry monday(*LoadedRoster().begin());
        QCOMPARE(monday.SQLDate(), QStringLiteral("2024-02-05"));
        QCOMPARE(monday.DateTimeValue(), Day(0));
        QCOMPARE(monday.ShortDate(), Module_Global::ShortDate(Day(0)));
        // Six slots a day: slot 0 is DayWard held by Adams, slot 1 is an empty Evening, and slot 5
        // is Theatre.
        QCOMPARE(monday.ShiftAllocations.size(), std::size_t(6));
        QCOMPARE(monday.ShiftAllocations[0].AllocatedReg(), ByID(Small::Adams));
        QVERIFY(!monday.ShiftAllocations[1].AllocatedReg());
        QCOMPARE(monday.ShiftAllocations[5].Shift().Shift_ID(), Small::Theatre);
        // The views read the roster's own records, so later recordings show.
        LoadedRoster().SetShiftAssignment(Day(0), Shift(Small::Evening), ByID(Small::Brown).get());
        QCOMPARE(monday.ShiftAllocations[1].AllocatedReg(), ByID(Small::Brown));
        // 0 and negative holders are nobody.
        for (const Variant& holder : {Variant(0), Variant(-4)}) {
            // Writes the holder straight into the roster's own slot record, bypassing
            // SetShiftAssignment.
            monday.ShiftArray().At(2).DictionaryValue().Set(QStringLiteral("AllocatedReg"), holder);
            QVERIFY(!monday.ShiftAllocations[2].AllocatedReg());
            // The roster's lookup agrees with the view.
            QVERIFY(!LoadedRoster().ShiftAssignment(Day(0), Shift(Small::WeekendCall)));
        }
    }

    // Stored slots that lost their holder member or name somebody outside the term read as nobody, and
    // the text goes back as it came until a slot is recorded.
    void damagedSlotsReadAsNobody_data() {
        // Each row replaces the text of Monday's Evening slot with a damaged variant.
        QTest::addColumn<QString>("slot");
        QTest::newRow("no holder member") << "{\"Shift_ID\":6}";
        QTest::newRow("registrar of the document, not of the term") << "{\"Shift_ID\":6,\"AllocatedReg\":40}";
        QTest::newRow("unknown registrar") << "{\"Shift_ID\":6,\"AllocatedReg\":999}";
        QTest::newRow("text") << "{\"Shift_ID\":6,\"AllocatedReg\":\"x\"}";
        QTest::newRow("holder before the shift") << "{\"AllocatedReg\":null,\"Shift_ID\":6}";
    }
    void damagedSlotsReadAsNobody() {
        QFETCH(QString, slot);
        // Monday's Evening slot, the second of the day.
        const QString tidy = Small::DailyRosterText(Small::StoredHolders());
        // Monday's Evening slot as the fixture stores it.
        const QString monday = QStringLiteral("{\"Shift_ID\":6,\"AllocatedReg\":null}");
        QVERIFY(tidy.indexOf(monday) > 0);
        // indexOf finds the first match, which is Monday's because 2024-02-05 comes first.
        const QString damaged = QString(tidy).replace(tidy.indexOf(monday), monday.size(), slot);
        Module_Database::DB().ExecuteSQL(QStringLiteral("UPDATE Terms SET DailyRoster = ? WHERE Term_ID = 1"),
                                         {damaged});
        // Reloads so the roster is parsed from the damaged text.
        TermFixtures::LoadTerm(Small::TermID);

        const DailyRosterEntry entry(*LoadedRoster().begin());
        QVERIFY(!LoadedRoster().ShiftAssignment(Day(0), Shift(Small::Evening)));
        QVERIFY(!entry.ShiftAllocations[1].AllocatedReg());
        // The slot still names its shift, and the slot before it is unaffected.
        QCOMPARE(entry.ShiftAllocations[1].Shift().Shift_ID(), Small::Evening);
        QCOMPARE(entry.ShiftAllocations[0].AllocatedReg(), ByID(Small::Adams));
        QCOMPARE(LoadedRoster().ToJSON(), damaged);

        // Recording into the damaged slot updates the view taken before it.
        LoadedRoster().SetShiftAssignment(Day(0), Shift(Small::Evening), ByID(Small::Brown).get());
        QCOMPARE(entry.ShiftAllocations[1].AllocatedReg(), ByID(Small::Brown));
        LoadedRoster().SetShiftAssignment(Day(0), Shift(Small::Evening), nullptr);
        const QString recorded = Stored("DailyRoster");
        // After clearing, the slot is stored with Shift_ID and a null AllocatedReg. A slot that
        // stored AllocatedReg first keeps that member order, while the others get the fixture's
        // order.
        QVERIFY2(recorded.contains(QStringLiteral("\"2024-02-05\":[{\"Shift_ID\":1,\"AllocatedReg\":12},") +
                                   (slot.startsWith(QStringLiteral("{\"AllocatedReg\""))
                                        ? QStringLiteral("{\"AllocatedReg\":null,\"Shift_ID\":6}")
                                        : monday)),
                 qPrintable(recorded));
    }
};

PLENMOOR_TEST(TestRosterPersistence)
#include "TestRosterPersistence.moc"
