// The reference dictionaries read from the document, their caches, and dropping them with the document.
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
#include "core/model/Term.h"

#include <QTest>

using namespace Roster;
namespace Small = TermFixtures::Small;

// Each slot starts from the small-term document built by init, then reads the reference
// dictionaries. It checks which ones are read afresh on each call and which stay cached until a
// Drop function or a new document, and how they read rows with missing, damaged or odd values.
class TestReferenceData : public QObject {
    Q_OBJECT

private slots:
    // Runs before every slot, so the table renames, deletions and database reset made in one slot
    // never reach the next one.
    void init() { TermFixtures::BuildSmallTermDocument(); }

    void registrarAndTermDictionaries() {
        // Rows holding only an ID show what the dictionaries put in place of the missing columns.
        Fixtures::Exec({QStringLiteral("INSERT INTO Registrars (Reg_ID) VALUES (5)"),
                        QStringLiteral("INSERT INTO Terms (Term_ID) VALUES (3)")});
        const Dictionary registrars = RegistrarDict();
        // Keys come out in ID order, not insertion order: the 5 inserted just now comes before the
        // fixture's 7.
        QCOMPARE(registrars.Keys(), (std::vector<Variant>{5, 7, 12, 30, 40}));
        // Each value is the registrar's row without Reg_ID, which is the key; the JSON text pins
        // both the member order and the column values.
        QCOMPARE(
            Json::Generate(registrars.Value(7)),
            QStringLiteral("{\"LastName\":\"Brown\",\"FirstName\":\"Ben\",\"Level\":3,\"Transition\":\"mid\","
                           "\"Notes\":\"Part-time\"}"));
        // Registrar 5 has no other columns, so its texts read as empty, Level as 1 and Transition
        // as "start".
        QCOMPARE(Json::Generate(registrars.Value(5)),
                 QStringLiteral("{\"LastName\":\"\",\"FirstName\":\"\",\"Level\":1,\"Transition\":\"start\","
                                "\"Notes\":\"\"}"));
        // Every read is new and belongs to its caller.
        registrars.Value(7).DictionaryValue().Set(QStringLiteral("Reg_ID"), 7);
        // Reg_ID would only be present if this read handed back the object changed just above.
        QVERIFY(!RegistrarDict().Value(7).DictionaryValue().HasKey(QStringLiteral("Reg_ID")));

        const Dictionary terms = TermDict();
        // Term 3, inserted with only its ID, is listed with the fixture's terms 1 and 2.
        QCOMPARE(terms.Keys(), (std::vector<Variant>{1, 2, 3}));
        QCOMPARE(Json::Generate(terms.Value(1)),
                 QStringLiteral(
                     "{\"Year\":2024,\"TermNo\":1,\"StartDate\":\"2024-02-05\",\"EndDate\":\"2024-02-18\"}"));
        // Its missing numbers read as 0 and its missing dates as empty text.
        QCOMPARE(Json::Generate(terms.Value(3)),
                 QStringLiteral("{\"Year\":0,\"TermNo\":0,\"StartDate\":\"\",\"EndDate\":\"\"}"));
    }

    void leaveTypeDictionary() {
        // Read once here so later steps can compare this very object with what LeaveTypeDict
        // returns after the table changes.
        const Dictionary leaveTypes = LeaveTypeDict();
        QCOMPARE(leaveTypes.Count(), 7);
        // Keys keep the full names as stored.
        QCOMPARE(leaveTypes.Key(0).StringValue(), QStringLiteral("Annual Leave"));
        // Lookup ignores case: "annual leave" finds the "Annual Leave" key, and each value is the
        // short name.
        QCOMPARE(leaveTypes.Value(QStringLiteral("annual leave")).StringValue(), QStringLiteral("Annual L"));
        QCOMPARE(leaveTypes.Value(QStringLiteral("ADO")).StringValue(), QStringLiteral("ADO"));

        // The new name differs from the existing "ADO" only in case.
        Fixtures::Exec(
            {QStringLiteral("INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('ado', 'Day Off')")});
        // The cached object comes back unchanged, so the inserted row stays unseen until
        // DropLeaveTypeDict.
        QVERIFY(LeaveTypeDict().IsSameAs(leaveTypes));
        QCOMPARE(LeaveTypeDict().Value(QStringLiteral("ADO")).StringValue(), QStringLiteral("ADO"));
        // Dropping makes the next LeaveTypeDict call read the table again.
        DropLeaveTypeDict();
        // Names differing only in case share one key; the later row gives the value.
        QCOMPARE(LeaveTypeDict().Count(), 7);
        QCOMPARE(LeaveTypeDict().Value(QStringLiteral("ADO")).StringValue(), QStringLiteral("Day Off"));
    }

