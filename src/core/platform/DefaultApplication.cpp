/*
 * Hands a path to whichever opener is installed, by default the desktop's handler for a local file
 * URL. Throws when the opener refuses the path.
 */
#include "core/platform/DefaultApplication.h"

#include "core/base/Exceptions.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace DefaultApplication {

namespace {

bool DesktopOpen(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

Opener& CurrentOpener() {
    static Opener opener = DesktopOpen;
    return opener;
}

} // namespace

void Open(const QString& path) {
    if (!CurrentOpener()(path))
        throw IOException(
            QStringLiteral("No application could open \"%1\".").arg(QDir::toNativeSeparators(path)));
}

Opener SetOpener(Opener opener) {
    Opener previous = std::move(CurrentOpener());
    // An empty opener is replaced by the desktop one, so Open always has a callable to run.
    CurrentOpener() = opener ? std::move(opener) : Opener(DesktopOpen);
    return previous;
}

} // namespace DefaultApplication
