/*
 * Builds the File, Edit and Help menus as parentless QMenu objects held in mMenus and deleted with
 * this object, and finds any item or submenu by object name. Every item's trigger calls Run with
 * its name under RunGuarded; Run tries the attached handlers for that name, newest first, until
 * one returns true, then passes Edit commands to the focused widget. A handler is tied to an owner
 * object and is skipped, then dropped, once that owner is destroyed. AddTo puts the menus on a
 * QMenuBar, and Instance reaches this object through AppServices.
 */
#include "ui/app/MainMenuBar.h"

#include "core/base/Exceptions.h"
#include "ui/app/AppServices.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

MainMenuBar::MainMenuBar() {
    // The call order sets the order of mMenus and so of the menus in the bar.
    FileMenu();
    EditMenu();
    HelpMenu();
}

MainMenuBar::~MainMenuBar() {
    // The menus have no parent; deleting them also frees their items and the Open Recent submenu,
    // which are their children.
    qDeleteAll(mMenus);
}

MainMenuBar& MainMenuBar::Instance() {
    AppServices* services = AppServices::Current();
    if (!services)
        throw NilObjectException(QStringLiteral("The application object does not exist"));
    return services->MenuBar();
}

void MainMenuBar::AddTo(QMenuBar* bar) const {
    for (QMenu* menu : mMenus)
        bar->addMenu(menu);
}

QMenu* MainMenuBar::NewMenu(const QString& name, const QString& text) {
    auto* menu = new QMenu(text);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    connect(menu, &QMenu::aboutToShow, this, &MainMenuBar::EnableMenuItems);
    mMenus.append(menu);
    return menu;
}

QAction* MainMenuBar::NewItem(QMenu* parent, const QString& name, const QString& text,
                              const QString& shortcut) {
    auto* item = new QAction(text, parent);
    item->setObjectName(name);
    if (!shortcut.isEmpty())
        item->setShortcut(QKeySequence(shortcut));
    // Reported here, so that no exception unwinds through the menu's own code.
    connect(item, &QAction::triggered, this, [this, name] { RunGuarded([this, &name] { Run(name); }); });
    parent->addAction(item);
    return item;
}

QAction* MainMenuBar::NewSeparator(QMenu* parent, const QString& name) {
    QAction* separator = parent->addSeparator();
    separator->setObjectName(name);
    return separator;
}

void MainMenuBar::FileMenu() {
    QMenu* file = NewMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    NewItem(file, QStringLiteral("FileOpen"), QStringLiteral("&Open"), QStringLiteral("Ctrl+O"));
    // A child of the File menu and not in mMenus, so Submenu finds it through findChild and it is
    // deleted with File.
    auto* recent = new QMenu(QStringLiteral("Open Recent"), file);
    recent->setObjectName(QStringLiteral("FileOpenRecent"));
    recent->menuAction()->setObjectName(QStringLiteral("FileOpenRecent"));
    // A recent document shortened to fit shows its whole path here.
    recent->setToolTipsVisible(true);
    connect(recent, &QMenu::aboutToShow, this, &MainMenuBar::EnableMenuItems);
    file->addMenu(recent);
    // Separator and Clear come first; AddToRecentFiles inserts each document before the first
    // action, so documents stay above them.
    NewSeparator(recent, QStringLiteral("UntitledSeparator"));
    NewItem(recent, QStringLiteral("OpenRecentClear"), QStringLiteral("Clear"));
    NewSeparator(file, QStringLiteral("UntitledSeparator0"));
    NewItem(file, QStringLiteral("FileSave"), QStringLiteral("&Save"), QStringLiteral("Ctrl+S"));
    NewItem(file, QStringLiteral("FileSaveAs"), QStringLiteral("Sav&e As..."));
    NewSeparator(file, QStringLiteral("UntitledSeparator1"));
    QAction* quit =
        NewItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Ctrl+Q"));
    // QuitRole here and AboutRole below let Qt move the item to the application menu on macOS.
    quit->setMenuRole(QAction::QuitRole);
}