    void publicHolidayDictionary() {
        // Keys are SQL date texts and values are holiday names; this first read caches the
        // dictionary.
        const Dictionary holidays = PublicHolidayDict();
        QCOMPARE(holidays.Keys(),
                 (std::vector<Variant>{QStringLiteral("2024-02-12"), QStringLiteral("2024-02-17")}));
        QCOMPARE(holidays.Value(QStringLiteral("2024-02-12")).StringValue(), QStringLiteral("Founders Day"));
        // A NULL date and an empty date both map to the empty key, and 2024-02-13 is a new dated
        // holiday.
        Fixtures::Exec({QStringLiteral("INSERT INTO PublicHolidays (SQLDate, Name) VALUES (NULL, 'Undated'), "
                                       "('', 'Also undated'), ('2024-02-13', 'Later')")});
        QVERIFY(PublicHolidayDict().IsSameAs(holidays));
        // The cached dictionary still lacks the row inserted after it was built.
        QVERIFY(!PublicHolidayDict().HasKey(QStringLiteral("2024-02-13")));
        DropPublicHolidayDict();
        const Dictionary fresh = PublicHolidayDict();
        // Five rows (two from the fixture, three new) give four keys: the NULL and the empty date
        // both read as the empty string and share one key, which sorts first.
        QCOMPARE(fresh.Count(), 4);
        QCOMPARE(fresh.Key(0).StringValue(), QString());
        // Day(8) is 2024-02-13, the holiday added above, which only the rebuilt dictionary
        // contains.
        QCOMPARE(ShiftDayType(Small::Day(8)), qint64(2));
    }

    void shiftRuleDictionary() {
        // Rules are grouped by Type into three arrays. Each element holds Rule_ID followed by the
        // members read from the rule text, and a group with no rules is still present as an empty
        // array.
        QCOMPARE(
            Json::Generate(ShiftRuleDict()),
            QStringLiteral(
                "{\"MinSumLevel\":[{\"Rule_ID\":1,\"Shift1\":3,\"Shift2\":1,\"MinSumLevel\":4}],"
                "\"AllowTogether\":[{\"Rule_ID\":2,\"Shift1\":5,\"Shift2\":6}],\"EquivalentShifts\":[]}"));
        // One row per edge case: no text at all, empty text, an unknown type, a lowercase type
        // with members in reverse order, and a null third shift.
        Fixtures::Exec({
            QStringLiteral("INSERT INTO ShiftRules (Rule_ID, Type) VALUES (3, 'AllowTogether')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (4, 'MinSumLevel', '')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (5, 'Unknown', '{\"Shift1\":1,\"Shift2\":2}')"),
            QStringLiteral(
                "INSERT INTO ShiftRules VALUES (6, 'allowtogether', '{\"Shift2\":2,\"Shift1\":1}')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (7, 'EquivalentShifts', "
                           "'{\"Shift1\":4,\"Shift2\":6,\"Shift3\":null}')"),
        });
        // The rows just inserted show up, so ShiftRuleDict reads the table anew instead of
        // returning a cached object.
        const Dictionary rules = ShiftRuleDict();
        // Rule 6 joins AllowTogether despite its lowercase type, with Shift1 before Shift2
        // whatever the stored order. Rule 3 (no text) and rule 5 (unknown type) appear in no
        // group.
        QCOMPARE(
            Json::Generate(rules.Value(QStringLiteral("AllowTogether"))),
            QStringLiteral(
                "[{\"Rule_ID\":2,\"Shift1\":5,\"Shift2\":6},{\"Rule_ID\":6,\"Shift1\":1,\"Shift2\":2}]"));
        // The null Shift3 reads as 0.
        QCOMPARE(Json::Generate(rules.Value(QStringLiteral("EquivalentShifts"))),
                 QStringLiteral("[{\"Rule_ID\":7,\"Shift1\":4,\"Shift2\":6,\"Shift3\":0}]"));
        // Rule 4, whose text is empty, is left out, so MinSumLevel keeps only rule 1.
        QCOMPARE(rules.Value(QStringLiteral("MinSumLevel")).ArrayValue().Count(), 1);

        // A new document has no rules, and its MinSumLevelDict starts empty.
        Fixtures::NewDocument();
        QCOMPARE(Json::Generate(ShiftRuleDict()),
                 QStringLiteral("{\"MinSumLevel\":[],\"AllowTogether\":[],\"EquivalentShifts\":[]}"));
        QCOMPARE(MinSumLevelDict().Count(), 0);
    }

