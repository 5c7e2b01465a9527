// The boxes, buttons and canvases around the roster grid, filled from the small term: what each shows,
// what it paints, and what a second fill or a failing count leaves behind.
#include "PixelCount.h"
#include "TermFixtures.h"
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "ui/grid/RosterHeaderDatesListBox.h"
#include "ui/grid/RosterHeaderListBox.h"
#include "ui/grid/RosterHeaderStatisticsListBox.h"
#include "ui/grid/ShiftBevelButton.h"
#include "ui/grid/ShiftStatsCanvas.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace TermFixtures;

namespace {

const QColor kLine(0xCC, 0xCC, 0xCC);
const QColor kHoliday(0xFF, 0xE1, 0x19);
const QColor kWeekend(0xFF, 0xD8, 0xB1);
const QColor kGreen(0x3C, 0xB4, 0x4B);
const QColor kRed(0xE6, 0x19, 0x4B);

QImage Grab(RosterHeaderListBox& box) {
    return box.viewport()->grab().toImage();
}

// The cell's area less its grid lines.
QRect Inside(const RosterHeaderListBox& box, int row, int column) {
    int left = 0;
    for (int j = 0; j < column; ++j)
        left += box.ColumnWidthAt(j);
    return QRect(left, row * box.RowHeight(), box.ColumnWidthAt(column) - 1, box.RowHeight() - 1);
}

QStringList Column(const RosterHeaderListBox& box, int column) {
    QStringList texts;
    for (int row = 0; row < box.RowCount(); ++row)
        texts.append(box.CellValueAt(row, column));
    return texts;
}

Dictionary ShiftRecord(qint64 id, const QString& name, qint64 type) {
    Dictionary d;
    d.Set(QStringLiteral("Shift_ID"), id);
    d.Set(QStringLiteral("Name"), name);
    d.Set(QStringLiteral("Type"), type);
    return d;
}

} // namespace

class TestRosterFrame : public QObject {
    Q_OBJECT

private slots:
    void init() { LoadSmallTerm(); }

    void registrarHeaderShowsNamesMarksAndYears() {
        RosterHeaderListBox box;
        box.InitializeRegistrars();
        QCOMPARE(box.RowCount(), 3);
        QCOMPARE(box.ColumnCount(), 3);
        QCOMPARE(box.ColumnWidths(), QStringLiteral("50,50,50"));
        QCOMPARE(box.height(), 3 * box.RowHeight() + 2);
        QCOMPARE(Column(box, 0), (QStringList{"Adams", "Alice", "1"}));
        QCOMPARE(Column(box, 1), (QStringList{"Brown*", "Ben", "3"}));
        QCOMPARE(Column(box, 2), (QStringList{"Chen", "Cara", "PF"}));
        QCOMPARE(box.CellTooltipAt(0, 1), QStringLiteral("Part-time"));
        QCOMPARE(box.CellTooltipAt(0, 2), QString());

        // Notes of blanks count; a second fill with fewer participants leaves nothing of the first.
        VariantArray participants = Roster::CurrentTermRegistrars();
        participants.At(0).DictionaryValue().Set(QStringLiteral("Notes"), QStringLiteral("  "));
        participants.RemoveAt(2);
        box.InitializeRegistrars();
        QCOMPARE(box.ColumnCount(), 2);
        QCOMPARE(box.ColumnWidths(), QStringLiteral("50,50"));
        QCOMPARE(Column(box, 0), (QStringList{"Adams*", "Alice", "1"}));
        QCOMPARE(box.CellTooltipAt(0, 0), QStringLiteral("  "));
    }

