// The whole-term validation: report lines and cell records, in walk order, for each kind of issue.
#include "TermFixtures.h"
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "core/rules/RosterValidation.h"

#include <QTest>

using namespace TermFixtures;
namespace S = TermFixtures::Small;

namespace {

// Writes only the daily roster's slot, not the registrar's own day allocation, so validation reads
// exactly the holder set here, even one who is no participant.
void SetHolder(int day, qint64 shiftID, qint64 regID) {
    Roster::CurrentTermDailyRoster()->Slot(S::Day(day), Roster::Shift(shiftID)).Set("AllocatedReg", regID);
}

// Rule 1 pairs shift 3 with shift 1, Night Block with Day Ward; only its minimum level changes.
void SetNightDayWardMinimum(int minimum) {
    Module_Database::DB().ExecuteSQL(
        "UPDATE ShiftRules SET Rule = ? WHERE Rule_ID = 1",
        {QString("{\"Shift1\":3,\"Shift2\":1,\"MinSumLevel\":%1}").arg(minimum)});
    // Dropped after each change so the next validation builds its rule table from the updated row.
    Roster::DropMinSumLevelDict();
}

// Keeps the report lines that begin with one date, in report order.
QStringList LinesOf(const Roster::ValidationReport& report, const QString& dayText) {
    QStringList lines;
    for (const QString& line : report.Lines) {
        if (line.startsWith(dayText + " "))
            lines << line;
    }
    return lines;
}

// Keeps every line but the unallocated-slot ones, leaving only the issues, in walk order.
QStringList IssueLines(const Roster::ValidationReport& report) {
    QStringList lines;
    for (const QString& line : report.Lines) {
        if (!line.endsWith(" shift unallocated"))
            lines << line;
    }
    return lines;
}

} // namespace

// Each case edits holders or seniority rules in the small term, runs Roster::ValidateRoster and
// checks its text lines and its cell records, both in the order of the walk over days and slots.
class TestRosterValidation : public QObject {
    Q_OBJECT
private slots:
    // Reloading before every case keeps each one's holder and rule edits from reaching the next.
    void init() { LoadSmallTerm(); }

    void unallocatedSlotsOfRunningShiftsOnly() {
        const Roster::ValidationReport report = Roster::ValidateRoster();
        // Unallocated slots give report lines but never records; the stored term has no other
        // issue.
        QVERIFY(report.Records.empty());
        // Monday: Day Ward and Theatre are held; Weekend Call and Holiday Cover stand idle.
        QCOMPARE(LinesOf(report, "5/2/24"),
                 (QStringList{"5/2/24 Evening shift unallocated", "5/2/24 Night Block shift unallocated"}));
        // A holiday on a Saturday is a holiday, not a weekend day.
        QCOMPARE(LinesOf(report, "17/2/24"), (QStringList{"17/2/24 Night Block shift unallocated",
                                                          "17/2/24 Holiday Cover shift unallocated"}));
        // The walk runs from the term's first day, Monday 5/2, to its last, Sunday 18/2.
        QCOMPARE(report.Lines.first(), QString("5/2/24 Evening shift unallocated"));
        QCOMPARE(report.Lines.last(), QString("18/2/24 Night Block shift unallocated"));
        // Validation only reads: the document stays unchanged.
        QVERIFY(!Module_Database::Changed());
    }

    void participationAndLeave() {
        SetHolder(7, S::HolidayCover, S::Adams); // level 1 is not among Holiday Cover's levels
        SetHolder(5, S::WeekendCall, S::Adams);  // Adams is "OFF" on Saturday 10/2
        SetHolder(0, S::HolidayCover, S::Adams); // not a holiday: the slot is not looked at
        const Roster::ValidationReport report = Roster::ValidateRoster();
        // The lines come out by date, 10/2 before 12/2, not in the order the holders were set.
        QCOMPARE(
            IssueLines(report),
            (QStringList{"10/2/24 Adams, Alice: Reg is on leave, but also allocated to Weekend Call",
                         "12/2/24 Adams, Alice: Year 1 Regs do not participate in Holiday Cover shifts"}));
        QCOMPARE(report.Records.size(), size_t(2));
        const Roster::ValidationRecord& leave = report.Records[0];
        // Row is the day's index in the term (Day(5) gives row 5) and Column the registrar's,
        // Adams being column 0.
        QCOMPARE(leave.Row, 5);
        QCOMPARE(leave.Column, 0);
        QCOMPARE(leave.DateTime, S::Day(5));
        QCOMPARE(leave.Registrar->Reg_ID(), S::Adams);
        // The record keeps only the message; the report line adds the date and the registrar's
        // name in front.
        QCOMPARE(leave.ErrorMessage, QString("Reg is on leave, but also allocated to Weekend Call"));
        QCOMPARE(report.Records[1].Row, 7);
    }

