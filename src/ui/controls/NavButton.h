// The icon button: a canvas button that shows a picture as a mask in a colour that follows the mouse state.
#pragma once

#include "ui/controls/CanvasButton.h"

#include <QImage>
#include <optional>

class NavButton : public CanvasButton {
    Q_OBJECT
public:
    using CanvasButton::CanvasButton;

protected:
    using CanvasButton::DrawBackground;
    // Fills the whole button with the colour; the paint template never calls it.
    virtual void DrawBackground(QPainter& g, const QColor& colour);
};

class IconNavButton : public NavButton {
    Q_OBJECT
public:
    using NavButton::NavButton;

    QColor NormalColor{0x22, 0x22, 0x22};
    QColor HoverColor{0x00, 0x00, 0xFF};
    QColor MouseDownColor{0x00, 0x00, 0xCC};
    // The icon's shape. Unset: the whole button shows the state colour. Set to a missing (null) picture:
    // no icon shows.
    std::optional<QImage> IconMask;
    // The bitmap built at each paint.
    QImage IconPic;

protected:
    using NavButton::DrawBackground;
    void DrawBackground(QPainter& g, const QColor& colour) override;
    void DrawIcon(QPainter& g) override;
};
