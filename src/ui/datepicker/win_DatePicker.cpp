/*
 * Builds the month popup. The constructor places fixed-position controls, sets a default year
 * range and records the opening button. GetDate sets the highlighted date and the month on show,
 * kept as day 1 in mSelectedDate. Update redraws from that state: it clamps the year into range,
 * syncs both popups without firing their handlers, and fills the 37 cells. Navigation changes
 * mSelectedDate and calls Update. A day click or Clear reports to the button, then closes; Close,
 * closeEvent and mClosed together make closing happen once.
 */
#include "ui/datepicker/win_DatePicker.h"

#include "core/base/Clock.h"
#include "core/base/Global.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/DatePickerNavButton.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <algorithm>

namespace {

// The leap-year rule of the Gregorian calendar, as the grid counts February.
int DaysInMonth(int year, int month) {
    // February gets 29 in a year divisible by 4 but not 100, 28 in one divisible by 100 but not
    // 400, and 29 in one divisible by 400; any month outside 1 to 12 falls to 31.
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        if (year % 4 != 0)
            return 28;
        if (year % 100 != 0)
            return 29;
        return year % 400 == 0 ? 29 : 28;
    default:
        return 31;
    }
}

QFont SmallFont(bool bold = false) {
    QFont font;
    font.setPointSize(10);
    font.setBold(bold);
    return font;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& geometry, int fontSize,
                        const QString& tooltip = {}) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    // A size of 0 or less keeps the button's own font, as Cancel and Clear do.
    if (fontSize > 0) {
        QFont font = button->font();
        font.setPointSize(fontSize);
        button->setFont(font);
    }
    button->setToolTip(tooltip);
    button->setAutoDefault(false);
    return button;
}

} // namespace

win_DatePicker::win_DatePicker(CalendarChooserButton* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    Layout();
    CreateControls();
    Event_Open();
    ParentCalendarChooserButton = parent;
}

void win_DatePicker::Layout() {
    setFixedSize(213, 255);
    setWindowTitle(QStringLiteral("Choose a Date"));
}

void win_DatePicker::CreateControls() {
    // Every control gets its design settings before its handler, so the popups' first rows reach no handler.
    mCancelButton = MakeButton(this, QStringLiteral("Cancel"), QRect(119, 226, 80, 20), 0);
    mClearButton = MakeButton(this, QStringLiteral("Clear"), QRect(14, 226, 80, 20), 0);
    connect(mCancelButton, &QPushButton::clicked, this, &win_DatePicker::CancelButton_Action);
    connect(mClearButton, &QPushButton::clicked, this, &win_DatePicker::ClearButton_Action);

    static const char* letters[7] = {"M", "T", "W", "T", "F", "S", "S"};
    static const QRgb colours[7] = {0x2100FF, 0x4750FF, 0x4750FF, 0x4750FF, 0x4750FF, 0xFF0000, 0xFF0002};
    // Label i sits at x = 13 + 27·i, the same column as day cell i mod 7, so label 0 heads the
    // first grid column.
    for (int index = 6; index >= 0; --index) {
        auto* label = new QLabel(QLatin1String(letters[index]), this);
        label->setGeometry(13 + 27 * index, 36, 24, 16);
        label->setFont(SmallFont(true));
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(colours[index]));
        label->setPalette(palette);
        mDayOfWeekLabel[index] = label;
    }

    mCurrentMonthButton =
        MakeButton(this, QStringLiteral("Today"), QRect(74, 205, 66, 16), 10, QStringLiteral("Today"));
    mPreviousMonthButton =
        MakeButton(this, QStringLiteral("<"), QRect(41, 205, 26, 16), 10, QStringLiteral("Previous Month"));
    mNextMonthButton =
        MakeButton(this, QStringLiteral(">"), QRect(147, 205, 26, 16), 10, QStringLiteral("Next Month"));
    connect(mCurrentMonthButton, &QPushButton::clicked, this, &win_DatePicker::CurrentMonthButton_Action);
    connect(mPreviousMonthButton, &QPushButton::clicked, this, &win_DatePicker::PreviousMonthButton_Action);
    connect(mNextMonthButton, &QPushButton::clicked, this, &win_DatePicker::NextMonthButton_Action);

    for (int index = 36; index >= 0; --index) {
        auto* cell = new DatePickerNavButton(this);
        cell->setObjectName(QStringLiteral("CalendarDateButton"));
        // Seven cells across and six rows deep (y from 56 to 176); index 36, the last, is the
        // second column of row 5.
        cell->setGeometry(13 + 27 * (index % 7), 56 + 24 * (index / 7), 24, 22);
        cell->ID = QStringLiteral("0");
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setAttribute(Qt::WA_OpaquePaintEvent, false);
        mCalendarDateButton[index] = cell;
        connect(cell, &CanvasButton::PostClick, this, [this, cell] { CalendarDateButton_PostClick(cell); });
    }

    mYearPopup = new ProgramPopupMenu(this);
    mYearPopup->setGeometry(119, 9, 79, 20);
    mYearPopup->setFont(SmallFont());
    for (const char* year : {"2013", "2012", "2011"})
        mYearPopup->AddRow(QLatin1String(year));
    mYearPopup->setCurrentIndex(0);
    connect(mYearPopup, &ProgramPopupMenu::ChangeTriggered, this, &win_DatePicker::YearPopup_ChangeTriggered);

    mMonthPopup = new ProgramPopupMenu(this);
    mMonthPopup->setGeometry(14, 9, 102, 20);
    mMonthPopup->setFont(SmallFont());
    for (int month = 1; month <= 12; ++month)
        mMonthPopup->AddRow(QLocale(QLocale::English).monthName(month));
    mMonthPopup->setCurrentIndex(0);
    connect(mMonthPopup, &ProgramPopupMenu::ChangeTriggered, this,
            &win_DatePicker::MonthPopup_ChangeTriggered);
}

