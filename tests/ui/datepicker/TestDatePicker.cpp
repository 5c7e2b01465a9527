// The month window: the grid of a month, the highlight, navigation and its limits, and how it ends.
#include "TestRegistry.h"

#include "core/base/Clock.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/DatePickerNavButton.h"
#include "ui/datepicker/win_DatePicker.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// A picker opened by hand on a chooser button, with the range the test asks for; closed at the end so that
// no popup is left to catch later tests' mouse events.
struct Picker {
    // The chooser the window is built on; the endings test watches its ReceivedDate and
    // ReceivedClear signals.
    CalendarChooserButton chooser;
    // Created with new in the constructor; the destructor calls Close on it and does not delete
    // it.
    win_DatePicker* window;

    // The start and end years are set before GetDate, so the date is placed into a year list that
    // already holds the test's range; a date outside it is shown at the range's edge.
    Picker(qint64 startYear, qint64 endYear, const QDate& date) : window(new win_DatePicker(&chooser)) {
        window->SetStartYear(startYear);
        window->SetEndYear(endYear);
        window->GetDate(date);
    }
    ~Picker() { window->Close(); }

    // Index of the first day cell not hidden, or -1 if none is. Cells run Monday first, so a
    // month's 1st sits at its weekday offset: October 2023 starts on a Sunday, giving 6.
    int FirstVisibleCell() const {
        for (int i = 0; i < 37; ++i)
            if (!window->CalendarDateButton(i)->isHidden())
                return i;
        return -1;
    }
    // Scans back from cell 36: a 31-day month starting on a Sunday ends at 6 + 31 - 1 = 36, the
    // highest index any month reaches.
    int LastVisibleCell() const {
        for (int i = 36; i >= 0; --i)
            if (!window->CalendarDateButton(i)->isHidden())
                return i;
        return -1;
    }
    // Collects every highlighted cell, so a test can tell one highlight from several or none.
    QList<int> HighlightedCells() const {
        QList<int> cells;
        for (int i = 0; i < 37; ++i)
            if (window->CalendarDateButton(i)->IsHighlighted)
                cells << i;
        return cells;
    }
    // The month on show, as the popups tell it.
    QDate Shown() const {
        // The year is the selected row's value and the month is the month popup's index plus one;
        // the day is always 1, so tests compare against the first of a month.
        return QDate(window->YearPopup()->SelectedRowValue().toInt(),
                     window->MonthPopup()->SelectedRowIndex() + 1, 1);
    }
    void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

} // namespace

