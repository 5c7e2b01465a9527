// Frame symbols become the stack lines of an error report.
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "core/report/Zor_StackCleaner.h"

#include <QTest>

// Outside any anonymous namespace, so that the stack can name it.
[[gnu::noinline]] void ThrowFromTheStackCleanerTest() {
    // Thrown from its own non-inlined function so that the stack cleaned in
    // anExceptionNamesTheFunctionThatMadeIt has a frame bearing this name.
    throw KeyNotFoundException(QStringLiteral("Key not found: 7"));
}

// Checks Zor_StackCleaner at two levels: one frame symbol into one report line, and a list of
// frames, or a caught RuntimeException, into the report's lines.
class TestStackCleaner : public QObject {
    Q_OBJECT
private slots:
    void frameLines_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("line");
        // The worked examples.
        QTest::newRow("top-level class loses its object") << "App.Event_Open%%o<App>"
                                                          << "Sub App.Event_Open()";
        // Here the o<Roster.Registrar> object stays as the first printed argument, the b after the
        // first % becomes 'as boolean', and &s becomes 'byref string'.
        QTest::newRow("class in a module keeps its object")
            << "Roster.Registrar.CanAcceptShift%b%o<Roster.Registrar>o<DateTime>o<Roster.Shift>bb&s"
            << "Function Roster.Registrar.CanAcceptShift( Roster.Registrar, DateTime, Roster.Shift, boolean, "
               "boolean, byref string ) as boolean";
        // $ before the method name is removed and prints 'extends' before the first argument; that
        // o<DateTime> is kept and printed by its bare class name.
        QTest::newRow("extension") << "Module_Global.$DaysTo%i8%o<DateTime>o<DateTime>"
                                   << "Function Module_Global.DaysTo( extends DateTime, DateTime ) as int64";
        QTest::newRow("assigns") << "ProgramTextField.=SetValueOnly%%o<ProgramTextField>s"
                                 << "Sub ProgramTextField.SetValueOnly( assigns string )";
        // The * mark, like = above, lands on the last argument only: u8u8A1u8 prints as two plain
        // uint64 and then 'paramarray uint64()'.
        QTest::newRow("paramarray")
            << "Bitwise.*BitAnd%u8%u8u8A1u8"
            << "Function Bitwise.BitAnd( uint64, uint64, paramarray uint64() ) as uint64";
        QTest::newRow("array argument") << "RosterListBox.CreateCellActiveBlock%%o<RosterListBox>A1i8i8"
                                        << "Sub RosterListBox.CreateCellActiveBlock( int64(), int64 )";
        QTest::newRow("array result") << "RosterListBox.ValidateRoster%A1s%o<RosterListBox>"
                                      << "Function RosterListBox.ValidateRoster() as string()";
        // A three-part name is printed whole, i4 becomes int32, and the o<App> object is dropped
        // as in the first row.
        QTest::newRow("property getter") << "App.PrefFolder.Get%o<FolderItem>%o<App>i4"
                                         << "Function App.PrefFolder.Get( int32 ) as FolderItem";
        // Edge cases.
        QTest::newRow("window class written twice keeps its object")
            << "cc_Rosters.cc_Rosters.RefreshShiftStats%%o<cc_Rosters.cc_Rosters>"
            << "Sub cc_Rosters.cc_Rosters.RefreshShiftStats( cc_Rosters.cc_Rosters )";
        // Only the name, the result and the argument fields are read; anything after a third % is
        // ignored.
        QTest::newRow("more than two %") << "App.Run%%o<App>s%ignored%too"
                                         << "Sub App.Run( string )";
        // Of the name marks, ! is the one left in the printed name; $, =, * and # are removed.
        QTest::newRow("private mark stays") << "App.!Secret%%o<App>"
                                            << "Sub App.!Secret()";
        QTest::newRow("event with a result") << "MainWindow.#CancelClose%b%o<MainWindow>b"
                                             << "Event MainWindow.CancelClose( boolean ) as boolean";
        QTest::newRow("assigns and paramarray") << "M.=*Both%%s"
                                                << "Sub M.Both( paramarray assigns string )";
        QTest::newRow("two-dimensional and byref arrays") << "M.Grid%%A2s&A1s"
                                                          << "Sub M.Grid( string(,), byref string() )";
        QTest::newRow("enumeration, structure and text") << "M.Kinds%%i8<Types>t<Point>y"
                                                         << "Sub M.Kinds( Types, Point, text )";
        // f8, f4 and c print as double, single and color.
        QTest::newRow("single and double") << "M.Numbers%f8%f4c"
                                           << "Function M.Numbers( single, color ) as double";
        // Frames that give no line.
        QTest::newRow("start-up") << "_Main"
                                  << "";
        QTest::newRow("start-up any case") << "% MAIN"
                                           << "";
        // A symbol needs at least two % to be read; with one it gives nothing.
        QTest::newRow("one %") << "App.Open%b"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        // Marks and prefixes that find no entry are passed over.
        QTest::newRow("byref at the end") << "M.Cut%%s&"
                                          << "Sub M.Cut( string )";
        // A trailing mark with no type after it is dropped rather than costing the whole line.
        QTest::newRow("array at the end") << "M.Cut%%sA1"
                                          << "Sub M.Cut( string )";
        QTest::newRow("extends without arguments") << "M.$Lone%%"
                                                   << "Sub M.Lone()";
        QTest::newRow("assigns without arguments") << "M.=*Lone%%"
                                                   << "Sub M.Lone()";
        // A result code that names no known kind counts as no result, so the line reads Sub.
        QTest::newRow("result of an unknown kind") << "M.Odd%q%"
                                                   << "Sub M.Odd()";
    }
    void frameLines() {
        QFETCH(QString, symbol);
        QFETCH(QString, line);
        QCOMPARE(Zor_StackCleaner::CleanMangledFunction(symbol), line);
    }

    void aStackKeepsItsOrderAndDropsOnlyWhatGivesNoLine() {
        const QStringList frames = {
            "App.Event_Open%%o<App>",
            "_NewAppInstance",
            "not a symbol",
            "",
            "App.Event_Open%%o<App>",
            "main",
            "DatabaseException::DatabaseException(QString, int)",
            "Roster::Registrar::CanAcceptShift(QDate const&, Roster::Shift const&, bool, bool)"};
        // Four of the eight frames survive, in order: both App.Event_Open copies (duplicates
        // stay), the non-symbol text and the C++ signature unchanged; the rest give nothing.
        QCOMPARE(Zor_StackCleaner::CleanStack(frames),
                 QStringList(
                     {"Sub App.Event_Open()", "not a symbol", "Sub App.Event_Open()",
                      "Roster::Registrar::CanAcceptShift(QDate const&, Roster::Shift const&, bool, bool)"}));
        QVERIFY(Zor_StackCleaner::CleanStack(QStringList{"_Main", "", "% main"}).isEmpty());
    }

    void anExceptionNamesTheFunctionThatMadeIt() {
        QStringList lines;
        try {
            ThrowFromTheStackCleanerTest();
        } catch (const RuntimeException& e) {
            // CleanStack also accepts the caught exception directly.
            lines = Zor_StackCleaner::CleanStack(e);
        }
        QVERIFY(!lines.isEmpty());
        // The thrower must come ahead of any other surviving frame; on failure QVERIFY2 prints the
        // whole cleaned stack joined by newlines.
        QVERIFY2(lines.first().contains(QStringLiteral("ThrowFromTheStackCleanerTest")),
                 qPrintable(lines.join('\n')));
    }
};

PLENMOOR_TEST(TestStackCleaner)
#include "TestStackCleaner.moc"
