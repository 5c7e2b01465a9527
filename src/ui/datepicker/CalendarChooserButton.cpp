/*
 * Draws a framed calendar-icon button and opens a win_DatePicker for it. SetupDatePicker places
 * the picker against the button's screen position, sets its year range around the current year and
 * shows it on the date. The picker calls SendDate or SendClear, which re-emit as ReceivedDate or
 * ReceivedClear for the page. The picker is held by QPointer, so a deleted one reads as null.
 */
#include "ui/datepicker/CalendarChooserButton.h"

#include "core/base/Global.h"
#include "core/base/Pictures.h"
#include "ui/controls/MaskedIcon.h"
#include "ui/datepicker/win_DatePicker.h"

#include <QPainter>
#include <algorithm>

CalendarChooserButton::CalendarChooserButton(QWidget* parent) : CanvasButton(parent) {}

QPoint CalendarChooserButton::PickerPosition(const QPoint& buttonOnScreen, const QSize& buttonSize,
                                             const QSize& pickerSize, bool above) {
    // Right edges line up: a button at (300, 100) sized 24×20 with a 213×255 picker gives left
    // 111, and top 120 below or -155 above.
    const int left = buttonOnScreen.x() + buttonSize.width() - pickerSize.width();
    const int top =
        above ? buttonOnScreen.y() - pickerSize.height() : buttonOnScreen.y() + buttonSize.height();
    return QPoint(left, top);
}

void CalendarChooserButton::SetupDatePicker(const QDate& date, bool above) {
    // Each opening gets a new window; the one before is closed by now (a click outside closes it) and goes.
    if (mDatePicker) {
        mDatePicker->Close();
        mDatePicker->deleteLater();
    }
    auto* picker = new win_DatePicker(this);
    mDatePicker = picker;
    picker->move(PickerPosition(mapToGlobal(QPoint(0, 0)), size(), picker->size(), above));

    // Years run from the earlier of last year and the date's year up to four years ahead; an
    // invalid date counts as this year.
    const qint64 thisYear = Module_Global::TodaysDate().date().year();
    const qint64 dateYear = date.isValid() ? date.year() : thisYear;
    picker->SetStartYear(std::min(thisYear - 1, dateYear));
    picker->SetEndYear(thisYear + 4);
    picker->GetDate(date);
}

void CalendarChooserButton::SendClear() {
    emit ReceivedClear();
}

void CalendarChooserButton::SendDate(const QDate& date) {
    emit ReceivedDate(date);
}

void CalendarChooserButton::DrawBackground(QPainter& g) {
    StrokeFrame(g);
}

void CalendarChooserButton::DrawBorder(QPainter& g) {
    g.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
    StrokeFrame(g);
}

void CalendarChooserButton::DrawIcon(QPainter& g) {
    const QSize area(width() - 4, height() - 4);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // Disabled is checked first, so a disabled button stays grey under the mouse.
    const QColor colour = !isEnabled()             ? QColor(0xCC, 0xCC, 0xCC)
                          : ButtonState == Hover   ? QColor(0x00, 0x00, 0xFF)
                          : ButtonState == Pressed ? QColor(0x00, 0x00, 0xDD)
                                                   : QColor(0x22, 0x22, 0x22);
    g.drawImage(QPointF(2, 2), MaskedIcon::Make(area, devicePixelRatioF(), colour, Pictures::iconcalendar()));
}
