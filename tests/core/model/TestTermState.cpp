// Loading a term into the module state, registrar lookup, the index maps, the term row and TermRoster.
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

namespace {

void StoreTerm(qint64 termID, const QString& participants, const QString& shifts,
               const QString& dailyRoster) {
    // The row is filled by position; only the ID, the participant list, the shift list and the
    // roster text vary, so every caller gets the same fixed dates.
    Module_Database::DB().ExecuteSQL(
        QStringLiteral("INSERT INTO Terms VALUES (?, 2024, 3, '2024-02-05', '2024-02-06', ?, ?, NULL, ?)"),
        {termID, participants, shifts, dailyRoster});
}

std::vector<qint64> TermShiftIDs() {
    // The IDs keep the stored order of CurrentTermShifts, which lets tests check the term's own
    // order.
    std::vector<qint64> ids;
    for (const Variant& shift : CurrentTermShifts())
        ids.push_back(shift.DictionaryValue().Value(QStringLiteral("Shift_ID")).IntegerValue());
    return ids;
}

} // namespace

class TestTermState : public QObject {
    Q_OBJECT

private slots:
    // The document is rebuilt before each test without loading a term, so each test picks and
    // loads its own.
    void init() { TermFixtures::BuildSmallTermDocument(); }

    void loadingFillsTheStateWithoutWriting() {
        TermFixtures::WriteCounter writes;
        SetCurrentTermID(Small::TermID);
        LoadCurrentTerm();
        // Loading must make no database writes and leave the document unmarked as changed.
        QCOMPARE(writes.Total(), 0);
        QVERIFY(!Module_Database::Changed());

        const VariantArray participants = CurrentTermRegistrars();
        QCOMPARE(participants.Count(), 3);
        QCOMPARE(Registrars().size(), std::size_t(3));
        // Registrars are built in the participants' order; each one holds the same dictionary as
        // its list entry and has its position as ColumnIndex.
        for (qsizetype i = 0; i < participants.Count(); ++i) {
            QVERIFY(Registrars()[i]->Data().IsSameAs(participants.At(i).DictionaryValue()));
            QCOMPARE(Registrars()[i]->ColumnIndex, i);
        }
        // A change through the registrar is a change of the participants, without copying.
        Reg(QStringLiteral("index"), 2)->SetNotes(QStringLiteral("Night lead"));
        QCOMPARE(participants.At(2).DictionaryValue().Value(QStringLiteral("Notes")).StringValue(),
                 QStringLiteral("Night lead"));

        // The term keeps its own shift order, not Shift_ID order.
        QCOMPARE(TermShiftIDs(), (std::vector<qint64>{1, 6, 2, 3, 4, 5}));
        const auto roster = CurrentTermDailyRoster();
        // There are 14 days, from 2024-02-05 to 2024-02-18 inclusive, keyed by ISO date.
        QCOMPARE(roster->Count(), 14);
        QCOMPARE(roster->Keys().front().StringValue(), QStringLiteral("2024-02-05"));
        QCOMPARE(roster->Keys().back().StringValue(), QStringLiteral("2024-02-18"));
        // Writing the loaded roster back out gives exactly the stored text.
        QCOMPARE(roster->ToJSON(), Small::DailyRosterText(Small::StoredHolders()));
    }