void MainMenuBar::EditMenu() {
    QMenu* edit = NewMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    NewItem(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
    NewSeparator(edit, QStringLiteral("EditSeparator1"));
    NewItem(edit, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X"));
    NewItem(edit, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"));
    NewItem(edit, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"));
    NewItem(edit, QStringLiteral("EditClear"), QStringLiteral("&Delete"));
    NewSeparator(edit, QStringLiteral("EditSeparator2"));
    NewItem(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Ctrl+A"));
}

void MainMenuBar::HelpMenu() {
    QMenu* help = NewMenu(QStringLiteral("HelpMenu"), QStringLiteral("Help"));
    QAction* about = NewItem(help, QStringLiteral("AboutItem"), QStringLiteral("About Program"));
    about->setMenuRole(QAction::AboutRole);
}

QAction* MainMenuBar::Item(const QString& name) const {
    // Menus are searched in mMenus order and the first match wins, so a name used twice resolves
    // to the earlier menu.
    for (QMenu* menu : mMenus) {
        if (menu->menuAction()->objectName() == name)
            return menu->menuAction();
        // findChild searches recursively, so items in Open Recent are found too.
        if (auto* item = menu->findChild<QAction*>(name))
            return item;
    }
    return nullptr;
}

QMenu* MainMenuBar::Submenu(const QString& name) const {
    for (QMenu* menu : mMenus) {
        if (menu->objectName() == name)
            return menu;
        if (auto* submenu = menu->findChild<QMenu*>(name))
            return submenu;
    }
    return nullptr;
}

void MainMenuBar::AttachHandler(const QString& itemName, QObject* owner, std::function<bool()> handler) {
    // Appended; Run walks from the end, so the handler attached last for an item is tried first.
    mHandlers.push_back({itemName, owner, std::move(handler)});
    if (owner) {
        // Every destroyed owner triggers one sweep that drops all handlers whose owner is gone.
        connect(owner, &QObject::destroyed, this,
                [this] { std::erase_if(mHandlers, [](const Handler& h) { return h.owner.isNull(); }); });
    }
}

void MainMenuBar::Run(const QString& itemName) {
    // A handler may attach or drop handlers, so walk a copy.
    const std::vector<Handler> handlers = mHandlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if (it->item != itemName || it->owner.isNull())
            continue;
        // True means handled; false passes the name to the next older handler.
        if (it->run())
            return;
    }
    // Reached when no handler took the item, e.g. EditCopy with none attached calls the focused
    // widget's copy().
    RunInFocusWidget(itemName);
}

bool MainMenuBar::RunInFocusWidget(const QString& itemName) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (itemName == QLatin1String("EditClear")) {
        // Delete is sent as a key press; the result is whether the widget accepted it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        return QApplication::sendEvent(focus, &press);
    }
    static const struct {
        const char* item;
        const char* slot;
    } kTextCommands[] = {{"EditUndo", "undo"},
                         {"EditCut", "cut"},
                         {"EditCopy", "copy"},
                         {"EditPaste", "paste"},
                         {"EditSelectAll", "selectAll"}};
    for (const auto& entry : kTextCommands) {
        if (itemName != QLatin1String(entry.item))
            continue;
        const QByteArray signature = QByteArray(entry.slot) + "()";
        // A widget without the slot, such as a push button, gives false instead of a failed
        // invoke.
        if (focus->metaObject()->indexOfMethod(signature.constData()) < 0)
            return false;
        return QMetaObject::invokeMethod(focus, entry.slot);
    }
    return false;
}

namespace MenuItems {
QAction* AboutItem() {
    // Each helper throws through Instance when no application object exists, and gives null for a
    // name not found.
    return MainMenuBar::Instance().Item(QStringLiteral("AboutItem"));
}
QAction* EditPaste() {
    return MainMenuBar::Instance().Item(QStringLiteral("EditPaste"));
}
QAction* EditCopy() {
    return MainMenuBar::Instance().Item(QStringLiteral("EditCopy"));
}
QAction* EditCut() {
    return MainMenuBar::Instance().Item(QStringLiteral("EditCut"));
}
QAction* EditUndo() {
    return MainMenuBar::Instance().Item(QStringLiteral("EditUndo"));
}
QMenu* FileOpenRecent() {
    return MainMenuBar::Instance().Submenu(QStringLiteral("FileOpenRecent"));
}
} // namespace MenuItems
