// The frameless month window a calendar button opens: month and year popups, a Monday-first grid of 37 day
// cells, "<", "Today", ">", "Clear" and "Cancel". It closes on a choice, on Escape and on a click outside.
#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <array>

class CalendarChooserButton;
class DatePickerNavButton;
class ProgramPopupMenu;
class QLabel;
class QPushButton;

class win_DatePicker : public QWidget {
    Q_OBJECT
public:
    // The picker is a popup window owned by the button that opens it.
    explicit win_DatePicker(CalendarChooserButton* parent);

    qint64 StartYear() const { return mStartYear; }
    qint64 EndYear() const { return mEndYear; }
    // Each setter refills the year popup (no row selected until the next month update).
    void SetStartYear(qint64 year);
    void SetEndYear(qint64 year);

    // Shows the month of the date with that day highlighted, and the window.
    void GetDate(const QDate& d);
    // Closes the window once; a second call does nothing.
    void Close();
    bool IsClosed() const { return mClosed; }

    QPointer<CalendarChooserButton> ParentCalendarChooserButton;

    QPushButton* CancelButton() const { return mCancelButton; }
    QPushButton* ClearButton() const { return mClearButton; }
    QLabel* DayOfWeekLabel(int index) const { return mDayOfWeekLabel.at(index); }
    QPushButton* CurrentMonthButton() const { return mCurrentMonthButton; }
    QPushButton* PreviousMonthButton() const { return mPreviousMonthButton; }
    QPushButton* NextMonthButton() const { return mNextMonthButton; }
    DatePickerNavButton* CalendarDateButton(int index) const { return mCalendarDateButton.at(index); }
    ProgramPopupMenu* YearPopup() const { return mYearPopup; }
    ProgramPopupMenu* MonthPopup() const { return mMonthPopup; }

protected:
    QDate ActiveDate;

    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void LoadYearPopup();
    void Update();

    void CancelButton_Action();
    void ClearButton_Action();
    void CurrentMonthButton_Action();
    void PreviousMonthButton_Action();
    void NextMonthButton_Action();
    void CalendarDateButton_PostClick(DatePickerNavButton* sender);
    void YearPopup_ChangeTriggered();
    void MonthPopup_ChangeTriggered();

    qint64 mStartYear = 0;
    qint64 mEndYear = 0;
    // Day 1 of the month on show.
    QDate mSelectedDate;
    bool mClosed = false;
    bool mWasActive = false;

    QPushButton* mCancelButton = nullptr;
    QPushButton* mClearButton = nullptr;
    std::array<QLabel*, 7> mDayOfWeekLabel{};
    QPushButton* mCurrentMonthButton = nullptr;
    QPushButton* mPreviousMonthButton = nullptr;
    QPushButton* mNextMonthButton = nullptr;
    std::array<DatePickerNavButton*, 37> mCalendarDateButton{};
    ProgramPopupMenu* mYearPopup = nullptr;
    ProgramPopupMenu* mMonthPopup = nullptr;
};
