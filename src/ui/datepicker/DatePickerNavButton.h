// One day cell of the date picker: a canvas button on a rounded grey fill whose number turns blue on the
// picker's active date.
#pragma once

#include "ui/controls/CanvasButton.h"

class DatePickerNavButton : public CanvasButton {
    Q_OBJECT
public:
    using CanvasButton::CanvasButton;

    // Marks the cell of the picker's active date. Setting it does not repaint.
    bool IsHighlighted = false;

protected:
    void DrawBackground(QPainter& g) override;
    QColor GetActiveColor() const override;
    bool GetActiveState() const override;
    QColor SetCaptionColor(ButtonStates state) const override;
};
