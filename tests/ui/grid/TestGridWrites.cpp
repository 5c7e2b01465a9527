// What the grid's actions leave in the term's stored texts: after every kind of action (block and single
// clicks, leave and clear clicks, paste, cut, undo, reset) the DailyRoster and Participants texts are
// exactly those that writing each change on its own gives.
#include "TestRegistry.h"

#include "GridHarness.h"
#include "core/base/Json.h"
#include "core/model/DailyRoster.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <functional>
#include <sqlite3.h>

using namespace GridHarness;

namespace {

// Hashes the text's UTF-8 bytes with SHA-1 and returns 40 lowercase hex digits, so each stored
// text fits into the expected table as a short string.
QString Digest(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The small term without Chen's stored shifts, so that a night block fits into his first week.
std::vector<Holder> HoldersWithoutChen() {
    std::vector<Holder> holders;
    // Keeps every other holder in its original order; only rows whose regID is Chen are dropped.
    for (const Holder& h : StoredHolders()) {
        if (h.regID != Chen)
            holders.push_back(h);
    }
    return holders;
}

// One row of the expected table; its name must match the action at the same position, because the
// two are compared as whole lists.
struct Step {
    const char* name;
    // SHA-1 of the stored DailyRoster and Participants texts after the step.
    const char* roster;
    const char* participants;
};

} // namespace

class TestGridWrites : public QObject {
    Q_OBJECT

private slots:
    // The actions run one after another on the same grid and term, so each step starts from what
    // the previous steps left, and undo steps reach back into earlier ones.
    void storedTextsAfterEveryKindOfAction() {
        LoadSmallTerm(HoldersWithoutChen());
        Grid g(NightBlock);
        const auto select = [&](qint64 row0, qint64 column0, qint64 row1, qint64 column1) {
            g.Select(row0, column0, row1, column1);
        };
        // Order matters: the undo steps below assume the paste, clear click and cut are on the
        // undo stack in exactly this sequence.
        const std::vector<std::pair<const char*, std::function<void()>>> actions = {
            {"block click", [&] { g.Click(2, kChen); }},
            {"single click",
             [&] {
                 // With block assignment off, the click sets only the Day Ward on that one cell.
                 g.grid.SetAssignShiftBlocks(false);
                 g.grid.SetActiveShift(Roster::Shift(DayWard));
                 g.Click(4, kBrown);
             }},
            {"leave click",
             [&] {
                 g.grid.SetMode(RosterListBox::Modes::AssignLeave);
                 g.Click(1, kAdams);
             }},
            {"clear click",
             [&] {
                 g.grid.SetMode(RosterListBox::Modes::ClearShifts);
                 g.Click(2, kAdams);
             }},
            {"paste",
             [&] {
                 // Copies row 0 from Adams to Brown, then pastes it with a one-cell selection at
                 // row 10 of Adams as the anchor.
                 select(0, kAdams, 0, kBrown);
                 QVERIFY(g.grid.EditCopyHandler());
                 select(10, kAdams, 10, kAdams);
                 QVERIFY(g.grid.EditPasteHandler());
             }},
            {"paste of rest days",
             [&] {
                 // Per the expected table, this paste changes only the Participants text; the
                 // DailyRoster digest stays that of the previous paste.
                 select(5, kChen, 6, kChen);
                 QVERIFY(g.grid.EditCopyHandler());
                 select(9, kBrown, 9, kBrown);
                 QVERIFY(g.grid.EditPasteHandler());
             }},
            {"undo of a paste", [&] { QVERIFY(g.grid.EditUndoHandler()); }},
            {"undo of a paste and a clear click",
             [&] {
                 // Undoes the first paste and then the clear click; the expected DailyRoster
                 // digest returns to the one after the single click.
                 QVERIFY(g.grid.EditUndoHandler());
                 QVERIFY(g.grid.EditUndoHandler());
             }},
            {"cut",
             [&] {
                 // The cut spans rows 3 to 4 across the columns from Brown to Chen; its undo
                 // restores the same digests as before it.
                 select(3, kBrown, 4, kChen);
                 QVERIFY(g.grid.EditCutHandler());
             }},
            {"undo of the cut", [&] { QVERIFY(g.grid.EditUndoHandler()); }},
            {"leave click on a held shift",
             [&] {
                 // Row 3 of Brown holds a shift again after the undone cut, so this leave click
                 // changes both texts.
                 g.grid.SetMode(RosterListBox::Modes::AssignLeave);
                 g.Click(3, kBrown);
             }},
            {"reset", [&] { g.grid.ResetRoster(); }},
            {"undo after the reset", [&] { QVERIFY(g.grid.EditUndoHandler()); }},
            {"undo of the leave click and the clicks",
             [&] {
                 // Undoes until the stack is empty; the expected row repeats the previous digests,
                 // so this leaves both texts unchanged.
                 g.grid.SetMode(RosterListBox::Modes::AssignShift);
                 while (g.grid.CanUndo())
                     QVERIFY(g.grid.EditUndoHandler());
             }},
        };
        // Taken from writing each change on its own.
        const Step expected[] = {
            {"block click", "ed6a9b83988674e01688162c1710076f293bc186",
             "93bef33278178be7dba5e8e9fbddc49804694e1c"},
            {"single click", "fb5702c9eece12d9300398a9b7dc20bd8e3549ee",
             "93bef33278178be7dba5e8e9fbddc49804694e1c"},
            {"leave click", "fb5702c9eece12d9300398a9b7dc20bd8e3549ee",
             "16d76a648a8e9ffe34091578959e6efb07b9353f"},
            {"clear click", "abf6c20cd2fc5aa25164174fd04e69bdc8a4e392",
             "16d76a648a8e9ffe34091578959e6efb07b9353f"},
            {"paste", "631c8badfa8ace378392b4e6365d912b40b86914", "16d76a648a8e9ffe34091578959e6efb07b9353f"},
            {"paste of rest days", "631c8badfa8ace378392b4e6365d912b40b86914",
             "42bb4ecc8ed6043d2099f7ad591d8d434cb9c7f9"},
            {"undo of a paste", "631c8badfa8ace378392b4e6365d912b40b86914",
             "16d76a648a8e9ffe34091578959e6efb07b9353f"},
            {"undo of a paste and a clear click", "fb5702c9eece12d9300398a9b7dc20bd8e3549ee",
             "16d76a648a8e9ffe34091578959e6efb07b9353f"},
            {"cut", "60cd8f05afcbb0cc8398c6a636921b1d23ee8149", "16d76a648a8e9ffe34091578959e6efb07b9353f"},
            {"undo of the cut", "fb5702c9eece12d9300398a9b7dc20bd8e3549ee",
             "16d76a648a8e9ffe34091578959e6efb07b9353f"},
            {"leave click on a held shift", "1dd4f1c1021f2069b9f13633ec824a1ba33ad9f5",
             "935aa6f2bf67bb3474165d9331c35a7ab90ff6a8"},
            {"reset", "929564c32a40fb92795b2e105afdc711eec13cda", "b8ee44794ed275066910c0a835d8dfbe0fd9029c"},
            {"undo after the reset", "c477fb6bf4e5fa14dee6ccb35a359127aaa10c83",
             "b8ee44794ed275066910c0a835d8dfbe0fd9029c"},
            {"undo of the leave click and the clicks", "c477fb6bf4e5fa14dee6ccb35a359127aaa10c83",
             "b8ee44794ed275066910c0a835d8dfbe0fd9029c"},
        };
        // Each row is formatted as a C++ initializer, so on a mismatch the printed block can stand
        // in for the expected table as it is.
        QStringList actual;
        for (const auto& [name, action] : actions) {
            action();
            actual << QStringLiteral("{\"%1\", \"%2\", \"%3\"},")
                          .arg(QLatin1String(name), Digest(StoredDailyRoster()),
                               Digest(StoredParticipants()));
        }
        // Formatted the same way, so QCOMPARE on the two lists shows the first step whose digests
        // differ.
        QStringList wanted;
        for (const Step& step : expected)
            wanted << QStringLiteral("{\"%1\", \"%2\", \"%3\"},")
                          .arg(QLatin1String(step.name), QLatin1String(step.roster),
                               QLatin1String(step.participants));
        // Printed only on mismatch, to keep passing runs quiet.
        if (actual != wanted)
            qInfo().noquote() << actual.join(QLatin1Char('\n'));
        QCOMPARE(actual, wanted);
        // The writes of the actions must have set the document's Changed flag.
        QVERIFY(Module_Database::Changed());
    }

