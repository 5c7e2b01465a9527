/*
 * Builds an icon in two steps, which Make runs in order: a bitmap filled with a solid colour, then
 * a picture scaled onto white whose darkness becomes the bitmap's alpha.
 */
#include "ui/controls/MaskedIcon.h"

#include <QPainter>
#include <cmath>

namespace MaskedIcon {

QImage Filled(const QSize& size, qreal devicePixelRatio, const QColor& colour) {
    // The pixel size is the point size times the ratio, rounded. For example, 16×16 at 1.5 gives
    // 24×24; negative results are clamped to 0.
    QSize pixels(std::max(0, static_cast<int>(std::lround(size.width() * devicePixelRatio))),
                 std::max(0, static_cast<int>(std::lround(size.height() * devicePixelRatio))));
    QImage bitmap(pixels, QImage::Format_ARGB32);
    bitmap.setDevicePixelRatio(devicePixelRatio);
    bitmap.fill(colour);
    return bitmap;
}

void ApplyMask(QImage& bitmap, const QImage& picture) {
    if (bitmap.isNull())
        return;
    QImage mask(bitmap.size(), QImage::Format_RGB32);
    // Because the mask starts white, transparent areas of the picture count as light and end up
    // clear.
    mask.fill(Qt::white);
    if (!picture.isNull()) {
        QPainter p(&mask);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), mask.size()), picture);
    }
    // The loop reads every pixel as a 32-bit ARGB value, so a bitmap in any other format is
    // converted first.
    if (bitmap.format() != QImage::Format_ARGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        const QRgb* maskLine = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            // A darker mask pixel keeps more of the alpha: grey 0 keeps it all, grey 255 clears
            // it, and grey 64 turns alpha 255 into 191.
            int coverage = 255 - qGray(maskLine[x]);
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) * coverage / 255);
        }
    }
}

QImage Make(const QSize& size, qreal devicePixelRatio, const QColor& colour, const QImage& picture) {
    QImage bitmap = Filled(size, devicePixelRatio, colour);
    ApplyMask(bitmap, picture);
    return bitmap;
}

} // namespace MaskedIcon