void win_DatePicker::Event_Open() {
    // Each setter refills the year rows, leaving one row per year from 1904 to 2039 until
    // SetupDatePicker sets its own range.
    SetStartYear(1904);
    SetEndYear(2039);
    LoadYearPopup();
}

void win_DatePicker::SetStartYear(qint64 year) {
    mStartYear = year;
    LoadYearPopup();
}

void win_DatePicker::SetEndYear(qint64 year) {
    mEndYear = year;
    LoadYearPopup();
}

void win_DatePicker::LoadYearPopup() {
    mYearPopup->RemoveAllRows();
    // A start after the end leaves the popup with no rows.
    for (qint64 year = mStartYear; year <= mEndYear; ++year)
        mYearPopup->AddRow(QString::number(year));
}

void win_DatePicker::GetDate(const QDate& d) {
    ActiveDate = d;
    // A date that cannot be shown highlights nothing and opens on the current month.
    const QDate shown = d.isValid() ? d : Clock::Today();
    // The grid only needs the month; the day lives on in ActiveDate for the highlight.
    mSelectedDate = QDate(shown.year(), shown.month(), 1);
    Update();
    // A popup window takes the keyboard and mouse itself and closes on a click outside it.
    show();
}

void win_DatePicker::Update() {
    const int month = mSelectedDate.month();
    mMonthPopup->SetListIndexOnly(month - 1);
    int year = mSelectedDate.year();
    // Clamps the shown year into the range, e.g. a year past the end shows the same month of the
    // end year.
    year = static_cast<int>(std::max<qint64>(year, mStartYear));
    year = static_cast<int>(std::min<qint64>(year, mEndYear));
    mSelectedDate = QDate(year, month, 1);
    const qint64 yearRow = year - mStartYear;
    // An empty year range (start after end) has no row to select.
    mYearPopup->SetListIndexOnly(yearRow >= 0 && yearRow < mYearPopup->count() ? yearRow : -1);

    const int length = DaysInMonth(year, month);
    const int weekday = Module_Global::DayOfWeek(mSelectedDate);
    // Maps DayOfWeek to the cell of day 1. A value of 2 gives first 1 and puts day 1 in cell 0; a
    // value of 1 gives first 7 and puts it in cell 6, under the last "S".
    const int first = weekday == 1 ? 7 : weekday - 1;
    for (int i = 0; i < 37; ++i) {
        DatePickerNavButton* cell = mCalendarDateButton[i];
        // With first at 7 and a 31-day month, day 31 lands in cell 36, the last one, so 37 cells
        // cover every layout; cells outside the month are hidden.
        const int day = i - first + 2;
        if (day >= 1 && day <= length) {
            cell->CaptionText = QString::number(day);
            cell->setVisible(true);
        } else {
            cell->setVisible(false);
        }
        cell->IsHighlighted = ActiveDate.isValid() && year == ActiveDate.year() &&
                              month == ActiveDate.month() && day == ActiveDate.day();
        // Needed because setting IsHighlighted or the caption does not repaint by itself.
        cell->update();
    }
}

