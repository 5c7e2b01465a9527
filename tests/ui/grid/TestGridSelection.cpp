// The rectangle selection: shapes and their outline pieces, ordering and clamping of a drag, and its end.
#include "TestRegistry.h"

#include "GridHarness.h"

using namespace GridHarness;
using MarkerTypes = Roster::CellMarker::MarkerTypes;

namespace {

// Drives rectangle selections with the mouse in SelectShifts mode and checks the marks they leave.
// Each data row gives a drag's start and end cell and the cells expected to be filled, each with
// its outline piece: Expected names a cell by row and column and stores that piece as an int, so
// that vectors of it can travel as test data. The shape test also checks that no other cell is
// filled or outlined. Two further tests cover a press outside the cells, which clears the
// selection, and a mode change, which ends it.
struct Expected {
    int row, column;
    int border; // a MarkerTypes value; 0 for a filled cell without an outline piece
};

} // namespace

// QTest::addColumn needs the vector of Expected registered as a metatype before it can be stored
// as test data.
Q_DECLARE_METATYPE(std::vector<Expected>)

class TestGridSelection : public QObject {
    Q_OBJECT

private slots:
    void shapes_data() {
        // The x of each point is the column and the y is the row, the opposite order to Expected.
        QTest::addColumn<QPoint>("start"); // (column, row); row -1 lies above the cells, row 14 below them
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<std::vector<Expected>>("cells");
        // The short names say where a piece sits in the outline, so the top cell of a column run
        // is the piece that is open at its bottom.
        const int all = int(MarkerTypes::BorderAll), top = int(MarkerTypes::BorderOpenBottom),
                  bottom = int(MarkerTypes::BorderOpenTop), sides = int(MarkerTypes::BorderLeftRight),
                  left = int(MarkerTypes::BorderOpenRight), right = int(MarkerTypes::BorderOpenLeft),
                  middle = int(MarkerTypes::BorderTopBottom);
        QTest::newRow("one cell") << QPoint(1, 3) << QPoint(1, 3) << std::vector<Expected>{{3, 1, all}};
        // The drag from row 5 up to row 2 is put in order and covers rows 2 to 5.
        QTest::newRow("column dragged upward")
            << QPoint(2, 5) << QPoint(2, 2)
            << std::vector<Expected>{{2, 2, top}, {3, 2, sides}, {4, 2, sides}, {5, 2, bottom}};
        QTest::newRow("row") << QPoint(0, 4) << QPoint(2, 4)
                             << std::vector<Expected>{{4, 0, left}, {4, 1, middle}, {4, 2, right}};
        // Both ends are swapped here: from (column 1, row 2) to (column 0, row 1) selects rows 1
        // to 2 in columns 0 to 1.
        QTest::newRow("two by two") << QPoint(1, 2) << QPoint(0, 1)
                                    << std::vector<Expected>{{1, 0, int(MarkerTypes::BorderTopLeft)},
                                                             {1, 1, int(MarkerTypes::BorderTopRight)},
                                                             {2, 0, int(MarkerTypes::BorderBottomLeft)},
                                                             {2, 1, int(MarkerTypes::BorderBottomRight)}};
        QTest::newRow("three by three") << QPoint(0, 1) << QPoint(2, 3)
                                        << std::vector<Expected>{{1, 0, int(MarkerTypes::BorderTopLeft)},
                                                                 {1, 1, int(MarkerTypes::BorderTop)},
                                                                 {1, 2, int(MarkerTypes::BorderTopRight)},
                                                                 {2, 0, int(MarkerTypes::BorderLeft)},
                                                                 {2, 1, 0},
                                                                 {2, 2, int(MarkerTypes::BorderRight)},
                                                                 {3, 0, int(MarkerTypes::BorderBottomLeft)},
                                                                 {3, 1, int(MarkerTypes::BorderBottom)},
                                                                 {3, 2, int(MarkerTypes::BorderBottomRight)}};
        // Column 4 lies beyond the last column, 2, so the drag stays in column 2 and covers only
        // rows 2 to 3.
        QTest::newRow("past the last column, one column left")
            << QPoint(2, 2) << QPoint(4, 3) << std::vector<Expected>{{2, 2, top}, {3, 2, bottom}};
        // Row 14 lies below the last row, 13, so the selection stops at row 13.
        QTest::newRow("to below the last row")
            << QPoint(1, 11) << QPoint(1, 14)
            << std::vector<Expected>{{11, 1, top}, {12, 1, sides}, {13, 1, bottom}};
        QTest::newRow("above the first row")
            << QPoint(1, 1) << QPoint(1, -1) << std::vector<Expected>{{0, 1, top}, {1, 1, bottom}};
    }

    void shapes() {
        QFETCH(QPoint, start);
        QFETCH(QPoint, end);
        QFETCH(std::vector<Expected>, cells);
        LoadSmallTerm();
        Grid g;
        const auto at = [&g](QPoint cell) {
            // A row below zero maps to a point 4 pixels above the viewport's top, in the x of that
            // column's first cell.
            return cell.y() < 0 ? QPoint(g.Cell(0, cell.x()).x(), -4) : g.Cell(cell.y(), cell.x());
        };
        g.grid.SetMode(RosterListBox::Modes::SelectShifts);
        g.Drag(at(start), at(end));
        QCOMPARE(g.grid.HighlightMarkerCount(), qsizetype(cells.size()));
        qsizetype outlined = 0;
        for (const Expected& cell : cells) {
            QVERIFY(g.grid.HighlightMarkerAt(cell.row, cell.column));
            const Roster::CellMarker* border = g.grid.BorderMarkerAt(cell.row, cell.column);
            // A cell without an outline piece must have no border marker at all, which the
            // expected value 0 stands for.
            QCOMPARE(border ? int(border->Type) : 0, cell.border);
            outlined += border ? 1 : 0;
        }
        QCOMPARE(g.grid.BorderMarkerCount(), outlined);
        QVERIFY(g.grid.CellsSelected() == (start.y() >= 0 && end.y() >= 0));
    }

    void aPressOutsideTheCellsSelectsNothing() {
        LoadSmallTerm();
        Grid g;
        g.Select(1, 1, 2, 2);
        QCOMPARE(g.grid.HighlightMarkerCount(), 4);
        // Column 5 lies beyond the 3 columns, so the press starts on no cell and the earlier 2 by
        // 2 selection must vanish.
        g.Drag(g.Cell(2, 5), g.Cell(3, 6));
        QCOMPARE(g.grid.HighlightMarkerCount() + g.grid.BorderMarkerCount(), 0);
    }

    void aModeChangeEndsTheSelection() {
        LoadSmallTerm();
        Grid g;
        g.Select(1, 1, 2, 2);
        QVERIFY(g.grid.CellsSelected());
        // Leaving first means the new mode has no hovered cell and so adds no hover marks of its
        // own.
        g.Leave(); // no hovered cell, so that the new mode shows no hover marks either
        g.grid.SetMode(RosterListBox::Modes::AssignShift);
        QVERIFY(!g.grid.CellsSelected());
        QCOMPARE(g.grid.HighlightMarkerCount() + g.grid.BorderMarkerCount(), 0);
    }
};

PLENMOOR_TEST(TestGridSelection)
#include "TestGridSelection.moc"