    // MinSumLevelDict maps each shift ID to the list of shifts it is paired with, one entry per
    // rule and per side. It also maps an "a:b" pair text to the rule's level, in both orders.
    void minSumLevelDictionaryKeepsDuplicates() {
        Fixtures::Exec({
            QStringLiteral("DELETE FROM ShiftRules"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (3, 'MinSumLevel', "
                           "'{\"Shift1\":4,\"Shift2\":7,\"MinSumLevel\":5}')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (5, 'MinSumLevel', "
                           "'{\"Shift1\":5,\"Shift2\":5,\"MinSumLevel\":4}')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (9, 'MinSumLevel', "
                           "'{\"Shift1\":7,\"Shift2\":4,\"MinSumLevel\":6}')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (10, 'MinSumLevel', "
                           "'{\"Shift1\":8,\"Shift2\":null,\"MinSumLevel\":3}')"),
        });
        // Worked example: rules 3 (4,7) and 9 (7,4) each add 7 to shift 4's list and 4 to shift
        // 7's, giving [7,7] and [4,4]. Rule 5 (5,5) adds 5 twice to shift 5. Rule 10's null Shift2
        // reads as 0, so shift 0's list is [8].
        const Dictionary lookup = MinSumLevelDict();
        QCOMPARE(Json::Generate(lookup.Value(4)), QStringLiteral("[7,7]"));
        QCOMPARE(Json::Generate(lookup.Value(7)), QStringLiteral("[4,4]"));
        QCOMPARE(Json::Generate(lookup.Value(5)), QStringLiteral("[5,5]"));
        QCOMPARE(Json::Generate(lookup.Value(0)), QStringLiteral("[8]"));
        // Rules 3 and 9 name the same pair, so the later rule's level 6 replaces rule 3's level 5
        // under both "4:7" and "7:4".
        QCOMPARE(lookup.Value(QStringLiteral("4:7")).IntegerValue(), qint64(6));
        QCOMPARE(lookup.Value(QStringLiteral("7:4")).IntegerValue(), qint64(6));
        QCOMPARE(lookup.Value(QStringLiteral("5:5")).IntegerValue(), qint64(4));
        // The DELETE above removed the fixture rules, so no rule names shift 1.
        QVERIFY(!lookup.HasKey(1));
        // The second call returns the cached object instead of rebuilding.
        QVERIFY(MinSumLevelDict().IsSameAs(lookup));
        Fixtures::Exec({QStringLiteral("DELETE FROM ShiftRules")});
        // Emptying the table leaves the cache as it was.
        QVERIFY(MinSumLevelDict().HasKey(4));
        DropMinSumLevelDict();
        // Only after the drop does the next call read the now empty table.
        QVERIFY(!MinSumLevelDict().HasKey(4));
    }

    // Damaged rule texts read as the Shift Rules page reads them: a missing number is 0, and a text that is
    // no rule object names no shift.
    void damagedRuleTexts() {
        // Five damaged texts: cut-off JSON, an array, a bare string, an object lacking Shift2 and
        // MinSumLevel, and an object with a lowercase "shift2" holding text plus an unknown
        // member.
        Fixtures::Exec({QStringLiteral("INSERT INTO ShiftRules VALUES (3, 'MinSumLevel', '{\"Shift1\":4,'),"
                                       "(4, 'MinSumLevel', '[3]'), (5, 'MinSumLevel', '\"6\"'),"
                                       "(6, 'MinSumLevel', '{\"Shift1\":4}'),"
                                       "(7, 'AllowTogether', '{\"shift2\":\"5\",\"Other\":[1]}')")});
        // Rules 3, 4 and 5 are absent. Rule 6 gets Shift2 0 and MinSumLevel 0. Rule 7 gets Shift1
        // 0 and Shift2 5, so "shift2" matches despite its case, its text "5" reads as the number
        // 5, and "Other" is dropped.
        QCOMPARE(
            Json::Generate(ShiftRuleDict()),
            QStringLiteral("{\"MinSumLevel\":[{\"Rule_ID\":1,\"Shift1\":3,\"Shift2\":1,\"MinSumLevel\":4},"
                           "{\"Rule_ID\":6,\"Shift1\":4,\"Shift2\":0,\"MinSumLevel\":0}],"
                           "\"AllowTogether\":[{\"Rule_ID\":2,\"Shift1\":5,\"Shift2\":6},"
                           "{\"Rule_ID\":7,\"Shift1\":0,\"Shift2\":5}],\"EquivalentShifts\":[]}"));
        // Rule 6 pairs shift 4 with 0, so shift 4's list is [0], and its level 0 is stored under
        // "4:0".
        QCOMPARE(Json::Generate(MinSumLevelDict().Value(4)), QStringLiteral("[0]"));
        QCOMPARE(MinSumLevelDict().Value(QStringLiteral("4:0")).IntegerValue(), qint64(0));
    }

    // A lazy cache is installed only once complete: a failed build fails again on the next read.
    void failedBuildsAreNotCached() {
        // Renaming the table makes every read of ShiftRules fail.
        Fixtures::Exec({QStringLiteral("ALTER TABLE ShiftRules RENAME TO Gone")});
        QVERIFY_THROWS_EXCEPTION(DatabaseException, ShiftRuleDict());
        QVERIFY_THROWS_EXCEPTION(DatabaseException, MinSumLevelDict());
        // The second call throws again, so the first failed build left nothing cached.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, MinSumLevelDict());
        Fixtures::Exec({QStringLiteral("ALTER TABLE Gone RENAME TO ShiftRules")});
        // Once the table is back, the build succeeds from fixture rule 1, which pairs shifts 3 and
        // 1.
        QCOMPARE(Json::Generate(MinSumLevelDict().Value(3)), QStringLiteral("[1]"));

        Fixtures::Exec({QStringLiteral("ALTER TABLE PublicHolidays RENAME TO Gone")});
        QVERIFY_THROWS_EXCEPTION(DatabaseException, PublicHolidayDict());
        Fixtures::Exec({QStringLiteral("ALTER TABLE Gone RENAME TO PublicHolidays")});
        // The fixture's two holidays, read now that the table is back.
        QCOMPARE(PublicHolidayDict().Count(), 2);

        // With no database at all, the failure is NilObjectException rather than
        // DatabaseException.
        Module_Database::ResetForTesting();
        QVERIFY_THROWS_EXCEPTION(NilObjectException, LeaveTypeDict());
    }

    // A lazy value whose table cannot be read is not installed: once the table is back, the next read builds
    // it.
    void failedReadsAreReadAgain_data() {
        // Each row names a table to rename away and then back.
        QTest::addColumn<QString>("table");
        QTest::newRow("all shifts") << "Shifts";
        QTest::newRow("leave types") << "LeaveTypes";
        QTest::newRow("current term") << "Terms";
    }
    void failedReadsAreReadAgain() {
        QFETCH(QString, table);
        // CurrentTerm needs a term ID before it can read the Terms row.
        SetCurrentTermID(Small::TermID);
        // Reads whatever depends on the renamed table: the shift count, the leave-type count, or
        // the day of the current term's end date (18 for 2024-02-18).
        const auto read = [&]() -> qint64 {
            if (table == QLatin1String("Shifts"))
                return ShiftDict(Shift::Types::AllShifts).Count();
            if (table == QLatin1String("LeaveTypes"))
                return LeaveTypeDict().Count();
            return CurrentTerm()->EndDate().day();
        };
        Fixtures::Exec({QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(table)});
        QVERIFY_THROWS_EXCEPTION(DatabaseException, read());
        Fixtures::Exec({QStringLiteral("ALTER TABLE Gone RENAME TO %1").arg(table)});
        // Every branch gives more than 1 from the fixture rows, so this passes only when a real
        // read succeeds.
        QVERIFY(read() > 1);
    }

    void replacingTheDocumentDropsEverything() {
        // Loads the term and reads every cache, so each one holds old data that the new document
        // must drop.
        TermFixtures::LoadTerm(Small::TermID);
        QCOMPARE(CurrentTerm()->Term_ID(), Small::TermID);
        QCOMPARE(CurrentTermShiftIndices().Count(), 6);
        QCOMPARE(CurrentTermRegIndices().Count(), 3);
        QVERIFY(Shift(Small::Theatre).AllowTogether(Shift(Small::Evening)));
        QVERIFY(ShiftDict(Shift::Types::AllShifts).HasKey(Small::Theatre));
        QVERIFY(LeaveTypeDict().HasKey(QStringLiteral("Secondment")));
        QVERIFY(PublicHolidayDict().HasKey(QStringLiteral("2024-02-12")));
        QVERIFY(MinSumLevelDict().HasKey(Small::NightBlock));
        // Kept to check that this same array object is emptied in place, not replaced.
        const VariantArray participants = CurrentTermRegistrars();

        // A new document, created the way File > New does it.
        QVERIFY(Module_Database::OpenMainDatabaseInMemory(QString()));
        // Every row differs from the old document, so any cache that survived would show old
        // values below.
        Fixtures::Exec({
            QStringLiteral("INSERT INTO Shifts (Shift_ID, Name) VALUES (1, 'Other'), (2, 'Another')"),
            QStringLiteral("INSERT INTO ShiftRules VALUES (1, 'MinSumLevel', "
                           "'{\"Shift1\":1,\"Shift2\":2,\"MinSumLevel\":9}'),"
                           "(2, 'AllowTogether', '{\"Shift1\":1,\"Shift2\":2}')"),
            QStringLiteral("INSERT INTO PublicHolidays (SQLDate, Name) VALUES ('2030-01-01', 'New Year')"),
            QStringLiteral("DELETE FROM LeaveTypes WHERE LeaveName = 'Secondment'"),
            QStringLiteral(
                "INSERT INTO Terms (Term_ID, StartDate, EndDate) VALUES (1, '2030-01-01', '2030-01-31')"),
        });

        // All term state is cleared: no current term ID, no daily roster, no registrars and no
        // shifts.
        QCOMPARE(CurrentTermID(), qint64(-1));
        QVERIFY(!CurrentTermDailyRoster());
        QVERIFY(Registrars().empty());
        QCOMPARE(CurrentTermShifts().Count(), 0);
        // The same array object, emptied.
        QVERIFY(CurrentTermRegistrars().IsSameAs(participants));
        QCOMPARE(participants.Count(), 0);
        // With no registrars, index 0 is out of bounds.
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, Reg(QStringLiteral("index"), 0));
        QCOMPARE(CurrentTermRegIndices().Count(), 0);
        QCOMPARE(CurrentTermShiftIndices().Count(), 0);
        // The new document has a term 1, but no term is current, so the start date lookup finds no
        // key.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, CurrentTerm()->StartDate());

        // Rebuilt from the new document's two shifts.
        QCOMPARE(ShiftDict(Shift::Types::AllShifts).Keys(), (std::vector<Variant>{1, 2}));
        QCOMPARE(Shift(1).Name(), QStringLiteral("Other"));
        QVERIFY(!LeaveTypeDict().HasKey(QStringLiteral("Secondment")));
        QVERIFY(PublicHolidayDict().HasKey(QStringLiteral("2030-01-01")));
        QVERIFY(!PublicHolidayDict().HasKey(QStringLiteral("2024-02-12")));
        // The new document's rule 1 gives level 9 for the pair 1 and 2.
        QCOMPARE(MinSumLevelDict().Value(QStringLiteral("1:2")).IntegerValue(), qint64(9));
        QVERIFY(!MinSumLevelDict().HasKey(Small::NightBlock));
        // The new AllowTogether rule is read as well.
        QVERIFY(Shift(1).AllowTogether(Shift(2)));
    }
};

PLENMOOR_TEST(TestReferenceData)
#include "TestReferenceData.moc"