    // A name wider than its column is cut at its end, inside the cell's padding, never on both sides; its
    // tooltip shows it whole, before the notes. A name that fits keeps the notes alone as its tooltip.
    void longNamesAreElidedWithTheWholeNameAsTooltip() {
        const QString surname = QStringLiteral("Featherstonehaugh-Worthington");
        VariantArray participants = Roster::CurrentTermRegistrars();
        participants.At(0).DictionaryValue().Set(QStringLiteral("LastName"), surname);
        participants.At(2).DictionaryValue().Set(QStringLiteral("LastName"), surname);
        QWidget window;
        auto* box = new RosterHeaderListBox(&window);
        box->InitializeRegistrars();
        box->setGeometry(0, 0, 200, box->height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const struct {
            int column;
            QString shown;
            QString tooltip;
        } cells[] = {
            {0, QString(), surname},
            {1, QStringLiteral("Brown*"), QStringLiteral("Part-time")},
            {2, QString(), surname},
        };
        const QImage image = Grab(*box);
        const QFontMetrics metrics(box->font());
        for (const auto& cell : cells) {
            const QString shown = box->ShownCellValueAt(0, cell.column);
            if (cell.shown.isEmpty()) {
                QVERIFY(shown.endsWith(QChar(0x2026)));
                QVERIFY(surname.startsWith(shown.chopped(1)) && shown.size() > 3);
                QVERIFY(metrics.horizontalAdvance(shown) <= box->ColumnWidthAt(cell.column) - 6);
            } else {
                QCOMPARE(shown, cell.shown);
            }
            // The text keeps clear of both edges of the cell.
            const QRect inside = Inside(*box, 0, cell.column);
            QVERIFY(CountNear(image, inside, Qt::black, 100) > 0);
            for (const QRect& edge : {QRect(inside.left(), 0, 2, inside.height()),
                                      QRect(inside.right() - 1, 0, 2, inside.height())})
                QCOMPARE(CountNear(image, edge, Qt::black, 160), 0);

            const QPoint at = Inside(*box, 0, cell.column).center();
            QToolTip::hideText();
            QVERIFY(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
            QHelpEvent help(QEvent::ToolTip, at, box->viewport()->mapToGlobal(at));
            QApplication::sendEvent(box->viewport(), &help);
            QVERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), cell.tooltip);
        }

        // With notes the whole name comes first; a wider column shows the name whole again.
        participants.At(0).DictionaryValue().Set(QStringLiteral("Notes"), QStringLiteral("Nights only"));
        box->InitializeRegistrars();
        QCOMPARE(box->ShownTooltipAt(0, 0), surname + QStringLiteral("*\nNights only"));
        box->SetColumnWidths(QStringLiteral("%1,50,50").arg(metrics.horizontalAdvance(surname + "*") + 6));
        QCOMPARE(box->ShownCellValueAt(0, 0), surname + QStringLiteral("*"));
        QCOMPARE(box->ShownTooltipAt(0, 0), QStringLiteral("Nights only"));
        QCOMPARE(box->ShownTooltipAt(1, 0), QString());

        // Narrow again, the name is elided again; a font small enough shows it whole.
        box->SetColumnWidths(QStringLiteral("50,50,50"));
        QVERIFY(box->ShownCellValueAt(0, 0).endsWith(QChar(0x2026)));
        QFont tiny = box->font();
        tiny.setPixelSize(2);
        box->setFont(tiny);
        QCOMPARE(box->ShownCellValueAt(0, 0), surname + QStringLiteral("*"));
        QCOMPARE(box->ShownCellValueAt(0, 2), surname);
    }

