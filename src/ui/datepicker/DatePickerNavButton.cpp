/*
 * Paints a date cell: a rounded grey fill, darker while pressed, a blue caption on hover, and
 * IsHighlighted reported as the active state that goes with the blue from GetActiveColor.
 */
#include "ui/datepicker/DatePickerNavButton.h"

#include "core/base/Global.h"

#include <QPainter>

void DatePickerNavButton::DrawBackground(QPainter& g) {
    const QColor fill = ButtonState == Pressed ? QColor(0xDD, 0xDD, 0xDD) : QColor(0xEE, 0xEE, 0xEE);
    // Saving and restoring keeps the cleared pen, brush and antialiasing out of later drawing on
    // this painter.
    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(fill);
    g.setRenderHint(QPainter::Antialiasing);
    g.drawRoundedRect(QRectF(0, 0, width(), height()), 1.5, 1.5);
    g.restore();
}

QColor DatePickerNavButton::GetActiveColor() const {
    return Module_Global::DIstinctColor(Module_Global::DistinctColorEnum::Blue);
}

bool DatePickerNavButton::GetActiveState() const {
    return IsHighlighted;
}

QColor DatePickerNavButton::SetCaptionColor(ButtonStates state) const {
    return state == Hover ? QColor(0x00, 0x00, 0xFF) : QColor(0x00, 0x00, 0x00);
}
