// Counting pixels of a colour in a grabbed widget, for tests where painting is the behaviour.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>

// Pixels in the area that are within the tolerance of the colour on every channel.
inline int CountNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool near = std::abs(c.red() - colour.red()) <= tolerance &&
                              std::abs(c.green() - colour.green()) <= tolerance &&
                              std::abs(c.blue() - colour.blue()) <= tolerance;
            n += near ? 1 : 0;
        }
    }
    return n;
}

inline int CountNear(const QImage& image, const QColor& colour, int tolerance) {
    return CountNear(image, image.rect(), colour, tolerance);
}