    void shiftRowsCarryTheirShiftsAndStoredNames() {
        // The document's name changed after the term was set up: the column keeps the stored one.
        Module_Database::DB().ExecuteSQL(
            QStringLiteral("UPDATE Shifts SET Name = 'Renamed' WHERE Shift_ID = 1"));
        Roster::DropShiftDictAll();
        RosterHeaderStatisticsListBox header;
        RosterHeaderStatisticsListBox fields;
        header.InitializeHeader();
        fields.InitializeHeaderFields(Roster::CurrentTermShifts());
        QCOMPARE(header.RowCount(), 6);
        QCOMPARE(header.ColumnCount(), 3);
        QCOMPARE(Column(fields, 0), (QStringList{"Day Ward", "Evening", "Weekend Call", "Night Block",
                                                 "Holiday Cover", "Theatre"}));
        const qint64 order[] = {Small::DayWard,    Small::Evening,      Small::WeekendCall,
                                Small::NightBlock, Small::HolidayCover, Small::Theatre};
        for (int row = 0; row < 6; ++row) {
            QCOMPARE(header.RowShift(row)->Shift_ID(), order[row]);
            QCOMPARE(fields.RowShift(row)->Shift_ID(), order[row]);
        }
        QCOMPARE(fields.height(), 6 * fields.RowHeight() + 2);

        // A term without shifts: no rows, two pixels high.
        Roster::CurrentTermShifts().Clear();
        header.InitializeHeader();
        fields.InitializeHeaderFields(Roster::CurrentTermShifts());
        QCOMPARE(header.RowCount(), 0);
        QCOMPARE(fields.RowCount(), 0);
        QCOMPARE(header.height(), 2);
    }

