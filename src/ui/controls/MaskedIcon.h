// Icons drawn as a colour seen through a picture used as a mask (dark parts opaque, light parts clear).
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace MaskedIcon {

// A bitmap of the size (in points) at the pixel ratio, entirely of the colour.
QImage Filled(const QSize& size, qreal devicePixelRatio, const QColor& colour);
// Scales the picture to the bitmap's size onto white and uses it as the bitmap's mask. A null picture
// leaves nothing visible.
void ApplyMask(QImage& bitmap, const QImage& picture);
// Both steps at once.
QImage Make(const QSize& size, qreal devicePixelRatio, const QColor& colour, const QImage& picture);

} // namespace MaskedIcon
