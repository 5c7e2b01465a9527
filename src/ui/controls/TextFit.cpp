#include "ui/controls/TextFit.h"

#include "ui/controls/Fonts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

namespace {

constexpr qreal kPointStep = 0.5;

bool Fits(const QString& text, const QFont& font, int width) {
    return QFontMetrics(font).horizontalAdvance(text) <= width;
}

// The next smaller size towards the small font, or false when the font is there already.
bool StepDown(QFont& font, const QFontInfo& smallest) {
    if (font.pixelSize() > 0) {
        if (font.pixelSize() <= smallest.pixelSize())
            return false;
        font.setPixelSize(font.pixelSize() - 1);
        return true;
    }
    const qreal floor = smallest.pointSizeF();
    if (font.pointSizeF() <= floor + 0.01)
        return false;
    font.setPointSizeF(std::max(floor, font.pointSizeF() - kPointStep));
    return true;
}

} // namespace

namespace TextFit {

Fitted Fit(const QString& text, const QFont& font, int width) {
    Fitted fitted{font, text, false};
    if (Fits(text, font, width))
        return fitted;
    // At each size the narrow cut of the face before the next smaller size: it keeps the letters' height.
    const QFontInfo smallest(Fonts::SmallSystem());
    QFont size = font;
    do {
        fitted.font = size;
        if (Fits(text, fitted.font, width))
            return fitted;
        fitted.font.setStretch(QFont::SemiCondensed);
        if (Fits(text, fitted.font, width))
            return fitted;
    } while (StepDown(size, smallest));
    fitted.text = Elide(text, QFontMetrics(fitted.font), width);
    fitted.elided = fitted.text != text;
    return fitted;
}

QString Elide(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, std::max(0, width));
}

QString ElidedTooltip(const QString& text, const QString& ownTooltip) {
    return ownTooltip.isEmpty() ? text : text + QLatin1Char('\n') + ownTooltip;
}

} // namespace TextFit
