// The roster table's layout and row colours as tables, and what one grid row and the date stamp draw,
// checked on an image at 72 dpi so that one pixel is one point.
#include "HookGuard.h"
#include "PixelCount.h"
#include "TestRegistry.h"

#include "core/base/Global.h"
#include "core/export/PDFCreation.h"
#include "core/export/PDFGraphics.h"
#include "core/export/PDFGridRow.h"
#include "core/export/PDFRosterTable.h"

#include <QPainter>
#include <QTest>
#include <QTimeZone>

using namespace Module_PDFCreation;

namespace {

// 2835 dots per metre is 72 dpi, so PDFGraphics drawing in points on this image puts one point on
// one pixel.
QImage Page(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(2835); // 72 dpi
    image.setDotsPerMeterY(2835);
    image.fill(Qt::white);
    return image;
}

// Columns (or rows) where a run of the colour starts, scanning the line.
QList<int> RunStarts(const QImage& image, const QColor& colour, int fixed, bool alongX) {
    QList<int> starts;
    bool inside = false;
    const int length = alongX ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        const QPoint p = alongX ? QPoint(i, fixed) : QPoint(fixed, i);
        // CountNear over a one-pixel rectangle is 1 exactly when that pixel is near the colour.
        const bool hit = CountNear(image, QRect(p, QSize(1, 1)), colour, 60) == 1;
        if (hit && !inside)
            starts << i;
        inside = hit;
    }
    return starts;
}

// The smallest rectangle holding every dark pixel; null when there is none.
QRect DarkArea(const QImage& image) {
    // A null QRect united with a one-pixel rectangle becomes that pixel, so the result stays null
    // only when no pixel's grey value is under 128.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// 10 pt is the size the text placement checks measure against.
GridCellSettings TextCell(const QString& text, double width, const QString& alignment) {
    GridCellSettings cell;
    cell.CellValue = text;
    cell.FontSize = 10;
    cell.Width = width;
    cell.TextAlignment = alignment;
    return cell;
}

} // namespace

class TestPDFLayout : public QObject {
    Q_OBJECT
private slots:
    // Each data row gives LayoutTermRoster's inputs and the layout expected. The expected values
    // imply a label column of the widest label plus 5, at least 40, and 50 points of side margins
    // in all.
    void layout_data() {
        QTest::addColumn<double>("titleHeight");
        QTest::addColumn<double>("widestLabel");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lastRowCells");
        QTest::addColumn<double>("tableTop");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<double>("labelWidth");
        QTest::addColumn<double>("cellWidth");
        // Page 842 x 1191; the rows may use 1191 - 40 - tableTop.
        QTest::newRow("few rows keep the tallest row, narrow labels 40")
            << 14.0 << 20.0 << 30 << 3 << 68.0 << 12.0 << 40.0 << 75.2;
        // 200 rows share 1151 - 68 = 1083 points, which gives 5.415 each. A 50-wide label gives a
        // 55 column, and the remaining 842 - 50 - 55 = 737 points are split among 60 cells.
        QTest::newRow("many rows share the height down to the margin")
            << 14.0 << 50.0 << 200 << 60 << 68.0 << 5.415 << 55.0 << 737.0 / 60;
        // Ten cells of 75.2 after a 40-wide label come to 792, which is 842 less the margins. The
        // three-cell rows show that 75.2 is also the widest a cell gets.
        QTest::newRow("exactly ten cells end at the right margin")
            << 10.0 << 35.0 << 90 << 10 << 60.0 << 12.0 << 40.0 << 75.2;
        // At 36 the label column becomes 41, and 12 cells share the remaining 751.
        QTest::newRow("label just over 35 widens its column")
            << 10.0 << 36.0 << 90 << 12 << 60.0 << 12.0 << 41.0 << 751.0 / 12;
        // Zero rows and zero cells still give a row height of 12 and a cell width of 75.2.
        QTest::newRow("no rows: no division by zero")
            << 14.0 << 0.0 << 0 << 0 << 68.0 << 12.0 << 40.0 << 75.2;
    }
    void layout() {
        QFETCH(double, titleHeight);
        QFETCH(double, widestLabel);
        QFETCH(int, rows);
        QFETCH(int, lastRowCells);
        const TermRosterLayout layout =
            LayoutTermRoster(842, 1191, titleHeight, widestLabel, rows, lastRowCells);
        // QTEST compares against the data column with the same name.
        QTEST(layout.tableTop, "tableTop");
        QTEST(layout.rowHeight, "rowHeight");
        QTEST(layout.labelWidth, "labelWidth");
        QTEST(layout.cellWidth, "cellWidth");
        // Once the rows shrink below 12 they fill the space exactly, for example 68 + 200 x 5.415
        // = 1151.
        if (rows > 0 && layout.rowHeight < 12) // the table's bottom edge sits on the bottom margin
            QCOMPARE(layout.tableTop + rows * layout.rowHeight, 1151.0);
    }

