// The two CSV layouts compared as whole texts (locale pinned to English/Australia by the test main).
#include "TermFixtures.h"
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/export/RosterCSV.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <QTest>

namespace S = TermFixtures::Small;

namespace {

// Joins the expected lines with CRLF and adds no line break after the last one, so each comparison
// also checks that the exporter ends its final row without one; the empty case below shows that a
// header with no rows after it does end with CRLF.
QString Lines(const QStringList& lines) {
    return lines.join("\r\n");
}

} // namespace

class TestRosterCSV : public QObject {
    Q_OBJECT
private slots:
    // ByRegistrar quotes every cell, including the date, and doubles any embedded quote, so
    // O"Neil, Ben becomes "O""Neil, Ben". Under the pinned locale the dates come out as d/M/yy, so
    // 2024-02-05 is written as 5/2/24.
    void byRegistrarQuotesEveryCell() {
        const std::vector<RosterCSV::GridRow> rows{
            {QDate(2024, 2, 5), {"DW", "", "OFF"}},
            {QDate(2024, 2, 6), {"TH/EV", "say \"hi\"", "a,b"}},
        };
        const QString text = RosterCSV::ByRegistrar({"Adams, Alice", "O\"Neil, Ben", "Chen, Cara"}, rows);
        QCOMPARE(text, Lines({R"("Date","Adams, Alice","O""Neil, Ben","Chen, Cara")",
                              R"("5/2/24","DW","","OFF")", R"("6/2/24","TH/EV","say ""hi""","a,b")"}));
        // A term without days still ends its header line.
        QCOMPARE(RosterCSV::ByRegistrar({"Adams, Alice"}, {}), QString("\"Date\",\"Adams, Alice\"\r\n"));
    }

    // Unlike ByRegistrar, ByShift leaves the date bare and quotes every other cell. A registrar
    // appears as last name, comma, first name, so the changed last name gives "Chen ""CC"", Cara";
    // a shift with nobody on that day gives "".
    void byShiftFromTheLoadedTerm() {
        TermFixtures::LoadSmallTerm();
        Roster::Reg("id", S::Chen)->SetLastName("Chen \"CC\"");
        // Renames the shift at index 5, the last column, to a name with both a comma and quotes;
        // it must still come out as one quoted header cell.
        Roster::CurrentTermShifts().At(5).DictionaryValue().Set("Name", "Theatre, \"B\"");
        // The tail of a day with no assignments: six empty quoted cells, one for each shift
        // column.
        const QString empty = R"(,"","","","","","")";
        QCOMPARE(
            RosterCSV::ByShift(),
            Lines(
                {R"("Date","Day Ward","Evening","Weekend Call","Night Block","Holiday Cover","Theatre, ""B""")",
                 R"(5/2/24,"Adams, Alice","","","","","Chen ""CC"", Cara")",
                 R"(6/2/24,"","","","Chen ""CC"", Cara","","")",
                 R"(7/2/24,"","Adams, Alice","","","","Adams, Alice")",
                 R"(8/2/24,"Brown, Ben","","","","","")", "9/2/24" + empty,
                 R"(10/2/24,"","","Chen ""CC"", Cara","","","")", "11/2/24" + empty,
                 R"(12/2/24,"","","","","Brown, Ben","")", "13/2/24" + empty, "14/2/24" + empty,
                 "15/2/24" + empty, "16/2/24" + empty, "17/2/24" + empty, "18/2/24" + empty}));
        // Neither the renames nor the export leave the document marked as changed.
        QVERIFY(!Module_Database::Changed());
    }

    void headerNamesAndSuggestedNames() {
        TermFixtures::LoadSmallTerm();
        // The three registrars of the small term give three names; asking for a fourth throws
        // OutOfBoundsException.
        QCOMPARE(RosterCSV::RegistrarNames(3), (QStringList{"Adams, Alice", "Brown, Ben", "Chen, Cara"}));
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, RosterCSV::RegistrarNames(4));
        QCOMPARE(RosterCSV::SuggestedFileName("reg"), QString("Roster 2024 Term 1 - by reg.csv"));
        QCOMPARE(RosterCSV::SuggestedFileName("shift"), QString("Roster 2024 Term 1 - by shift.csv"));
        // The file name is built from the current term, so an id with no matching term makes the
        // lookup throw KeyNotFoundException.
        Roster::SetCurrentTermID(99);
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, RosterCSV::SuggestedFileName("reg"));
    }
};

PLENMOOR_TEST(TestRosterCSV)
#include "TestRosterCSV.moc"
