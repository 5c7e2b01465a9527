// The one menu bar (File, Edit, Help) shared by the application and the main window. Items are known by
// name; their owners attach handlers to those names.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

class MainMenuBar : public QObject {
    Q_OBJECT
public:
    MainMenuBar();
    ~MainMenuBar() override;

    // The application's menu bar.
    static MainMenuBar& Instance();

    // File, Edit and Help, in this order.
    const QList<QMenu*>& Menus() const { return mMenus; }
    // Shows the menus in a window's own bar; the menus stay ours.
    void AddTo(QMenuBar* bar) const;

    // The item (a menu's item is its menu action) of that name at any depth; null when there is none.
    QAction* Item(const QString& name) const;
    // The submenu of that name; null when there is none.
    QMenu* Submenu(const QString& name) const;

    // A handler answers true when it handled the command. The latest attached handler whose owner still
    // exists is asked first; a handler goes when its owner is destroyed.
    void AttachHandler(const QString& itemName, QObject* owner, std::function<bool()> handler);
    // Runs the item's command as choosing it does.
    void Run(const QString& itemName);

signals:
    // The menus are about to show: owners bring the enabled state of their items up to date.
    void EnableMenuItems();

private:
    void FileMenu();
    void EditMenu();
    void HelpMenu();
    QMenu* NewMenu(const QString& name, const QString& text);
    QAction* NewItem(QMenu* parent, const QString& name, const QString& text, const QString& shortcut = {});
    QAction* NewSeparator(QMenu* parent, const QString& name);
    // Edit commands without a handler of their own act on the text control that has the focus.
    bool RunInFocusWidget(const QString& itemName);

    struct Handler {
        QString item;
        QPointer<QObject> owner;
        std::function<bool()> run;
    };
    QList<QMenu*> mMenus;
    std::vector<Handler> mHandlers;
};

// Accessors of the items that other code uses, looked up by name in the application's menu bar.
namespace MenuItems {
QAction* AboutItem();
QAction* EditPaste();
QAction* EditCopy();
QAction* EditCut();
QAction* EditUndo();
QMenu* FileOpenRecent();
} // namespace MenuItems
