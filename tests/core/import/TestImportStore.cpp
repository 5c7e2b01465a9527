// Storing imported registrars and leave in the open document: what is inserted, what is skipped, the
// unsaved-changes flag, and a failing insert that takes the whole import back.
#include "Fixtures.h"
#include "TestRegistry.h"
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/import/LeaveImport.h"
#include "core/import/RegistrarList.h"

#include <QTest>

using namespace Import;

namespace {

// Runs the query and returns the first column of each row as a string, so one QCOMPARE can check a
// whole table. Rows arrive in the order the SQL gives, so callers that compare order add ORDER BY.
QStringList Column(const QString& sql) {
    QStringList values;
    const RowSet rows = Module_Database::DB().SelectSQL(sql);
    for (const auto& row : rows.rows)
        values << row.at(0).StringValue();
    return values;
}

// Each leave row becomes "registrar type start end" with single blanks, for example "1 Annual
// Leave 2026-03-02 2026-03-06". Ordering by Leave_ID makes the list follow insertion order.
QStringList StoredLeave() {
    return Column(QStringLiteral("SELECT Reg_fID || ' ' || Type || ' ' || StartSQLDate || ' ' || EndSQLDate "
                                 "FROM Leave ORDER BY Leave_ID"));
}

// Two registrars and one stored leave entry of the first.
void LeaveDocument() {
    Fixtures::NewDocument();
    Fixtures::Exec(
        {QStringLiteral("INSERT INTO Registrars(Reg_ID, LastName, ShortName) VALUES(1, 'Ash', 'AA')"),
         QStringLiteral("INSERT INTO Registrars(Reg_ID, LastName, ShortName) VALUES(2, 'Birch', 'BB')"),
         QStringLiteral("INSERT INTO Leave(Reg_fID, Type, StartSQLDate, EndSQLDate) "
                        "VALUES(1, 'Annual Leave', '2026-03-02', '2026-03-06')")});
    // Clearing the flag after the fixture inserts means any later Changed() result comes from the
    // import alone.
    Module_Database::SetChanged(false);
}

} // namespace

class TestImportStore : public QObject {
    Q_OBJECT
private slots:
    // Short names are stored without the blanks around them; the other fields as they came.
    void registrarsAreInsertedWithTheTableDefaults() {
        Fixtures::NewDocument();
        // Reset here so the Changed() check below reflects only the import.
        Module_Database::SetChanged(false);
        // Of the four rows, the second has an empty short name and the fourth has blanks only. The
        // test expects both to be skipped, which gives 2. The short name " js " is stored as "js",
        // while " Smith" keeps its leading blank in LastName.
        const int inserted =
            ImportRegistrars({{QStringLiteral(" Smith"), QStringLiteral("Jo"), QStringLiteral("JS")},
                              {QStringLiteral("X"), QStringLiteral("Y"), QString()},
                              {QStringLiteral("Lee"), QStringLiteral("Al"), QStringLiteral(" js ")},
                              {QStringLiteral("Blank"), QStringLiteral("Bo"), QStringLiteral("   ")}});
        QCOMPARE(inserted, 2);
        // The import rows carry no Level, Transition or Notes. The test expects 1, 'start' and
        // NULL for them, and NULL is shown as the word "null" through IFNULL.
        QCOMPARE(Column(QStringLiteral(
                     "SELECT LastName || '|' || FirstName || '|' || ShortName || '|' || Level || "
                     "'|' || Transition || '|' || IFNULL(Notes, 'null') FROM Registrars")),
                 QStringList({" Smith|Jo|JS|1|start|null", "Lee|Al|js|1|start|null"}));
        QVERIFY(Module_Database::Changed());
        // "JS" and "js" yield a single entry, so StoredShortNames returns keys folded to lower
        // case.
        QCOMPARE(StoredShortNames(Module_Database::DB()), QSet<QString>({"js"}));
    }

