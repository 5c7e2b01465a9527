// What a page (or a control on it) may ask of the window that shows it: menu items and menu handlers.
// The main window provides it; pages never include the application's own classes.
#pragma once

#include <QString>
#include <functional>

class QAction;
class QObject;
class QWidget;

class PageHost {
public:
    virtual ~PageHost();

    // The menu item by its name ("EditUndo", "EditCut", "EditCopy", "EditPaste", ...), or null.
    virtual QAction* MenuItem(const QString& name) const = 0;
    // The handler runs when the item is chosen, while the owner lives; answering true ends the command.
    // Handlers attached later run first.
    virtual void AttachMenuHandler(const QString& itemName, QObject* owner,
                                   std::function<bool()> handler) = 0;
    // The window the page is shown in.
    virtual QWidget* HostWindow() = 0;

    // The open window's host, or null when no window is open (a page made on its own in a test).
    static PageHost* Current();
    static void SetCurrent(PageHost* host);
};