    void senioritySeenFromBothShifts() {
        SetHolder(1, S::DayWard, S::Adams); // Chen (5) holds Night Block on Tuesday 6/2
        SetNightDayWardMinimum(6);
        QVERIFY(IssueLines(Roster::ValidateRoster()).isEmpty()); // 1 + 5 = 6 is enough
        SetNightDayWardMinimum(7);
        const Roster::ValidationReport report = Roster::ValidateRoster();
        // Past the minimum the pair is reported once from each holder's slot, Day Ward first, each
        // naming its own shift before its partner.
        QCOMPARE(IssueLines(report),
                 (QStringList{"6/2/24 Minimum seniority conflict: Day Ward and Night Block, minimum is 7",
                              "6/2/24 Minimum seniority conflict: Night Block and Day Ward, minimum is 7"}));
        QCOMPARE(report.Records.size(), size_t(2));
        QCOMPARE(report.Records[0].Column, 0); // Adams, who holds Day Ward
        QCOMPARE(report.Records[1].Column, 2); // Chen, who holds Night Block
        // The record's message breaks at a newline where the report line has a colon.
        QCOMPARE(report.Records[0].ErrorMessage,
                 QString("Minimum seniority conflict\nDay Ward and Night Block, minimum is 7"));
    }

    void partnerNamedByTwoRulesIsTestedTwice() {
        SetHolder(1, S::DayWard, S::Adams); // Chen (5) holds Night Block on Tuesday 6/2
        Module_Database::DB().ExecuteSQL("INSERT INTO ShiftRules (Type, Rule) VALUES ('MinSumLevel', "
                                         "'{\"Shift1\":1,\"Shift2\":3,\"MinSumLevel\":7}')");
        Roster::DropMinSumLevelDict(); // rule 1 asks for 4, the later rule for 7
        // Both rules name the pair, so each side is tested twice, and all four tests report 7, the
        // later rule's minimum.
        QCOMPARE(IssueLines(Roster::ValidateRoster()),
                 (QStringList{"6/2/24 Minimum seniority conflict: Day Ward and Night Block, minimum is 7",
                              "6/2/24 Minimum seniority conflict: Day Ward and Night Block, minimum is 7",
                              "6/2/24 Minimum seniority conflict: Night Block and Day Ward, minimum is 7",
                              "6/2/24 Minimum seniority conflict: Night Block and Day Ward, minimum is 7"}));
    }

    void oneCellWithThreeIssues() {
        // Adams (level 1) on Night Block on his study-leave day, with Brown (3) on Day Ward: 1 + 3 < 5.
        SetHolder(9, S::NightBlock, S::Adams);
        SetHolder(9, S::DayWard, S::Brown);
        SetNightDayWardMinimum(5);
        const Roster::ValidationReport report = Roster::ValidateRoster();
        // Within the day Brown's Day Ward cell comes first; Adams's Night Block cell then gives
        // participation, leave and seniority, in that order.
        QCOMPARE(IssueLines(report),
                 (QStringList{"14/2/24 Minimum seniority conflict: Day Ward and Night Block, minimum is 5",
                              "14/2/24 Adams, Alice: Year 1 Regs do not participate in Night Block shifts",
                              "14/2/24 Adams, Alice: Reg is on leave, but also allocated to Night Block",
                              "14/2/24 Minimum seniority conflict: Night Block and Day Ward, minimum is 5"}));
        QCOMPARE(report.Records.size(), size_t(4));
        // Records 1 to 3 all belong to Adams's Night Block cell, row 9, column 0.
        for (size_t i = 1; i < 4; ++i) {
            QCOMPARE(report.Records[i].Row, 9);
            QCOMPARE(report.Records[i].Column, 0);
        }
        QCOMPARE(report.Records[0].Column, 1); // Brown's Day Ward cell
    }