    void failingRegistrarInsertTakesTheImportBack() {
        Fixtures::NewDocument();
        // The trigger refuses only the second import row, after "OK1" has already been inserted.
        // The table can return to "OL" alone only if the whole import is rolled back.
        Fixtures::Exec(
            {QStringLiteral("INSERT INTO Registrars(LastName, ShortName) VALUES('Old', 'OL')"),
             QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Registrars WHEN NEW.ShortName = 'BAD' "
                            "BEGIN SELECT RAISE(ABORT, 'no such name'); END")});
        try {
            ImportRegistrars({{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("OK1")},
                              {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("BAD")}});
            // Reaching this line means ImportRegistrars returned normally instead of throwing.
            QFAIL("the insert should have failed");
        } catch (const DatabaseException& error) {
            // The trigger's RAISE text must reach DatabaseException::Message(). The message is
            // printed if it does not match.
            QVERIFY2(error.Message().contains(QLatin1String("no such name")), qPrintable(error.Message()));
        }
        // Only the row stored before the import survives, because "OK1" was taken back together
        // with the refused row.
        QCOMPARE(Column(QStringLiteral("SELECT ShortName FROM Registrars")), QStringList({"OL"}));
        // The document is usable afterwards: no transaction was left open.
        QCOMPARE(ImportRegistrars({{QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("OK2")}}), 1);
    }

    // The duplicate test compares registrar and both days only, and sees this import's own inserts.
    void leaveSkipsWhatIsStoredOrIncomplete() {
        LeaveDocument();
        const QString annual = QStringLiteral("Annual Leave");
        const QString study = QStringLiteral("Study Leave");
        // Traced against the stored row (1, 03-02..03-06). Record 1 has the same registrar and
        // days, so it is skipped despite its other type. Record 2 starts a day later and is
        // inserted. Record 3 is inserted. Record 4 repeats record 3's registrar and days and is
        // skipped. Registrar 0 and an empty start or end are skipped as incomplete. That totals 2.
        const std::vector<LeaveRecord> records = {
            {1, study, QStringLiteral("2026-03-02"), QStringLiteral("2026-03-06")},  // stored, other type
            {1, annual, QStringLiteral("2026-03-03"), QStringLiteral("2026-03-06")}, // overlaps only
            {2, study, QStringLiteral("2026-04-01"), QStringLiteral("2026-04-01")},
            {2, annual, QStringLiteral("2026-04-01"),
             QStringLiteral("2026-04-01")}, // same days as the row above
            {0, annual, QStringLiteral("2026-05-01"), QStringLiteral("2026-05-01")},
            {2, annual, QString(), QStringLiteral("2026-05-01")},
            {2, annual, QStringLiteral("2026-05-01"), QString()},
        };
        QCOMPARE(ImportLeave(records), 2);
        QCOMPARE(StoredLeave(),
                 QStringList({"1 Annual Leave 2026-03-02 2026-03-06", "1 Annual Leave 2026-03-03 2026-03-06",
                              "2 Study Leave 2026-04-01 2026-04-01"}));
        QVERIFY(Module_Database::Changed());

        // A second run of the same records finds each one stored or incomplete. It must insert
        // nothing and leave the changed flag false.
        Module_Database::SetChanged(false);
        QCOMPARE(ImportLeave(records), 0);
        QVERIFY(!Module_Database::Changed());
        QCOMPARE(StoredLeave().size(), 3);
    }

    void failingLeaveInsertTakesTheImportBack() {
        LeaveDocument();
        // This trigger refuses only the third record, after the first two have been inserted for
        // registrar 2.
        Fixtures::Exec(
            {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Leave WHEN NEW.Type = 'Refused' "
                            "BEGIN SELECT RAISE(ABORT, 'type refused'); END")});
        const std::vector<LeaveRecord> records = {
            {2, QStringLiteral("Annual Leave"), QStringLiteral("2026-04-01"), QStringLiteral("2026-04-02")},
            {2, QStringLiteral("Annual Leave"), QStringLiteral("2026-04-08"), QStringLiteral("2026-04-09")},
            {2, QStringLiteral("Refused"), QStringLiteral("2026-05-01"), QStringLiteral("2026-05-02")},
        };
        // After the exception, both Annual Leave rows of registrar 2 are gone. Only the leave that
        // LeaveDocument stored remains.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, ImportLeave(records));
        QCOMPARE(StoredLeave(), QStringList({"1 Annual Leave 2026-03-02 2026-03-06"}));
    }
};

PLENMOOR_TEST(TestImportStore)
#include "TestImportStore.moc"