class TestDatePicker : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and clears the clock pinned by the today test, so no later
    // test sees that fixed time.
    void cleanup() { Clock::SetNow(QDateTime()); }

    // first is the weekday offset of the 1st, with Monday as 0; last is first plus the month's
    // length minus 1. February 2024 starts on a Thursday: 3 + 29 - 1 = 31. February 1900 has 28
    // days, as 1900 is not a leap year: 3 + 28 - 1 = 30.
    void monthGrid_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("starts on a Monday") << QDate(2024, 1, 1) << 0 << 30;
        QTest::newRow("31 days from a Sunday uses every cell") << QDate(2023, 10, 1) << 6 << 36;
        QTest::newRow("30 days from a Sunday") << QDate(2024, 9, 1) << 6 << 35;
        QTest::newRow("28-day February from a Monday") << QDate(2021, 2, 1) << 0 << 27;
        QTest::newRow("leap year") << QDate(2024, 2, 1) << 3 << 31;
        QTest::newRow("century divisible by 400") << QDate(2000, 2, 1) << 1 << 29;
        QTest::newRow("century not divisible by 400") << QDate(1900, 2, 1) << 3 << 30;
    }

    void monthGrid() {
        QFETCH(QDate, month);
        QFETCH(int, first);
        QFETCH(int, last);
        // The range 1890 to 2100 holds every year in the rows, so no date is moved to an edge.
        Picker p(1890, 2100, month);
        QCOMPARE(p.FirstVisibleCell(), first);
        QCOMPARE(p.LastVisibleCell(), last);
        for (int i = first; i <= last; ++i) {
            QVERIFY(!p.window->CalendarDateButton(i)->isHidden());
            QCOMPARE(p.window->CalendarDateButton(i)->CaptionText, QString::number(i - first + 1));
        }
        QCOMPARE(p.Shown(), month);
    }

    void layoutOfTheWindow() {
        Picker p(2023, 2028, QDate(2024, 5, 5));
        QCOMPARE(p.window->size(), QSize(213, 255));
        QVERIFY(p.window->windowFlags() & Qt::Popup);
        // Cells are 24 by 22 at a pitch of 27 across and 24 down from (13, 56). Cell 13 is row 1,
        // column 6: x = 13 + 6 * 27 = 175 and y = 56 + 24 = 80. Cells 35 and 36 open a sixth row.
        QCOMPARE(p.window->CalendarDateButton(0)->geometry(), QRect(13, 56, 24, 22));
        QCOMPARE(p.window->CalendarDateButton(35)->geometry(), QRect(13, 176, 24, 22));
        QCOMPARE(p.window->CalendarDateButton(36)->geometry(), QRect(40, 176, 24, 22));
        QCOMPARE(p.window->CalendarDateButton(13)->geometry(), QRect(175, 80, 24, 22));
        QString letters;
        for (int i = 0; i < 7; ++i)
            letters += p.window->DayOfWeekLabel(i)->text();
        QCOMPARE(letters, QStringLiteral("MTWTFSS"));
        QCOMPARE(p.window->MonthPopup()->count(), 12);
        QCOMPARE(p.window->MonthPopup()->itemText(0), QStringLiteral("January"));
        QCOMPARE(p.window->YearPopup()->count(), 6);
        QCOMPARE(p.window->YearPopup()->itemText(0), QStringLiteral("2023"));
        QCOMPARE(p.window->CalendarDateButton(0)->focusPolicy(), Qt::NoFocus);
    }

    void aNewWindowListsTheDefaultYearsWithoutSelection() {
        CalendarChooserButton chooser;
        win_DatePicker window(&chooser);
        // Without calls to SetStartYear or SetEndYear the list runs from 1904 to 2039, and with no
        // date given no year row is selected.
        QCOMPARE(window.StartYear(), 1904);
        QCOMPARE(window.EndYear(), 2039);
        QCOMPARE(window.YearPopup()->count(), 2039 - 1904 + 1);
        QCOMPARE(window.YearPopup()->SelectedRowIndex(), -1);
        window.SetEndYear(2030);
        QCOMPARE(window.YearPopup()->itemText(window.YearPopup()->count() - 1), QStringLiteral("2030"));
    }

    void anEmptyYearRangeShowsNoYear() {
        // A start year after the end year leaves the year list empty with nothing selected, yet
        // the month popup still takes May, index 4, from the date.
        Picker p(2030, 2020, QDate(2024, 5, 5));
        QCOMPARE(p.window->YearPopup()->count(), 0);
        QCOMPARE(p.window->YearPopup()->SelectedRowIndex(), -1);
        QCOMPARE(p.window->MonthPopup()->SelectedRowIndex(), 4);
    }

    void highlightFollowsTheActiveDateOnly() {
        Picker p(2023, 2028, QDate(2024, 2, 14));
        // February 2024 starts on a Thursday, offset 3, so the 14th is cell 3 + 14 - 1 = 16.
        QCOMPARE(p.HighlightedCells(), QList<int>{16});
        p.Press(p.window->NextMonthButton());
        QCOMPARE(p.Shown(), QDate(2024, 3, 1));
        QVERIFY(p.HighlightedCells().isEmpty());
        p.Press(p.window->PreviousMonthButton());
        QCOMPARE(p.HighlightedCells(), QList<int>{16});
        // The same day number in another year is not the active date.
        p.window->YearPopup()->setCurrentIndex(2);
        QCOMPARE(p.Shown(), QDate(2025, 2, 1));
        QVERIFY(p.HighlightedCells().isEmpty());
    }

    void navigation_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QDate>("shown");
        // Navigation stops at the range's ends: January of the first year and December of the last
        // stay on show.
        QTest::newRow("back from January of the first year stays")
            << QDate(2023, 1, 10) << false << QDate(2023, 1, 1);
        QTest::newRow("on from December of the last year stays")
            << QDate(2028, 12, 10) << true << QDate(2028, 12, 1);
        QTest::newRow("back into the year before") << QDate(2025, 1, 10) << false << QDate(2024, 12, 1);
        QTest::newRow("on into the year after") << QDate(2024, 12, 10) << true << QDate(2025, 1, 1);
        QTest::newRow("back within a year") << QDate(2025, 7, 10) << false << QDate(2025, 6, 1);
        // One step forward from January 31st must land on February.
        QTest::newRow("on from the 31st") << QDate(2025, 1, 31) << true << QDate(2025, 2, 1);
    }

    void navigation() {
        QFETCH(QDate, start);
        QFETCH(bool, forward);
        QFETCH(QDate, shown);
        Picker p(2023, 2028, start);
        p.Press(forward ? p.window->NextMonthButton() : p.window->PreviousMonthButton());
        QCOMPARE(p.Shown(), shown);
        QCOMPARE(p.window->CalendarDateButton(p.FirstVisibleCell())->CaptionText, QStringLiteral("1"));
    }

    // Eleven forward steps from January 31st must visit each month of 2024 in turn, including
    // February and the 30-day months.
    void everyMonthIsVisitedFromA31st() {
        Picker p(2023, 2028, QDate(2024, 1, 31));
        for (int month = 2; month <= 12; ++month) {
            p.Press(p.window->NextMonthButton());
            QCOMPARE(p.Shown(), QDate(2024, month, 1));
        }
    }

    void datesOutsideTheRangeAreShownAtItsEdge_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("shown");
        // The month is shown in the nearest edge year, and no cell is highlighted because the
        // active date's year is not on show.
        QTest::newRow("after the last year") << QDate(2040, 5, 5) << QDate(2028, 5, 1);
        QTest::newRow("before the first year") << QDate(2010, 5, 5) << QDate(2023, 5, 1);
    }

    void datesOutsideTheRangeAreShownAtItsEdge() {
        QFETCH(QDate, date);
        QFETCH(QDate, shown);
        Picker p(2023, 2028, date);
        QCOMPARE(p.Shown(), shown);
        QVERIFY(p.HighlightedCells().isEmpty());
    }

    void userPicksInThePopupsShowThatMonth() {
        Picker p(2023, 2028, QDate(2024, 2, 14));
        // Index 8 is September. September 2024 starts on a Sunday, offset 6, and September 2023
        // starts on a Friday, offset 4.
        p.window->MonthPopup()->setCurrentIndex(8);
        QCOMPARE(p.Shown(), QDate(2024, 9, 1));
        QCOMPARE(p.FirstVisibleCell(), 6);
        p.window->YearPopup()->setCurrentIndex(0);
        QCOMPARE(p.Shown(), QDate(2023, 9, 1));
        QCOMPARE(p.FirstVisibleCell(), 4);
    }

    void todayShowsAndHighlightsTodayAndSendsNothing() {
        // Today is pinned to 15 June 2024. June 2024 starts on a Saturday, offset 5, so today is
        // cell 5 + 15 - 1 = 19.
        Clock::SetNow(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
        Picker p(2023, 2028, QDate(2026, 11, 3));
        QSignalSpy dates(&p.chooser, &CalendarChooserButton::ReceivedDate);
        // The current-month button shows and highlights today, but it sends the chooser no date
        // and leaves the window open.
        p.Press(p.window->CurrentMonthButton());
        QCOMPARE(p.Shown(), QDate(2024, 6, 1));
        QCOMPARE(p.HighlightedCells(), QList<int>{19});
        QCOMPARE(dates.count(), 0);
        QVERIFY(!p.window->IsClosed());
    }

    void endings_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("dates");
        QTest::addColumn<int>("clears");
        // A day sends one date and Clear sends one clear; Cancel, Escape and an outside click send
        // nothing.
        QTest::newRow("a day") << "day" << 1 << 0;
        QTest::newRow("Clear") << "clear" << 0 << 1;
        QTest::newRow("Cancel") << "cancel" << 0 << 0;
        QTest::newRow("Escape") << "escape" << 0 << 0;
        QTest::newRow("a click outside") << "outside" << 0 << 0;
    }

    void endings() {
        QFETCH(QString, how);
        QFETCH(int, dates);
        QFETCH(int, clears);
        Picker p(2023, 2028, QDate(2024, 2, 14));
        QSignalSpy dateSpy(&p.chooser, &CalendarChooserButton::ReceivedDate);
        QSignalSpy clearSpy(&p.chooser, &CalendarChooserButton::ReceivedClear);
        // Waits until the popup is on screen, so the clicks and the Escape key reach it.
        QVERIFY(QTest::qWaitForWindowExposed(p.window));
        // Cell 22 with offset 3 is day 22 - 3 + 1 = 20, which is the date checked below. The
        // outside click lands above and to the left of the window.
        if (how == "day")
            QTest::mouseClick(p.window->CalendarDateButton(22), Qt::LeftButton, {}, QPoint(5, 5));
        else if (how == "clear")
            p.Press(p.window->ClearButton());
        else if (how == "cancel")
            p.Press(p.window->CancelButton());
        else if (how == "escape")
            QTest::keyClick(p.window, Qt::Key_Escape);
        else
            QTest::mouseClick(p.window, Qt::LeftButton, {}, QPoint(-20, -20));
        QCOMPARE(dateSpy.count(), dates);
        QCOMPARE(clearSpy.count(), clears);
        if (dates)
            QCOMPARE(dateSpy[0][0].toDate(), QDate(2024, 2, 20));
        // Every ending both sets the closed flag and hides the window.
        QVERIFY(p.window->IsClosed());
        QVERIFY(!p.window->isVisible());
    }
};

PLENMOOR_TEST(TestDatePicker)
#include "TestDatePicker.moc"
