// The calendar button: where its picker opens, the picker's years, the events a choice raises, handlers
// that close or remove the picker, and the button's and day cells' colours.
#include "PixelCount.h"
#include "TestRegistry.h"

#include "ScriptedDialogs.h"
#include "core/base/Clock.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/DatePickerNavButton.h"
#include "ui/datepicker/win_DatePicker.h"

#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// A page-like window holding the button as the pages do: 25 x 22 beside a date field.
struct Page {
    // The window sits at a fixed screen geometry, so the picker's expected screen positions follow
    // from the button's global origin.
    QWidget window;
    CalendarChooserButton* button;

    Page() : button(new CalendarChooserButton(&window)) {
        window.setGeometry(470, 280, 300, 200);
        button->setGeometry(30, 20, 25, 22);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Closes any picker still open, so its window does not outlive the test. The button is checked
    // because the page-removal test sets it to null before deleting the page.
    ~Page() {
        if (button && button->DatePicker())
            button->DatePicker()->Close();
    }
    win_DatePicker* Picker() const { return button->DatePicker(); }
    // Cells are counted from the first cell of the grid. Day d of a month whose first day is in
    // cell f is cell f + d - 1, and the click lands at (5, 5) inside that cell's button.
    void ClickDay(int cell) {
        QTest::mouseClick(Picker()->CalendarDateButton(cell), Qt::LeftButton, {}, QPoint(5, 5));
    }
};

} // namespace

class TestCalendarChooserButton : public QObject {
    Q_OBJECT

private slots:
    // The clock is fixed at 15 June 2024, 09:00, so the year range and day layout do not depend on
    // when the tests run. Cleanup sets it back to a null QDateTime.
    void init() { Clock::SetNow(QDateTime(QDate(2024, 6, 15), QTime(9, 0))); }
    void cleanup() { Clock::SetNow(QDateTime()); }

    void pickerPosition() {
        const QSize button(25, 22);
        const QSize picker(213, 255);
        // The picker's right edge lines up with the button's right edge: x = 500 + 25 - 213 = 312.
        // Below, y = 300 + 22 = 322. Above, its bottom meets the button's top: y = 300 - 255 = 45.
        QCOMPARE(CalendarChooserButton::PickerPosition(QPoint(500, 300), button, picker, false),
                 QPoint(312, 322));
        QCOMPARE(CalendarChooserButton::PickerPosition(QPoint(500, 300), button, picker, true),
                 QPoint(312, 45));
    }

    void pickerOpensRightAlignedBelowOrAboveTheButton() {
        Page page;
        const QPoint onScreen = page.button->mapToGlobal(QPoint(0, 0));
        page.button->SetupDatePicker(QDate(2024, 6, 3), false);
        QCOMPARE(page.Picker()->pos(), onScreen + QPoint(25 - 213, 22));
        page.Picker()->Close();
        page.button->SetupDatePicker(QDate(2024, 6, 3), true);
        QCOMPARE(page.Picker()->pos(), onScreen + QPoint(25 - 213, -255));
        // Moving the window moves where the next picker opens.
        page.Picker()->Close();
        // QTRY waits because the window system may report the moved position only after the move
        // has been processed.
        page.window.move(page.window.pos() + QPoint(40, 10));
        QTRY_COMPARE(page.button->mapToGlobal(QPoint(0, 0)), onScreen + QPoint(40, 10));
        page.button->SetupDatePicker(QDate(2024, 6, 3), false);
        QCOMPARE(page.Picker()->pos(), onScreen + QPoint(40 + 25 - 213, 10 + 22));
    }