    // In the data, section 0 holds the registrar rows, 1 the statistics rows and 2 the day rows.
    void rowStyles_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("background"); // invalid: none, the cell stays white
        QTest::newRow("registrar rows bold on pale green")
            << 0 << "Surname" << true << QColor(0xDD, 0xF3, 0xDF);
        QTest::newRow("registrar row labelled with a holiday")
            << 0 << "12 Feb 2024" << true << QColor(0xDD, 0xF3, 0xDF);
        QTest::newRow("statistics rows light grey") << 1 << "Day Ward" << false << QColor(0xED, 0xED, 0xED);
        // 13 Feb 2024 is a Tuesday, 10 Feb a Saturday, 11 Feb a Sunday, and 12 Feb a Monday.
        QTest::newRow("weekday") << 2 << "13 Feb 2024" << false << QColor();
        QTest::newRow("Saturday") << 2 << "10 Feb 2024" << false << QColor(0xFF, 0xD8, 0xB1);
        QTest::newRow("Sunday") << 2 << "11 Feb 2024" << false << QColor(0xFF, 0xD8, 0xB1);
        QTest::newRow("holiday on a Monday") << 2 << "12 Feb 2024" << false << QColor(0xFF, 0xE1, 0x19);
        // 17 Feb is a Saturday listed among the holidays, and it gets the holiday colour.
        QTest::newRow("holiday beats the weekend") << 2 << "17 Feb 2024" << false << QColor(0xFF, 0xE1, 0x19);
        QTest::newRow("empty label") << 2 << "" << false << QColor();
        // A label that does not parse as a date gets no colour, the same as an empty one.
        QTest::newRow("label that is no date") << 2 << "Feb the 10th" << false << QColor();
    }
    void rowStyles() {
        QFETCH(int, section);
        QFETCH(QString, label);
        Dictionary holidays;
        holidays.Set("2024-02-12", "Founders Day");
        holidays.Set("2024-02-17", "Harvest Saturday");
        const RosterRowStyle style = RosterRowStyleFor(section, label, holidays);
        QTEST(style.bold, "bold");
        // No background reads back as an invalid QColor, which matches the data column's "none".
        QTEST(style.background.value_or(QColor()), "background");
    }

    void dayLabelsReadBackWhatTheDatesColumnWrites() {
        // The current default locale is kept so it can be set back after the loop.
        const QLocale previous;
        for (const QLocale& locale :
             {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
              QLocale(QLocale::English, QLocale::Australia)}) {
            // Each label is written and then read under the same default locale, so the day style
            // must parse whatever MediumDate writes there.
            QLocale::setDefault(locale);
            const QString label = Module_Global::MediumDate(QDate(2024, 2, 10));
            QCOMPARE(RosterRowStyleFor(2, label, Dictionary()).background, QColor(0xFF, 0xD8, 0xB1));
        }
        QLocale::setDefault(previous);
    }

    void registrarRowDropsNoteMarks() {
        // Stars are removed anywhere in a name, not only at its end, and the label is kept as
        // given.
        const RosterTableRow row = RegistrarRow("Surname", {"Brown*", "Ch*en", "Adams"});
        QCOMPARE(row.label, QString("Surname"));
        QCOMPARE(row.cells, (QStringList{"Brown", "Chen", "Adams"}));
    }

    void moneyFigures_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("figures");
        QTest::newRow("grouped") << 1234567.0 << "1,234,567";
        // The sign is dropped, and only the amount's figures remain.
        QTest::newRow("negative without its sign") << -1234.0 << "1,234";
        // The value is rounded to whole units before grouping: 999.6 becomes 1,000.
        QTest::newRow("fraction rounded") << 999.6 << "1,000";
        QTest::newRow("zero empty") << 0.0 << "";
        // 0.4 rounds to 0 and, like zero itself, gives an empty string.
        QTest::newRow("rounds to zero") << 0.4 << "";
    }
    void moneyFigures() {
        QFETCH(double, value);
        QTEST(MoneyFigures(value), "figures");
    }

    void gridRowBordersAndPen() {
        const QColor red(255, 0, 0);
        // A border setting and the number of red lines expected: verticalLines are counted along y
        // = 16 and horizontalLines down x = 60.
        struct Case {
            bool drawBorder;
            bool bottom;
            int verticalLines;
            int horizontalLines;
        };
        // With borders, cells of 30, 40 and 50 starting at x = 10 give vertical lines at 10, 40,
        // 80 and 130, four in all. The bottom flag adds a second horizontal line. Without
        // DrawBorder nothing shows, even with the bottom flag set.
        for (const Case& c : {Case{true, false, 4, 1}, Case{true, true, 4, 2}, Case{false, true, 0, 0}}) {
            QImage image = Page(160, 40);
            QPainter painter(&image);
            PDFGraphics g(painter);
            g.SetFontName("Helvetica");
            GridRowSettings row;
            row.DrawBorder = c.drawBorder;
            row.DrawBottomBorder = c.bottom;
            row.RowHeight = 12;
            row.BorderColor = red;
            std::vector<GridCellSettings> cells{TextCell("", 30, "left"), TextCell("", 40, "left"),
                                                TextCell("", 50, "left")};
            // After the row the graphics keep the base font name Helvetica but take the last
            // cell's size of 9, as the checks below show.
            cells[2].FontName = "Courier";
            cells[2].FontSize = 9;
            double x = 10;
            double y = 10;
            AddGridRow(g, x, y, row, cells);
            painter.end();
            // x stays at the row start, and y moves down by the row height: 10 + 12 = 22.
            QCOMPARE(x, 10.0);
            QCOMPARE(y, 22.0);
            QCOMPARE(g.FontName(), QString("Helvetica"));
            QCOMPARE(g.FontSize(), 9.0);
            // y = 16 lies in the middle of the row, which spans 10 to 22.
            QCOMPARE(RunStarts(image, red, 16, true).size(), c.verticalLines);
            if (c.verticalLines > 0)
                QVERIFY(qAbs(RunStarts(image, red, 16, true).last() - 130) <=
                        1); // the last cell's right line
            // x = 60 lies inside the middle cell, clear of every vertical line.
            QCOMPARE(RunStarts(image, red, 60, false).size(), c.horizontalLines);
        }
        // An empty row only moves the pen down.
        QImage image = Page(50, 50);
        QPainter painter(&image);
        PDFGraphics g(painter);
        double x = 5;
        double y = 5;
        GridRowSettings row;
        row.DrawBorder = true;
        row.RowHeight = 12;
        AddGridRow(g, x, y, row, {});
        painter.end();
        // 5 + 12 = 17, even though no cell was drawn.
        QCOMPARE(y, 17.0);
        // All 2500 pixels are still white, so DrawBorder alone drew nothing.
        QCOMPARE(CountNear(image, Qt::white, 0), 50 * 50);
    }

    void gridRowTextPlacement_data() {
        QTest::addColumn<QString>("alignment");
        QTest::addColumn<int>("left");  // expected left edge of the ink, ±2
        QTest::addColumn<int>("right"); // expected right edge of the ink, ±2
        // The cell runs from 20 to 120; "HH" is about 14 wide at 10 pt.
        QTest::newRow("left") << "left" << 22 << 36;
        // Alignment words match in any case. "RIGHT" ends 2 points inside the cell's right edge at
        // 120, just as "left" starts 2 points in from 20.
        QTest::newRow("right in capitals") << "RIGHT" << 104 << 118;
        // Centred means around the cell's middle at 70, with about 7 on each side.
        QTest::newRow("center in mixed case") << "Center" << 63 << 77;
        // An unknown alignment word draws no ink at all.
        QTest::newRow("other word draws no text") << "middle" << -1 << -1;
    }
    void gridRowTextPlacement() {
        QFETCH(QString, alignment);
        QFETCH(int, left);
        QFETCH(int, right);
        QImage image = Page(140, 40);
        QPainter painter(&image);
        PDFGraphics g(painter);
        double x = 20;
        double y = 10;
        GridRowSettings row;
        row.RowHeight = 20;
        AddGridRow(g, x, y, row, {TextCell("HH", 100, alignment)});
        painter.end();
        // The row spans y from 10 to 30, so a vertically centred line of text has its middle near
        // 20.
        const QRect ink = DarkArea(image);
        if (left < 0) {
            QVERIFY(ink.isNull());
            return;
        }
        QVERIFY2(qAbs(ink.left() - left) <= 2, qPrintable(QString::number(ink.left())));
        QVERIFY2(qAbs(ink.right() - right) <= 2, qPrintable(QString::number(ink.right())));
        // One line of text centred vertically in the row.
        QVERIFY(qAbs((ink.top() + ink.bottom()) / 2.0 - 20) <= 2);
    }

    void gridRowClipsTextToItsCell() {
        QImage image = Page(120, 40);
        QPainter painter(&image);
        PDFGraphics g(painter);
        double x = 40;
        double y = 10;
        GridRowSettings row;
        row.RowHeight = 4; // lower than the text
        // Twelve W's at 10 pt are far wider than the 20-point cell, and the row is only 4 high.
        AddGridRow(g, x, y, row, {TextCell("WWWWWWWWWWWW", 20, "center")});
        painter.end();
        const QRect ink = DarkArea(image);
        QVERIFY(!ink.isNull());
        // All the ink lies within the 20 x 4 cell, so the text is cut both across and down.
        QVERIFY(QRect(40, 10, 20, 4).contains(ink));
    }

    // Texts cut at their cells' edges however their clips are shared: no ink of one cell's text shows in
    // another cell or outside the row. Red, green and blue texts in turn, so that a cell's foreign ink
    // shows as a drop in the cell's own channel. Wide texts are sums of money, whose figures are never
    // drawn smaller.
    void gridRowTextsStayInTheirCells_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("rowHeight");
        // "88888888" parses as a number, so the loop below turns these cells into money cells.
        const QString wide = "88888888";
        // Six cells of 30 starting at x = 20 make a row from 20 to 200, which the checks below
        // rely on.
        QTest::newRow("every text wider than its cell") << QStringList(6, wide) << 14;
        QTest::newRow("wide texts with empty cells between")
            << QStringList{wide, "", wide, "", wide, ""} << 14;
        QTest::newRow("wide texts beside fitting ones") << QStringList{"I", wide, "I", "I", wide, "I"} << 14;
        QTest::newRow("far-reaching texts two cells apart")
            << QStringList{wide + wide, "", "", wide + wide, "", ""} << 14;
        // "IHI" does not parse as a number, so these cells stay text cells in a row of 5, lower
        // than the 10 pt font.
        QTest::newRow("fitting texts in a row lower than the font") << QStringList(6, "IHI") << 5;
    }
    void gridRowTextsStayInTheirCells() {
        QFETCH(QStringList, texts);
        QFETCH(int, rowHeight);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        QImage image = Page(220, 40);
        QPainter painter(&image);
        PDFGraphics g(painter);
        std::vector<GridCellSettings> cells;
        for (int i = 0; i < texts.size(); ++i) {
            cells.push_back(TextCell(texts[i], 30, "center"));
            // Cell i is drawn in red, green or blue by i mod 3, so under its own ink the cell's
            // own channel stays at 255.
            cells.back().TextColor = colours[i % 3];
            bool money = false;
            // "I", "IHI" and the empty string do not parse, so those cells stay text cells.
            const double sum = texts[i].toDouble(&money);
            if (money) {
                cells.back().CurrencyType = true;
                cells.back().CellValue = sum;
            }
        }
        double x = 20;
        double y = 10;
        GridRowSettings row;
        row.RowHeight = rowHeight;
        AddGridRow(g, x, y, row, cells);
        painter.end();

        const QRect rowArea(20, 10, 180, rowHeight);
        for (int py = 0; py < image.height(); ++py) {
            for (int px = 0; px < image.width(); ++px) {
                const QColor c = image.pixelColor(px, py);
                if (!rowArea.contains(px, py)) {
                    QVERIFY2(c == Qt::white,
                             qPrintable(QString("ink outside the row at %1,%2").arg(px).arg(py)));
                    continue;
                }
                // The cell is taken from x: 20 to 49 is cell 0, 50 to 79 is cell 1, and so on.
                const int cell = (px - 20) / 30;
                const int own[] = {c.red(), c.green(), c.blue()};
                // Red ink on white keeps red at 255 even where it blends at the edges, while green
                // or blue ink lowers red. A value of 255 therefore means no other cell's ink
                // reached this pixel.
                QVERIFY2(own[cell % 3] == 255,
                         qPrintable(QString("foreign ink in cell %1 at %2,%3").arg(cell).arg(px).arg(py)));
                if (texts[cell].isEmpty())
                    QVERIFY2(c == Qt::white, qPrintable(QString("ink in empty cell %1").arg(cell)));
            }
        }
        for (int cell = 0; cell < texts.size(); ++cell) {
            // The cell's own ink: its colour's channel stays, the others drop.
            int ink = 0;
            for (int py = 10; py < 10 + rowHeight; ++py) {
                for (int px = 20 + 30 * cell; px < 50 + 30 * cell; ++px) {
                    const QColor c = image.pixelColor(px, py);
                    // A pixel counts as ink when any channel falls under 128, which the cell's
                    // pure-coloured text causes in the other two channels.
                    ink += std::min({c.red(), c.green(), c.blue()}) < 128 ? 1 : 0;
                }
            }
            // Every text leaves some ink inside its own cell, and every empty cell leaves none.
            QVERIFY2((ink > 0) == !texts[cell].isEmpty(), qPrintable(QString("cell %1").arg(cell)));
        }
    }

    void moneyCellSignAtTheLeft() {
        QImage image = Page(140, 40);
        QPainter painter(&image);
        PDFGraphics g(painter);
        double x = 10;
        double y = 10;
        GridRowSettings row;
        row.RowHeight = 20;
        GridCellSettings cell = TextCell("", 120, "right");
        cell.CurrencyType = true;
        // With the value 0, MoneyFigures gives no figures, so only the sign remains to be drawn.
        cell.CellValue = 0.0;
        AddGridRow(g, x, y, row, {cell});
        painter.end();
        // Zero: no figures, only the sign, ending 15 right of the cell's edge.
        const QRect ink = DarkArea(image);
        QVERIFY(!ink.isNull());
        // The cell starts at 10, so the sign must lie between 10 and 25.
        QVERIFY2(ink.right() <= 25 && ink.left() >= 10, qPrintable(QString::number(ink.right())));
    }

    void dateStampCentredAndSettingsPutBack() {
        ClockGuard clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0), QTimeZone::systemTimeZone()));
        QImage image = Page(400, 200);
        QPainter painter(&image);
        PDFGraphics g(painter);
        // The stamp is entered at 9.7 pt, bold and italic. Afterwards bold and italic come back as
        // set, but the size comes back as 9.
        g.SetFontSize(9.7);
        g.SetBold(true);
        g.SetItalic(true);
        CreationDateStamp(g, 40);
        QCOMPARE(g.FontSize(), 9.0);
        QVERIFY(g.Bold());
        QVERIFY(g.Italic());
        // The stamp's text is measured at 8 pt, upright and not bold, and the ink width is
        // compared with that measurement.
        g.SetFontSize(8);
        g.SetBold(false);
        g.SetItalic(false);
        const double width = g.TextWidth("Printed on 12 Dec 2026");
        // On this 200-high page with 40 passed, the expected baseline is the text height plus 5
        // below y = 160.
        const double baseline = 200 - 40 + g.TextHeight() + 5;
        painter.end();
        const QRect ink = DarkArea(image);
        // The stamp is centred on the page's middle at x = 200.
        QVERIFY(qAbs((ink.left() + ink.right()) / 2.0 - 200) <= 2);
        QVERIFY(qAbs(ink.width() - width) <= 3);
        QVERIFY(qAbs(ink.bottom() + 1 - baseline) <= 2); // no descenders in the text
    }
};

PLENMOOR_TEST(TestPDFLayout)
#include "TestPDFLayout.moc"
