// An item of File > Open Recent: one recently opened document.
#pragma once

#include <QAction>

class OpenRecentMenuItem : public QAction {
    Q_OBJECT
public:
    OpenRecentMenuItem(const QString& path, QObject* parent);
    // The document's native path; the item's identity.
    const QString& Path() const { return mPath; }

private:
    QString mPath;
};
