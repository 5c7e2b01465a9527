#include "ui/app/OpenRecentMenuItem.h"

#include <QFontMetrics>
#include <QMenu>
#include <QScreen>
#include <algorithm>

namespace {

// Wide enough for a typical path whole, and at most half the screen.
constexpr int kBoundInCharacters = 70;

} // namespace

OpenRecentMenuItem::OpenRecentMenuItem(const QString& path, QMenu* menu) : QAction(menu), mPath(path) {
    const QString shown = ShownPath(path, menu->fontMetrics(), TextWidthBound(menu));
    // A path is shown as it is: "&" would otherwise mark an access key.
    setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
    if (shown != path)
        setToolTip(path);
    setObjectName(QStringLiteral("OpenRecentMenuItem"));
}

int OpenRecentMenuItem::TextWidthBound(const QWidget* menu) {
    const int bound = menu->fontMetrics().averageCharWidth() * kBoundInCharacters;
    const QScreen* screen = menu->screen();
    return screen ? std::min(bound, screen->availableGeometry().width() / 2) : bound;
}

namespace {

// The middle of the text elided so that it fits the bound between the fixed parts; empty when it cannot.
// The pieces are measured apart and the whole may come out a pixel wider (kerning at the joints), so the
// room shrinks until the whole fits.
QString FitMiddle(const QString& before, const QString& text, const QString& after,
                  const QFontMetrics& metrics, int bound) {
    for (int room = bound - metrics.horizontalAdvance(before + after); room > 0; --room) {
        const QString shown = before + metrics.elidedText(text, Qt::ElideMiddle, room) + after;
        if (metrics.horizontalAdvance(shown) <= bound)
            return shown;
    }
    return {};
}

} // namespace

QString OpenRecentMenuItem::ShownPath(const QString& path, const QFontMetrics& metrics, int bound) {
    if (metrics.horizontalAdvance(path) <= bound)
        return path;
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString name = path.mid(cut);
    const QString ellipsis(QChar(0x2026));
    QString shown;
    if (metrics.horizontalAdvance(name + ellipsis) <= bound)
        shown = FitMiddle({}, path.left(cut), name, metrics, bound);
    // Too long a name by itself keeps its start and its extension.
    if (shown.isEmpty())
        shown = FitMiddle(ellipsis + QLatin1Char('/'), name, {}, metrics, bound);
    return shown.isEmpty() ? metrics.elidedText(path, Qt::ElideMiddle, bound) : shown;
}
