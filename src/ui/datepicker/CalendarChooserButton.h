// The calendar button beside a date field: opens a month window aligned with its right edge and hands the
// chosen date, or a request to clear the field, back to its page.
#pragma once

#include "ui/controls/CanvasButton.h"

#include <QDate>
#include <QPointer>

class win_DatePicker;

class CalendarChooserButton : public CanvasButton {
    Q_OBJECT
public:
    explicit CalendarChooserButton(QWidget* parent = nullptr);

    // Opens a new picker on the date's month, below the button or above it; returns at once.
    void SetupDatePicker(const QDate& date, bool above);
    // Called by the picker.
    void SendClear();
    void SendDate(const QDate& date);

    // The picker opened last, open or closed; null before the first.
    win_DatePicker* DatePicker() const { return mDatePicker; }

    // Where a picker of that size goes: right edges aligned, just below (or above) the button.
    static QPoint PickerPosition(const QPoint& buttonOnScreen, const QSize& buttonSize,
                                 const QSize& pickerSize, bool above);

signals:
    void ReceivedClear();
    void ReceivedDate(const QDate& date);

protected:
    void DrawBackground(QPainter& g) override;
    void DrawBorder(QPainter& g) override;
    void DrawIcon(QPainter& g) override;

private:
    QPointer<win_DatePicker> mDatePicker;
};