void win_DatePicker::PreviousMonthButton_Action() {
    // Position is read from the popups; January of the start year is the one case that changes
    // nothing and only redraws.
    const int month = mMonthPopup->SelectedRowIndex() + 1;
    const int year = mYearPopup->SelectedRowValue().toInt();
    if (month == 1 && mStartYear < year) {
        mYearPopup->SetListIndexOnly(mYearPopup->SelectedRowIndex() - 1);
        mMonthPopup->SetListIndexOnly(11);
        mSelectedDate = QDate(mSelectedDate.year() - 1, 12, 1);
    } else if (month > 1) {
        mMonthPopup->SetListIndexOnly(mMonthPopup->SelectedRowIndex() - 1);
        mSelectedDate = QDate(mSelectedDate.year(), mSelectedDate.month() - 1, 1);
    }
    Update();
}

void win_DatePicker::NextMonthButton_Action() {
    const int month = mMonthPopup->SelectedRowIndex() + 1;
    const int year = mYearPopup->SelectedRowValue().toInt();
    // December steps into January of the next year unless the shown year is the last, where
    // nothing changes but the redraw.
    if (month == 12 && year < mEndYear) {
        mYearPopup->SetListIndexOnly(mYearPopup->SelectedRowIndex() + 1);
        mMonthPopup->SetListIndexOnly(0);
        mSelectedDate = QDate(mSelectedDate.year() + 1, 1, 1);
    } else if (month < 12) {
        mMonthPopup->SetListIndexOnly(mMonthPopup->SelectedRowIndex() + 1);
        mSelectedDate = QDate(mSelectedDate.year(), mSelectedDate.month() + 1, 1);
    }
    Update();
}

void win_DatePicker::CurrentMonthButton_Action() {
    // Today becomes the highlighted date as well as the month on show.
    ActiveDate = Module_Global::TodaysDate().date();
    mSelectedDate = QDate(ActiveDate.year(), ActiveDate.month(), 1);
    Update();
}

void win_DatePicker::YearPopup_ChangeTriggered() {
    mSelectedDate = QDate(mYearPopup->SelectedRowValue().toInt(), mSelectedDate.month(), 1);
    Update();
}

void win_DatePicker::MonthPopup_ChangeTriggered() {
    mSelectedDate = QDate(mSelectedDate.year(), mMonthPopup->SelectedRowIndex() + 1, 1);
    Update();
}

void win_DatePicker::CalendarDateButton_PostClick(DatePickerNavButton* sender) {
    // The day comes from the caption that Update gave this cell for the month on show.
    mSelectedDate = QDate(mSelectedDate.year(), mSelectedDate.month(), sender->CaptionText.toInt());
    // The page's handler may close this window, show a message or even delete the button and with it
    // this window: nothing of either is touched once it returns without them.
    QPointer<win_DatePicker> alive(this);
    if (CalendarChooserButton* chooser = ParentCalendarChooserButton)
        chooser->SendDate(mSelectedDate);
    if (alive)
        Close();
}

void win_DatePicker::ClearButton_Action() {
    QPointer<win_DatePicker> alive(this);
    // Same guard as a day click, since the page's clear handler may remove this window.
    if (CalendarChooserButton* chooser = ParentCalendarChooserButton)
        chooser->SendClear();
    if (alive)
        Close();
}

void win_DatePicker::CancelButton_Action() {
    Close();
}

void win_DatePicker::Close() {
    // The flag stops a second close, e.g. Escape after a click outside has already closed the
    // window.
    if (mClosed)
        return;
    mClosed = true;
    close();
}

void win_DatePicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Accepted so the key is not passed on to the parent.
        event->accept();
        CancelButton_Action();
        return;
    }
    QWidget::keyPressEvent(event);
}

void win_DatePicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // Losing focus closes the window only after it has been active once, so it is not closed
        // before it first gains activation.
        if (isActiveWindow())
            mWasActive = true;
        else if (mWasActive)
            Close();
    }
    QWidget::changeEvent(event);
}

void win_DatePicker::closeEvent(QCloseEvent* event) {
    // Closes that come from Qt itself, such as a click outside the popup, also set the flag, so a
    // later Close does nothing.
    mClosed = true;
    QWidget::closeEvent(event);
}
