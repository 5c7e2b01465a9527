// An item of File > Open Recent: one recently opened document.
#pragma once

#include <QAction>

class QFontMetrics;
class QMenu;
class QWidget;

class OpenRecentMenuItem : public QAction {
    Q_OBJECT
public:
    // The text is fitted to the menu's font.
    OpenRecentMenuItem(const QString& path, QMenu* menu);
    // The document's native path; the item's identity.
    const QString& Path() const { return mPath; }

    // The widest an item's text may be in that menu, so that a deep folder cannot push the menu off the
    // screen.
    static int TextWidthBound(const QWidget* menu);
    // The path as an item shows it, no wider than the bound: a long path loses the middle of its folders
    // first, so that the file name stays whole whenever it fits by itself.
    static QString ShownPath(const QString& path, const QFontMetrics& metrics, int bound);

private:
    QString mPath;
};
