/*
 * Resolves the named fonts from the application's font and Qt's smallest readable system font;
 * SmallSystem takes the desktop's small font when it renders smaller, and otherwise scales the
 * application font down.
 */
#include "ui/controls/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <algorithm>

namespace {

constexpr qreal kSmallStep = 0.8;

} // namespace

namespace Fonts {

QFont System() {
    return QGuiApplication::font();
}

QFont SmallSystem() {
    const QFont system = System();
    const QFont named = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    // Compares the resolved pixel sizes, so fonts sized in points and fonts sized in pixels
    // compare alike.
    if (QFontInfo(named).pixelSize() < QFontInfo(system).pixelSize())
        return named;
    QFont small = system;
    // A font sized in pixels has no point size, so it is scaled in pixels: for example 15 px
    // becomes 12 px, and never less than 1.
    if (system.pixelSize() > 0)
        small.setPixelSize(std::max(1, qRound(system.pixelSize() * kSmallStep)));
    else
        small.setPointSizeF(system.pointSizeF() * kSmallStep);
    return small;
}

QFont Bold(QFont font) {
    font.setBold(true);
    return font;
}

} // namespace Fonts
