#include "ui/app/OpenRecentMenuItem.h"

OpenRecentMenuItem::OpenRecentMenuItem(const QString& path, QObject* parent) : QAction(parent), mPath(path) {
    // A path is shown as it is: "&" would otherwise mark an access key.
    QString text = path;
    setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
    setObjectName(QStringLiteral("OpenRecentMenuItem"));
}