    void cellsGetLinesAndTextOverTheOwnersBackground() {
        RosterHeaderListBox box;
        box.InitializeRegistrars();
        box.resize(200, 100);
        QList<int> rowsRaised;
        box.CellBackgroundPaint = [&](QPainter& g, const QSize& cell, int row, int) {
            rowsRaised.append(row);
            g.fillRect(QRect(QPoint(0, 0), cell), Qt::blue);
            return true;
        };
        QImage image = Grab(box);
        // Lines on the bottom and right edge of a cell, over the owner's fill.
        QCOMPARE(image.pixelColor(49, 5), kLine);
        QCOMPARE(image.pixelColor(10, box.RowHeight() - 1), kLine);
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::blue));
        // The rows below the last one are raised too, and get no lines.
        QVERIFY(rowsRaised.contains(3));
        QCOMPARE(image.pixelColor(49, 3 * box.RowHeight() + 5), QColor(Qt::blue));
        // Black text unless the owner draws it.
        QVERIFY(CountNear(image, Inside(box, 0, 0), Qt::black, 60) > 0);
        box.CellTextPaint = [](QPainter&, const QSize&, int, int, int, int) { return true; };
        image = Grab(box);
        QCOMPARE(CountNear(image, Inside(box, 0, 0), Qt::black, 60), 0);
    }

    void datesColumnColoursDaysAndMarksTheActiveShift() {
        RosterHeaderDatesListBox dates;
        dates.SetColumnCount(2);
        dates.SetColumnWidths(QStringLiteral("20,*"));
        dates.Open();
        dates.resize(100, 14 * dates.RowHeight() + 4);
        dates.InitializeDates();
        QCOMPARE(dates.ColumnCount(), 1);
        QCOMPARE(dates.RowCount(), 14);
        const auto keys = Roster::CurrentTermDailyRoster()->Keys();
        for (int row = 0; row < 14; ++row) {
            QCOMPARE(Module_Global::SQLDate(dates.RowDate(row)),
                     keys[static_cast<std::size_t>(row)].StringValue());
            QCOMPARE(dates.CellValueAt(row, 0), Module_Global::MediumDate(Small::Day(row)));
        }
        // Monday holiday, plain weekday, Saturday, holiday on a Saturday.
        QImage image = Grab(dates);
        const struct {
            int row;
            QColor colour;
            QString tooltip;
        } days[] = {{7, kHoliday, QStringLiteral("Founders Day")},
                    {8, QColor(Qt::white), QString()},
                    {5, kWeekend, QString()},
                    {12, kHoliday, QStringLiteral("Harvest Saturday")}};
        for (const auto& day : days) {
            QCOMPARE(image.pixelColor(Inside(dates, day.row, 0).bottomRight() - QPoint(1, 1)), day.colour);
            QCOMPARE(dates.CellTooltipAt(day.row, 0), day.tooltip);
        }
        QCOMPARE(CountNear(image, kGreen, 30) + CountNear(image, kRed, 30), 0);

        // A night shift runs every day: a check mark on the one day it is held, crosses on the others.
        dates.SetActiveShift(Roster::Shift(Small::NightBlock));
        image = Grab(dates);
        const QRect markArea(0, 0, 14, dates.RowHeight() - 1);
        for (int row = 0; row < 14; ++row) {
            const QRect area = markArea.translated(0, row * dates.RowHeight());
            const bool held = row == 1;
            QVERIFY2(CountNear(image, area, held ? kGreen : kRed, 30) > 3, qPrintable(QString::number(row)));
            QCOMPARE(CountNear(image, area, held ? kRed : kGreen, 30), 0);
        }
        // A holiday shift marks only the holidays; a non-OT shift only the weekdays that are no holidays.
        const struct {
            qint64 shift;
            int marked;
        } shifts[] = {{Small::HolidayCover, 2}, {Small::Theatre, 9}};
        for (const auto& s : shifts) {
            dates.SetActiveShift(Roster::Shift(s.shift));
            image = Grab(dates);
            int marked = 0;
            for (int row = 0; row < 14; ++row) {
                const QRect area = markArea.translated(0, row * dates.RowHeight());
                marked += CountNear(image, area, kGreen, 30) + CountNear(image, area, kRed, 30) > 3 ? 1 : 0;
            }
            QCOMPARE(marked, s.marked);
        }
    }

    void statisticsCountAndColourTheActiveRow() {
        RosterHeaderStatisticsListBox header;
        header.resize(3 * 50 + 4, 6 * header.RowHeight() + 4);
        header.InitializeHeader();
        QSignalSpy updated(&header, &RosterHeaderStatisticsListBox::StatisticsUpdated);
        header.UpdateHeaderStatistics();
        QCOMPARE(updated.count(), 1);
        // Day Ward: Adams and Brown once each; Theatre: Adams and Chen; nothing shows as "".
        QCOMPARE(Column(header, 0), (QStringList{"1", "1", "", "", "", "1"}));
        QCOMPARE(Column(header, 1), (QStringList{"1", "", "", "", "1", ""}));
        QCOMPARE(Column(header, 2), (QStringList{"", "", "1", "1", "", "1"}));

        // Before an active shift every row is white; Adams (level 1) is greyed in the night row only.
        // AAAAAA at transparency AA over white.
        const QColor grey = QColor(227, 227, 227);
        QImage image = Grab(header);
        QCOMPARE(image.pixelColor(Inside(header, 0, 1).topLeft() + QPoint(1, 1)), QColor(Qt::white));
        QVERIFY(qAbs(image.pixelColor(Inside(header, 3, 0).topLeft() + QPoint(1, 1)).red() - grey.red()) < 4);
        QCOMPARE(image.pixelColor(Inside(header, 3, 1).topLeft() + QPoint(1, 1)), QColor(Qt::white));

        // A new object of the night shift colours that row, only that row, greyed cell included.
        header.SetActiveShift(Roster::Shift(Small::NightBlock));
        QCOMPARE(header.ActiveShiftId(), Small::NightBlock);
        image = Grab(header);
        const QColor night = image.pixelColor(Inside(header, 3, 1).topLeft() + QPoint(1, 1));
        QVERIFY(night != QColor(Qt::white));
        QVERIFY(image.pixelColor(Inside(header, 3, 0).topLeft() + QPoint(1, 1)) != night);
        QVERIFY(image.pixelColor(Inside(header, 3, 0).topLeft() + QPoint(1, 1)) != QColor(Qt::white));
        for (int row : {0, 1, 2, 4, 5})
            QCOMPARE(image.pixelColor(Inside(header, row, 1).topLeft() + QPoint(1, 1)), QColor(Qt::white));

        // A recount follows a change of the registrar-days.
        Roster::Reg(QStringLiteral("index"), 2)
            ->Allocation(Small::Day(2))
            ->AddShift(Roster::Shift(Small::NightBlock),
                       Roster::DailyAllocation::AllocationTypes::ByShiftType);
        header.UpdateHeaderStatistics();
        QCOMPARE(header.CellValueAt(3, 2), QStringLiteral("2"));
    }

    void shiftButtonTakesItsShiftAndDot() {
        Roster::ShiftBevelButton button;
        QCOMPARE(button.text(), QStringLiteral("Weekday Duty"));
        button.Initialize(ShiftRecord(3, QStringLiteral("Night Block"), 510));
        button.Initialize(ShiftRecord(9, QStringLiteral("Odd"), 0));
        QCOMPARE(button.Shift_ID, 9);
        QCOMPARE(button.ShiftName, QStringLiteral("Odd"));
        QCOMPARE(button.text(), QStringLiteral("Odd"));
        QCOMPARE(button.ShiftColor, QColor(0, 0, 0));
        const QImage dot = Roster::ShiftBevelButton::DotPicture(QColor(0xF0, 0x32, 0xE6));
        QCOMPARE(dot.size(), QSize(32, 32));
        QCOMPARE(dot.pixelColor(12, 16), QColor(0xF0, 0x32, 0xE6));
        QCOMPARE(dot.pixelColor(24, 16).alpha(), 0);
        QCOMPARE(dot.pixelColor(12, 4).alpha(), 0);
        // A missing key keeps the caption.
        Dictionary partial;
        partial.Set(QStringLiteral("Shift_ID"), 4);
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, button.Initialize(partial));
        QCOMPARE(button.text(), QStringLiteral("Odd"));
    }

    void statsCanvasCountsRunningDays() {
        Roster::ShiftStatsCanvas fresh;
        QCOMPARE(fresh.Text(), QStringLiteral("0/0"));
        QCOMPARE(fresh.TextColour(), kGreen);
        fresh.UpdateStats();
        QCOMPARE(fresh.Text(), QStringLiteral("0/0"));

        const struct {
            qint64 shift;
            QString text;
        } cases[] = {{Small::NightBlock, "1/14"}, {Small::HolidayCover, "1/2"}, {Small::DayWard, "2/9"}};
        for (const auto& c : cases) {
            Roster::ShiftStatsCanvas canvas;
            canvas.Initialize(c.shift);
            QCOMPARE(canvas.Text(), c.text);
            QCOMPARE(canvas.TextColour(), QColor(0xAA, 0xAA, 0xAA));
        }

        // Filling the last open holiday turns it green; a holder who is no participant (a damaged document)
        // still holds the slot.
        Roster::ShiftStatsCanvas holiday;
        holiday.Initialize(Small::HolidayCover);
        const auto roster = Roster::CurrentTermDailyRoster();
        roster->SetShiftAssignment(Small::Day(12), Roster::Shift(Small::HolidayCover),
                                   Roster::Reg(QStringLiteral("index"), 1).get());
        holiday.UpdateStats();
        QCOMPARE(holiday.Text(), QStringLiteral("2/2"));
        QCOMPARE(holiday.TextColour(), kGreen);
        roster->Slot(Small::Day(7), Roster::Shift(Small::HolidayCover))
            .Set(QStringLiteral("AllocatedReg"), Small::Dunn);
        holiday.UpdateStats();
        QCOMPARE(holiday.Text(), QStringLiteral("2/2"));
        roster->Slot(Small::Day(12), Roster::Shift(Small::HolidayCover))
            .Remove(QStringLiteral("AllocatedReg"));
        holiday.UpdateStats();
        QCOMPARE(holiday.Text(), QStringLiteral("1/2"));
    }
};

PLENMOOR_TEST(TestRosterFrame)
#include "TestRosterFrame.moc"
