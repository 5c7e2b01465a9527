// What the grid paints: day colours, grid lines, marker fills blended over the day colour, outlines, text.
#include "TestRegistry.h"

#include "GridHarness.h"
#include "PixelCount.h"

using namespace GridHarness;

namespace {

QColor PixelAt(Grid& g, qint64 row, qint64 column, QPoint offset) {
    const QImage image = g.Viewport()->grab().toImage();
    return image.pixelColor(g.grid.CellRect(row, column).topLeft() + offset);
}

// A colour laid over another at the given opacity.
QColor Over(QColor top, int alpha, QColor below) {
    const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
    return QColor(mix(top.red(), below.red()), mix(top.green(), below.green()),
                  mix(top.blue(), below.blue()));
}

bool Near(const QColor& seen, const QColor& expected, int tolerance) {
    return std::abs(seen.red() - expected.red()) <= tolerance &&
           std::abs(seen.green() - expected.green()) <= tolerance &&
           std::abs(seen.blue() - expected.blue()) <= tolerance;
}

QByteArray Describe(const QColor& seen, const QColor& expected) {
    return (seen.name() + QStringLiteral(" expected ") + expected.name()).toUtf8();
}

const QColor kWhite(0xFF, 0xFF, 0xFF), kApricot(0xFF, 0xD8, 0xB1), kHoliday(0xFF, 0xE1, 0x19);
const QPoint kInside(4, 3); // clear of the centred text and of the two-point outlines

} // namespace

class TestGridPaint : public QObject {
    Q_OBJECT

private slots:
    void dayColoursAndLines() {
        LoadSmallTerm({});
        Grid g;
        const struct {
            int row, column;
            QPoint at;
            QColor colour;
        } samples[] = {
            {3, kChen, kInside, kWhite},    // Thursday
            {5, kBrown, kInside, kApricot}, // Saturday
            {6, kBrown, kInside, kApricot}, // Sunday
            {7, kAdams, kInside, kHoliday}, // a Monday holiday
            {12, kChen, kInside, kHoliday}, // a holiday on a Saturday
            {3, kChen, QPoint(20, RosterListBox::kRowHeight - 1), QColor(0xCC, 0xCC, 0xCC)}, // bottom line
            {5, kBrown, QPoint(RosterListBox::kDefaultColumnWidth - 1, 8),
             QColor(0xCC, 0xCC, 0xCC)}, // right line
        };
        for (const auto& s : samples) {
            const QColor seen = PixelAt(g, s.row, s.column, s.at);
            QVERIFY2(Near(seen, s.colour, 2), Describe(seen, s.colour).constData());
        }
        // The text is drawn in black within its cell.
        const QImage image = g.Viewport()->grab().toImage();
        QCOMPARE(CountNear(image, g.grid.CellRect(5, kAdams), QColor(0, 0, 0), 60) > 0, true);
        QCOMPARE(CountNear(image, g.grid.CellRect(4, kAdams), QColor(0, 0, 0), 60), 0);
    }

    void markersBlendOverTheDay() {
        // Adams holds a weekend call on his "OFF" Saturday: the validation marks that cell.
        LoadSmallTerm({{QStringLiteral("2024-02-10"), WeekendCall, Adams}});
        Grid g;
        g.grid.SetMode(RosterListBox::Modes::ValidationView);
        QVERIFY(!g.grid.ValidateRoster().isEmpty());
        const QColor red = Over(QColor(0xFF, 0, 0), 204, kApricot);
        const QColor seen = PixelAt(g, 5, kAdams, kInside);
        QVERIFY2(Near(seen, red, 2), Describe(seen, red).constData());
        // The fill stops short of the grid lines.
        const QColor line = PixelAt(g, 5, kAdams, QPoint(20, RosterListBox::kRowHeight - 1));
        QCOMPARE(line, QColor(0xCC, 0xCC, 0xCC));

        // A one-cell selection: the dark fill, and the blue outline over it on every edge.
        g.Select(3, kChen, 3, kChen);
        const QColor fill = Over(QColor(0x33, 0x33, 0x33), 34, kWhite);
        const QColor edge = Over(QColor(0, 0, 0xFF), 204, fill);
        QVERIFY2(Near(PixelAt(g, 3, kChen, kInside), fill, 2),
                 Describe(PixelAt(g, 3, kChen, kInside), fill).constData());
        for (const QPoint at :
             {QPoint(0, 8), QPoint(20, 0), QPoint(RosterListBox::kDefaultColumnWidth - 1, 8),
              QPoint(20, RosterListBox::kRowHeight - 1)}) {
            const QColor seen = PixelAt(g, 3, kChen, at);
            QVERIFY2(Near(seen, edge, 6), Describe(seen, edge).constData());
        }
    }

    void aLongTextIsElidedAtItsEnd() {
        // Brown takes leave with a long type on a day on which Adams and Chen hold nothing.
        LoadSmallTerm({});
        Grid g;
        const qint64 row = 3;
        const QString whole = QStringLiteral("Annual Leave");
        g.grid.AppendLeave(row, kBrown, whole);
        QCOMPARE(g.Text(row, kBrown), whole);
        QVERIFY(QFontMetrics(g.grid.font()).horizontalAdvance(whole) > g.grid.ColumnWidth());
        const QString shown = g.grid.ShownCellValueAt(row, kBrown);
        QVERIFY2(shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1)) && shown.size() > 2,
                 qPrintable(shown));
        QVERIFY(QFontMetrics(g.grid.font()).horizontalAdvance(shown) < g.grid.ColumnWidth());
        // A text that fits is drawn whole.
        QCOMPARE(g.Text(1, kBrown), QStringLiteral("Annual L"));
        QCOMPARE(g.grid.ShownCellValueAt(1, kBrown), QStringLiteral("Annual L"));

        // The text starts near the cell's left edge and is cut at neither edge: the outermost pixel columns
        // inside the cell hold no ink.
        const QImage image = g.Viewport()->grab().toImage();
        const QRect cell = g.grid.CellRect(row, kBrown);
        const QColor black(0, 0, 0);
        const auto inkIn = [&](int left, int width) {
            return CountNear(image, QRect(cell.left() + left, cell.top(), width, cell.height() - 1), black,
                             120);
        };
        QVERIFY(inkIn(0, 8) > 0);
        QCOMPARE(inkIn(0, 1), 0);
        QCOMPARE(inkIn(cell.width() - 2, 1), 0);

        // A wider column or a smaller font shows the whole text again.
        g.grid.SetColumnWidth(200);
        QCOMPARE(g.grid.ShownCellValueAt(row, kBrown), whole);
        g.grid.SetColumnWidth(RosterListBox::kDefaultColumnWidth);
        QCOMPARE(g.grid.ShownCellValueAt(row, kBrown), shown);
        QFont tiny = g.grid.font();
        tiny.setPixelSize(4);
        g.grid.setFont(tiny);
        QCOMPARE(g.grid.ShownCellValueAt(row, kBrown), whole);
    }
};

PLENMOOR_TEST(TestGridPaint)
#include "TestGridPaint.moc"