    void oneRegistrarHoldingBothShiftsCountsTwice() {
        Module_Database::DB().ExecuteSQL("INSERT INTO ShiftRules (Type, Rule) VALUES ('MinSumLevel', "
                                         "'{\"Shift1\":5,\"Shift2\":6,\"MinSumLevel\":7}')");
        Roster::DropMinSumLevelDict();
        SetHolder(8, S::Theatre, S::Brown);
        SetHolder(8, S::Evening, S::Brown);
        // A registrar holding both shifts is his own partner: Brown's 3 + 3 and Adams's 1 + 1 both
        // fall short of 7.
        const Roster::ValidationReport report = Roster::ValidateRoster();
        // Adams (1) already holds both on Wednesday 7/2 in the stored term.
        QCOMPARE(IssueLines(report),
                 (QStringList{"7/2/24 Minimum seniority conflict: Evening and Theatre, minimum is 7",
                              "7/2/24 Minimum seniority conflict: Theatre and Evening, minimum is 7",
                              "13/2/24 Minimum seniority conflict: Evening and Theatre, minimum is 7",
                              "13/2/24 Minimum seniority conflict: Theatre and Evening, minimum is 7"}));
        // Column follows the holder: Adams's two records sit in column 0, Brown's in column 1.
        QCOMPARE(report.Records[0].Column, 0);
        QCOMPARE(report.Records[1].Column, 0);
        QCOMPARE(report.Records[2].Column, 1);
        QCOMPARE(report.Records[3].Column, 1);
    }

    void damagedDocumentsDoNotStopTheWalk() {
        SetHolder(8, S::DayWard, S::Dunn); // not a participant of the term
        Module_Database::DB().ExecuteSQL("INSERT INTO ShiftRules (Type, Rule) VALUES ('MinSumLevel', "
                                         "'{\"Shift1\":3,\"Shift2\":99,\"MinSumLevel\":10}'),"
                                         "('MinSumLevel', 'not a rule'), ('MinSumLevel', '{\"Shift1\":1}')");
        Roster::DropMinSumLevelDict();
        const Roster::ValidationReport report = Roster::ValidateRoster();
        // Neither the unknown holder nor the rules naming shift 99, holding bad text or lacking
        // fields give an issue or stop the walk.
        QVERIFY(IssueLines(report).isEmpty());
        // A slot held by an unknown registrar still counts as allocated.
        QVERIFY(!LinesOf(report, "13/2/24").contains("13/2/24 Day Ward shift unallocated"));

        // Adams (1) on Night Block beside the unknown holder of Day Ward: only his own slot's issue counts.
        SetHolder(8, S::NightBlock, S::Adams);
        SetNightDayWardMinimum(10);
        // Even with a minimum of 10 the unknown Day Ward holder adds no level, so no seniority
        // issue appears.
        QCOMPARE(IssueLines(Roster::ValidateRoster()),
                 QStringList{"13/2/24 Adams, Alice: Year 1 Regs do not participate in Night Block shifts"});

        // A slot that lost its holder member is unallocated, like one holding null.
        Roster::CurrentTermDailyRoster()->Slot(S::Day(0), Roster::Shift(S::DayWard)).Remove("AllocatedReg");
        // The stripped Day Ward slot now appears among the day's unallocated lines, ahead of
        // Evening and Night Block.
        QCOMPARE(LinesOf(Roster::ValidateRoster(), "5/2/24"),
                 (QStringList{"5/2/24 Day Ward shift unallocated", "5/2/24 Evening shift unallocated",
                              "5/2/24 Night Block shift unallocated"}));
    }

    void dayWithoutSlotListKeepsItsRow() {
        // A hand-edited document lost Tuesday's slot list; Adams (1) holds Evening and Theatre on Wednesday.
        Roster::CurrentTermDailyRoster()->SetValue("2024-02-06", Variant());
        Module_Database::DB().ExecuteSQL("INSERT INTO ShiftRules (Type, Rule) VALUES ('MinSumLevel', "
                                         "'{\"Shift1\":5,\"Shift2\":6,\"MinSumLevel\":9}')");
        Roster::DropMinSumLevelDict();
        const Roster::ValidationReport report = Roster::ValidateRoster();
        // The emptied Tuesday gives no lines at all, not even unallocated slots.
        QVERIFY(LinesOf(report, "6/2/24").isEmpty());
        QCOMPARE(report.Records.size(), size_t(2));
        // Wednesday's two records, from Adams's 1 + 1 < 9, keep row 2, its index in the term,
        // though Tuesday gave nothing.
        QCOMPARE(report.Records[0].Row, 2);
        QCOMPARE(report.Records[1].Row, 2);
    }

    void needsALoadedTerm() {
        Module_Database::ResetForTesting();
        // With no term loaded, validation throws NilObjectException rather than returning an empty
        // report.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, Roster::ValidateRoster());
    }
};

PLENMOOR_TEST(TestRosterValidation)
#include "TestRosterValidation.moc"