    // One action's texts are written together at its end: when that write fails, nothing of the action
    // stays, in the document, in memory, in the cells or in the Changed flag.
    void aFailedWriteLeavesTheActionUndone_data() {
        // The action codes 0 to 3 stand for undo, paste, cut and reset in the switch of the test
        // below.
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("writesBeforeFailure");
        // Each action writes two texts: with 0 the first write fails, with 1 the first goes
        // through and the second fails.
        for (int writes : {0, 1}) {
            const QByteArray which = writes == 0 ? " (first write fails)" : " (second write fails)";
            QTest::newRow("undo" + which) << 0 << writes;
            QTest::newRow("paste" + which) << 1 << writes;
            QTest::newRow("cut" + which) << 2 << writes;
            QTest::newRow("reset" + which) << 3 << writes;
        }
    }
    void aFailedWriteLeavesTheActionUndone() {
        QFETCH(int, action);
        QFETCH(int, writesBeforeFailure);
        LoadSmallTerm(HoldersWithoutChen());
        Grid g(NightBlock);
        g.Click(2, kChen); // a night block with two rest days: both texts change
        // Fills the clipboard from rows 4 to 5 of Chen for the paste case.
        g.Select(4, kChen, 5, kChen);
        QVERIFY(g.grid.EditCopyHandler());
        // For the cut, rows 0 to 6 of Chen are selected, which include the night block from the
        // click; otherwise the selection runs from row 9 of Brown to row 6 of Chen.
        g.Select(action == 2 ? 0 : 9, action == 2 ? kChen : kBrown, 6, kChen);
        // Cleared here so the last check shows whether the failed action set the flag.
        Module_Database::SetChanged(false);
        // Joins the JSON of the participants and of the daily roster, so one string compares the
        // whole in-memory state.
        const auto memory = [] {
            return Json::Generate(Roster::CurrentTermRegistrars()) +
                   Roster::CurrentTermDailyRoster()->ToJSON();
        };
        const QString rosterBefore = StoredDailyRoster();
        const QString participantsBefore = StoredParticipants();
        const QString memoryBefore = memory();
        QStringList cellsBefore;
        for (qint64 column : {kAdams, kBrown, kChen})
            cellsBefore << g.Column(column);

        // From here the term's writes fail after the given number of them have gone through.
        TermFixtures::FailTermWritesAfter(writesBeforeFailure);
        switch (action) {
        case 0:
            // The failure must reach the caller as a DatabaseException rather than being
            // swallowed.
            QVERIFY_THROWS_EXCEPTION(DatabaseException, g.grid.EditUndoHandler());
            break;
        case 1:
            QVERIFY_THROWS_EXCEPTION(DatabaseException, g.grid.EditPasteHandler());
            break;
        case 2:
            QVERIFY_THROWS_EXCEPTION(DatabaseException, g.grid.EditCutHandler());
            break;
        default:
            QVERIFY_THROWS_EXCEPTION(DatabaseException, g.grid.ResetRoster());
            break;
        }
        QCOMPARE(StoredDailyRoster(), rosterBefore);
        QCOMPARE(StoredParticipants(), participantsBefore);
        QCOMPARE(memory(), memoryBefore);
        QStringList cellsAfter;
        for (qint64 column : {kAdams, kBrown, kChen})
            cellsAfter << g.Column(column);
        QCOMPARE(cellsAfter, cellsBefore);
        QVERIFY(!Module_Database::Changed());
        // sqlite3_get_autocommit is nonzero only when no transaction is open, so the failed action
        // left none behind.
        QVERIFY(sqlite3_get_autocommit(Module_Database::DB().Handle()));
    }

