/*
 * Paints the icon button. DrawIcon rebuilds IconPic at every paint in the colour for the current
 * mouse state, masks it by IconMask when one is set, and draws it at the top-left.
 */
#include "ui/controls/NavButton.h"

#include "ui/controls/MaskedIcon.h"

#include <QPainter>

void NavButton::DrawBackground(QPainter& g, const QColor& colour) {
    g.fillRect(QRect(0, 0, width(), height()), colour);
}

void IconNavButton::DrawBackground(QPainter&, const QColor&) {}

void IconNavButton::DrawIcon(QPainter& g) {
    // Any state other than Hover or Pressed uses NormalColor.
    const QColor colour = ButtonState == Hover     ? HoverColor
                          : ButtonState == Pressed ? MouseDownColor
                                                   : NormalColor;
    IconPic = MaskedIcon::Filled(size(), devicePixelRatioF(), colour);
    if (IconMask)
        MaskedIcon::ApplyMask(IconPic, *IconMask);
    g.drawImage(QPointF(0, 0), IconPic);
}