    // With the clock in 2024, the end year is 2028 in every row. The start is 2023 unless the
    // date's year is earlier, as 2019 is. The shown year is the date's year held to the range, so
    // 2031 shows as 2028. All dates are in March, row index 2.
    void yearRange_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("startYear");
        QTest::addColumn<int>("shownYear");
        QTest::newRow("this year") << QDate(2024, 3, 1) << 2023 << 2024;
        QTest::newRow("years back widens the start") << QDate(2019, 3, 1) << 2019 << 2019;
        QTest::newRow("beyond four years ahead") << QDate(2031, 3, 1) << 2023 << 2028;
    }

    void yearRange() {
        QFETCH(QDate, date);
        QFETCH(int, startYear);
        QFETCH(int, shownYear);
        Page page;
        page.button->SetupDatePicker(date, false);
        QCOMPARE(page.Picker()->StartYear(), startYear);
        QCOMPARE(page.Picker()->EndYear(), 2028);
        QCOMPARE(page.Picker()->YearPopup()->SelectedRowValue(), QString::number(shownYear));
        QCOMPARE(page.Picker()->MonthPopup()->SelectedRowIndex(), 2);
    }

    void everyOpeningGetsItsOwnWindow() {
        Page page;
        page.button->SetupDatePicker(QDate(2024, 6, 3), false);
        QPointer<win_DatePicker> first = page.Picker();
        page.button->SetupDatePicker(QDate(2024, 6, 3), false);
        // Each opening makes a new picker window. The earlier one is either deleted, so the
        // QPointer is null, or left closed.
        QVERIFY(page.Picker() != first);
        QVERIFY(!first || first->IsClosed());
    }

    void aChosenDayIsReceivedOnce() {
        Page page;
        QSignalSpy dates(page.button, &CalendarChooserButton::ReceivedDate);
        QSignalSpy clears(page.button, &CalendarChooserButton::ReceivedClear);
        page.button->SetupDatePicker(QDate(2024, 6, 3), false);
        page.ClickDay(5 + 9); // June 2024 begins on a Saturday, cell 5
        QCOMPARE(dates.count(), 1);
        QCOMPARE(dates[0][0].toDate(), QDate(2024, 6, 10));
        QCOMPARE(clears.count(), 0);
        QVERIFY(page.Picker()->IsClosed());
    }

    // The handler records a message through the scripted dialogs and closes the picker itself,
    // while the picker is still emitting its choice. Clicking cell 6 chooses 2 June. The last line
    // closes the already closed picker once more.
    void aHandlerThatShowsAMessageAndClosesThePickerIsSafe() {
        ScriptedDialogsGuard dialogs;
        Page page;
        QSignalSpy dates(page.button, &CalendarChooserButton::ReceivedDate);
        connect(page.button, &CalendarChooserButton::ReceivedDate, page.button, [&] {
            MsgBox(QStringLiteral("The start date is not a Monday."));
            // What losing the focus to the message does to the picker.
            page.Picker()->Close();
        });
        page.button->SetupDatePicker(QDate(2024, 6, 3), false);
        page.ClickDay(6);
        QCOMPARE(dates.count(), 1);
        QCOMPARE(dialogs->Texts(), QStringList{QStringLiteral("The start date is not a Monday.")});
        QVERIFY(page.Picker()->IsClosed());
        page.Picker()->Close();
    }

    void aHandlerWhoseDialogRemovesThePageIsSafe() {
        // The page is on the heap so the handler can take the button away while its signal is
        // still running. The QPointers report the button and picker as deleted afterwards.
        auto* page = new Page;
        QPointer<CalendarChooserButton> button = page->button;
        QSignalSpy dates(button.data(), &CalendarChooserButton::ReceivedDate);
        connect(button, &CalendarChooserButton::ReceivedDate, button, [&] {
            // A modal dialog's own event loop, during which the page goes away.
            QEventLoop dialog;
            // Inside the nested loop, page->button is cleared first so the Page destructor will
            // not reach a deleted button. The second timer quits the loop only after the first has
            // run.
            QTimer::singleShot(0, &dialog, [&] {
                page->button = nullptr;
                button->deleteLater();
                QTimer::singleShot(0, &dialog, &QEventLoop::quit);
            });
            dialog.exec();
        });
        button->SetupDatePicker(QDate(2024, 6, 3), false);
        QPointer<win_DatePicker> picker = button->DatePicker();
        page->ClickDay(6);
        QCOMPARE(dates.count(), 1);
        QVERIFY(!button);
        QVERIFY(!picker);
        delete page;
    }

    // Clear raises ReceivedClear once. A second opening closed with Cancel raises neither signal.
    void clearIsReceivedOnceAndCancelRaisesNothing() {
        Page page;
        QSignalSpy dates(page.button, &CalendarChooserButton::ReceivedDate);
        QSignalSpy clears(page.button, &CalendarChooserButton::ReceivedClear);
        page.button->SetupDatePicker(QDate(2024, 6, 3), true);
        QTest::mouseClick(page.Picker()->ClearButton(), Qt::LeftButton);
        QCOMPARE(clears.count(), 1);
        page.button->SetupDatePicker(QDate(2024, 6, 3), true);
        QTest::mouseClick(page.Picker()->CancelButton(), Qt::LeftButton);
        QCOMPARE(clears.count(), 1);
        QCOMPARE(dates.count(), 0);
    }

    // PostClick counts clicks: none while disabled, one once enabled again.
    void aDisabledButtonRaisesNoClick() {
        Page page;
        QSignalSpy clicks(page.button, &CanvasButton::PostClick);
        page.button->setEnabled(false);
        QTest::mouseClick(page.button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks.count(), 0);
        page.button->setEnabled(true);
        QTest::mouseClick(page.button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks.count(), 1);
    }

    // Each case checks two corner pixels for the grey border. It also needs more than 30 pixels
    // within 2 of the icon colour inside a 2-pixel inset. The disabled case expects the icon in
    // the same grey as the border.
    void buttonColours() {
        CalendarChooserButton button;
        button.resize(25, 22);
        const QRect inside(2, 2, 21, 18);
        const struct {
            CanvasButton::ButtonStates state;
            bool enabled;
            QColor icon;
        } cases[] = {{CanvasButton::Normal, true, QColor(0x22, 0x22, 0x22)},
                     {CanvasButton::Hover, true, QColor(0x00, 0x00, 0xFF)},
                     {CanvasButton::Pressed, true, QColor(0x00, 0x00, 0xDD)},
                     {CanvasButton::Hover, false, QColor(0xCC, 0xCC, 0xCC)}};
        for (const auto& c : cases) {
            // The state is set directly, so no mouse movement is needed to reach hover or pressed.
            button.ButtonState = c.state;
            button.setEnabled(c.enabled);
            const QImage image = button.grab().toImage();
            QCOMPARE(image.pixelColor(0, 0), QColor(0xCC, 0xCC, 0xCC));
            QCOMPARE(image.pixelColor(24, 21), QColor(0xCC, 0xCC, 0xCC));
            QVERIFY2(CountNear(image, inside, c.icon, 2) > 30, qPrintable(c.icon.name()));
        }
    }

    void dayCellColours_data() {
        // The state is kept as an int in the data table and cast back to
        // CanvasButton::ButtonStates in the test. Pressed gives the dark fill. Hover or highlight
        // gives a blue caption.
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("caption");
        const QColor light(0xEE, 0xEE, 0xEE), dark(0xDD, 0xDD, 0xDD), black(0, 0, 0), blue(0, 0, 0xFF);
        QTest::newRow("normal") << 0 << false << light << black;
        QTest::newRow("hover") << 1 << false << light << blue;
        QTest::newRow("pressed") << 2 << false << dark << black;
        QTest::newRow("normal, highlighted") << 0 << true << light << blue;
        QTest::newRow("hover, highlighted") << 1 << true << light << blue;
        QTest::newRow("pressed, highlighted") << 2 << true << dark << blue;
    }

    void dayCellColours() {
        QFETCH(int, state);
        QFETCH(bool, highlighted);
        QFETCH(QColor, fill);
        QFETCH(QColor, caption);
        DatePickerNavButton cell;
        cell.resize(24, 22);
        cell.CaptionText = QStringLiteral("28");
        cell.ButtonState = static_cast<CanvasButton::ButtonStates>(state);
        cell.IsHighlighted = highlighted;
        const QImage image = cell.grab().toImage();
        // Pixel (0, 0) is the cell's border; (2, 2) and (21, 19) lie inside it and take the fill.
        QCOMPARE(image.pixelColor(0, 0), QColor(0xA0, 0xA0, 0xA0));
        QCOMPARE(image.pixelColor(2, 2), fill);
        QCOMPARE(image.pixelColor(21, 19), fill);
        // The caption colour not expected for the row must have no pixel within 24 of it, so a
        // cell showing both black and blue fails.
        const QColor other = caption == QColor(0, 0, 0) ? QColor(0, 0, 0xFF) : QColor(0, 0, 0);
        QVERIFY(CountNear(image, image.rect(), caption, 24) > 5);
        QCOMPARE(CountNear(image, image.rect(), other, 24), 0);
    }
};

PLENMOOR_TEST(TestCalendarChooserButton)
#include "TestCalendarChooserButton.moc"