    // An undo whose write fails stays on the stack: memory, texts and cells are as before it, and once
    // the document takes writes again the same undo puts the block back.
    void aFailedUndoCanBeTriedAgain() {
        LoadSmallTerm(HoldersWithoutChen());
        Grid g(NightBlock);
        const auto memory = [] {
            return Json::Generate(Roster::CurrentTermRegistrars()) +
                   Roster::CurrentTermDailyRoster()->ToJSON();
        };
        const auto stored = [] { return StoredParticipants() + StoredDailyRoster(); };
        // Taken before the click, so the undo that succeeds at the end can be checked against it.
        const QString memoryBeforeClick = memory();
        const QStringList cellsBeforeClick = g.Column(kChen);
        g.Click(2, kChen);
        QCOMPARE(g.Text(2, kChen), QStringLiteral("NB"));
        // The click pushed exactly one snapshot onto the undo stack.
        QCOMPARE(g.grid.RosterSnapshots().size(), std::size_t(1));
        const QString storedAfterClick = stored();
        const QString memoryAfterClick = memory();
        const QStringList cellsAfterClick = g.Column(kChen);
        // Counts ShiftsAssigned from here on: the failed undo must emit none and the retry exactly
        // one.
        QSignalSpy assigned(&g.grid, &RosterListBox::ShiftsAssigned);

        // No write is allowed, so the undo fails on its first write.
        TermFixtures::FailTermWritesAfter(0);
        QVERIFY_THROWS_EXCEPTION(DatabaseException, g.grid.EditUndoHandler());
        // The failed undo keeps its snapshot, which lets the same undo be tried again.
        QCOMPARE(g.grid.RosterSnapshots().size(), std::size_t(1));
        QCOMPARE(stored(), storedAfterClick);
        QCOMPARE(memory(), memoryAfterClick);
        QCOMPARE(g.Column(kChen), cellsAfterClick);
        QCOMPARE(assigned.count(), 0);

        // Dropping this trigger lets the term's writes go through again.
        Fixtures::Exec({QStringLiteral("DROP TRIGGER TestFailTermWrites")});
        // The retried undo uses the snapshot kept after the failure and empties the stack.
        QVERIFY(g.grid.EditUndoHandler());
        QVERIFY(g.grid.RosterSnapshots().empty());
        QCOMPARE(g.Column(kChen), cellsBeforeClick);
        QCOMPARE(memory(), memoryBeforeClick);
        // The stored Participants and DailyRoster texts, joined in the same order, equal the
        // in-memory JSON, so what was written matches memory.
        QCOMPARE(stored(), memory());
        QCOMPARE(assigned.count(), 1);
    }
};

PLENMOOR_TEST(TestGridWrites)
#include "TestGridWrites.moc"