    void registrarLookup() {
        TermFixtures::LoadTerm(Small::TermID);
        // Each Reg_ID appears as a JSON key that maps to its column index.
        QCOMPARE(Json::Generate(CurrentTermRegIndices()), QStringLiteral("{\"12\":0,\"7\":1,\"30\":2}"));
        // Lookup by id returns null for 0 and for negative IDs, but an unknown positive ID (Dunn)
        // throws.
        QVERIFY(!Reg(QStringLiteral("id"), 0));
        QVERIFY(!Reg(QStringLiteral("id"), -3));
        // The lookup kind is matched without regard to case: "ID" and "Index" work like "id" and
        // "index".
        QCOMPARE(Reg(QStringLiteral("ID"), Small::Brown)->ColumnIndex, qint64(1));
        QCOMPARE(Reg(QStringLiteral("Index"), 2), Reg(QStringLiteral("index"), 2));
        QCOMPARE(Reg(QStringLiteral("index"), 2)->Reg_ID(), Small::Chen);
        // An unknown lookup kind gives null rather than throwing.
        QVERIFY(!Reg(QStringLiteral("column"), 1));
        // Only indices 0 to 2 exist for three registrars; anything outside throws.
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, Reg(QStringLiteral("index"), 3));
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, Reg(QStringLiteral("index"), -1));
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, Reg(QStringLiteral("id"), Small::Dunn));
    }

    // Positions taken from one term's shift list must never index another term's slots.
    void anotherTermIsIndexedByItsOwnShiftList() {
        TermFixtures::LoadTerm(Small::TermID);
        QCOMPARE(Shift(Small::Theatre).CurrentTermIndex(), qint64(5));
        // With shift 4 gone from the table, Shift(4) has to read the loaded term's copy.
        Fixtures::Exec({QStringLiteral("DELETE FROM Shifts WHERE Shift_ID = 4")});
        DropShiftDictAll();
        // Term 3 lists shifts 5, 4 and 1 in that order, so Theatre takes slot 0 there instead of
        // slot 5.
        StoreTerm(
            3, QStringLiteral("[{\"LastName\":\"Chen\",\"FirstName\":\"Cara\",\"Level\":5,\"Reg_ID\":30}]"),
            QStringLiteral("[{\"Shift_ID\":5,\"Type\":497},{\"Shift_ID\":4,\"Name\":\"Kept\",\"Type\":2},"
                           "{\"Shift_ID\":1,\"Type\":496}]"),
            QStringLiteral("{\"2024-02-05\":[{\"Shift_ID\":5,\"AllocatedReg\":null},"
                           "{\"Shift_ID\":4,\"AllocatedReg\":30},{\"Shift_ID\":1,\"AllocatedReg\":null}],"
                           "\"2024-02-06\":[{\"Shift_ID\":5,\"AllocatedReg\":30},"
                           "{\"Shift_ID\":4,\"AllocatedReg\":null},{\"Shift_ID\":1,\"AllocatedReg\":0}]}"));
        SetCurrentTermID(3);
        LoadCurrentTerm();
        QCOMPARE(Shift(Small::Theatre).CurrentTermIndex(), qint64(0));
        QCOMPARE(Shift(Small::HolidayCover).CurrentTermIndex(), qint64(1));
        // Evening is not in term 3's list, so it has no slot at all.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, Shift(Small::Evening).CurrentTermIndex());
        const auto roster = CurrentTermDailyRoster();
        // Assignments are found through term 3's own slots: on day 0, slot 1 holds Chen (30) under
        // HolidayCover.
        QCOMPARE(roster->ShiftAssignment(Small::Day(0), Shift(Small::HolidayCover))->Reg_ID(), Small::Chen);
        QCOMPARE(roster->ShiftAssignment(Small::Day(1), Shift(Small::Theatre))->Reg_ID(), Small::Chen);
        // An AllocatedReg of 0 reads as no registrar, just like null.
        QVERIFY(!roster->ShiftAssignment(Small::Day(1), Shift(Small::DayWard)));
        // Refilled in place behind the map's back: the map is not trusted.
        VariantArray shifts = CurrentTermShifts();
        const Variant first = shifts.At(0);
        shifts.RemoveAt(0);
        shifts.Append(first);
        // The index follows the reordered list at once, so positions are found from the list on
        // each call and not from a map built at load.
        QCOMPARE(Shift(Small::Theatre).CurrentTermIndex(), qint64(2));
        QCOMPARE(Shift(Small::HolidayCover).CurrentTermIndex(), qint64(0));
    }

    void unreadableTermLeavesTheLoadedOne() {
        TermFixtures::LoadTerm(Small::TermID);
        const auto roster = CurrentTermDailyRoster();
        const auto firstRegistrar = Registrars().front();
        SetCurrentTermID(Small::UnrosteredTermID);
        // Each failed load throws and leaves the previously loaded state untouched, as the checks
        // below show.
        QVERIFY_THROWS_EXCEPTION(JSONException, LoadCurrentTerm());
        SetCurrentTermID(99);
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, LoadCurrentTerm());
        StoreTerm(3, QStringLiteral("[1]"), QStringLiteral("[]"), QStringLiteral("{}"));
        SetCurrentTermID(3);
        // A participant that is not an object throws TypeMismatchException.
        QVERIFY_THROWS_EXCEPTION(TypeMismatchException, LoadCurrentTerm());
        // The same roster object and the same registrar objects survive the failed loads.
        QCOMPARE(CurrentTermDailyRoster(), roster);
        QCOMPARE(Registrars().front(), firstRegistrar);
        QCOMPARE(CurrentTermRegistrars().Count(), 3);
        QCOMPARE(CurrentTermShifts().Count(), 6);
    }

    void termWithoutParticipants() {
        StoreTerm(3, QStringLiteral("[]"), QStringLiteral("[]"), QStringLiteral("{}"));
        SetCurrentTermID(3);
        LoadCurrentTerm();
        // An empty participant list loads without error and yields no registrars.
        QVERIFY(Registrars().empty());
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, Reg(QStringLiteral("index"), 0));
    }

    void currentTermIsReadOnce() {
        SetCurrentTermID(Small::TermID);
        DropCurrentTerm();
        const auto term = CurrentTerm();
        // CurrentTerm reads the row once and then returns the same object.
        QCOMPARE(CurrentTerm(), term);
        QCOMPARE(term->StartDate(), QDate(2024, 2, 5));
        QCOMPARE(term->EndDate(), QDate(2024, 2, 18));
        SetCurrentTermID(Small::UnrosteredTermID);
        // Changing only the ID does not reload anything; the old term stays until DropCurrentTerm.
        QCOMPARE(CurrentTerm()->Term_ID(), Small::TermID);
        DropCurrentTerm();
        QCOMPARE(CurrentTerm()->Term_ID(), Small::UnrosteredTermID);

        Fixtures::Exec(
            {QStringLiteral("INSERT INTO Terms (Term_ID, StartDate, EndDate) VALUES (3, '', '24/02/2024')")});
        const Term undated(3);
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, undated.StartDate());
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, undated.EndDate());
        // A Term whose ID has no row throws when its dates are read.
        const Term none(-1);
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, none.StartDate());
    }

    void termRoster() {
        // TermRoster reads a term's roster text directly; an unrostered term or a missing row
        // gives an empty result.
        QCOMPARE(TermRoster(Small::TermID).Count(), 14);
        QCOMPARE(TermRoster(Small::UnrosteredTermID).Count(), 0);
        QCOMPARE(TermRoster(99).Count(), 0);
        Fixtures::Exec({QStringLiteral("INSERT INTO Terms (Term_ID, DailyRoster) VALUES (3, '{}'), (4, ''), "
                                       "(5, '[1]'), (6, 'not json')")});
        // Both '{}' and '' read as empty, a JSON array throws TypeMismatchException, and text that
        // is not JSON throws JSONException.
        QCOMPARE(TermRoster(3).Count(), 0);
        QCOMPARE(TermRoster(4).Count(), 0);
        QVERIFY_THROWS_EXCEPTION(TypeMismatchException, TermRoster(5));
        QVERIFY_THROWS_EXCEPTION(JSONException, TermRoster(6));
        // TermRoster neither sets a current term nor writes to the document.
        QCOMPARE(CurrentTermID(), qint64(-1));
        QVERIFY(!Module_Database::Changed());
    }
};

PLENMOOR_TEST(TestTermState)
#include "TestTermState.moc"
