#include "ui/app/OpenRecentMenuItem.h"

#include <QDir>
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

QString OpenRecentMenuItem::ShownPath(const QString& path, const QFontMetrics& metrics, int bound) {
    if (metrics.horizontalAdvance(path) <= bound)
        return path;
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator())) + 1;
    const QString folder = path.left(cut);
    const QString name = path.mid(cut);
    const QString ellipsis(QChar(0x2026));
    // The pieces are measured apart and the whole may come out a pixel wider (kerning at the joint), so
    // the room shrinks until the whole fits.
    const int nameWidth = metrics.horizontalAdvance(name);
    if (nameWidth + metrics.horizontalAdvance(ellipsis) <= bound) {
        for (int room = bound - nameWidth; room > 0; --room) {
            const QString shown = metrics.elidedText(folder, Qt::ElideMiddle, room) + name;
            if (metrics.horizontalAdvance(shown) <= bound)
                return shown;
        }
    }
    // Too long a name by itself keeps its start and its extension.
    const QString lead = ellipsis + QDir::separator();
    for (int room = bound - metrics.horizontalAdvance(lead); room > 0; --room) {
        const QString shown = lead + metrics.elidedText(name, Qt::ElideMiddle, room);
        if (metrics.horizontalAdvance(shown) <= bound)
            return shown;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, bound);
}
