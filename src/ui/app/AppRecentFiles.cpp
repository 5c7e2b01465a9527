// The application's recent documents: File > Open Recent and the list kept in the preferences.
#include "ui/app/App.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Json.h"
#include "core/document/Preferences.h"
#include "ui/app/MainMenuBar.h"
#include "ui/app/OpenRecentMenuItem.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <sys/stat.h>

namespace {

// Paths that differ only in case name one file only where the file system ignores case: then both
// exist and are the same file.
bool SamePath(const QString& a, const QString& b) {
    if (a == b)
        return true;
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

void App::AddToRecentFiles(const QString& path, bool updateList) {
    if (path.isEmpty())
        return;
    QMenu* recent = mMenuBar->Submenu(QStringLiteral("FileOpenRecent"));
    const QList<QAction*> items = recent->actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        auto* item = qobject_cast<OpenRecentMenuItem*>(items.at(i));
        if (item && SamePath(item->Path(), path)) {
            recent->removeAction(item);
            // The item may be the one whose choice is opening the document right now.
            item->deleteLater();
            break;
        }
    }
    auto* item = new OpenRecentMenuItem(path, recent);
    connect(item, &QAction::triggered, this,
            [this, path] { RunGuarded([this, &path] { OpenRecentItem_Action(path); }); });
    recent->insertAction(recent->actions().value(0), item);

    if (updateList) {
        for (qsizetype i = 0; i < RecentFiles.size(); ++i) {
            if (SamePath(RecentFiles.at(i), path)) {
                RecentFiles.removeAt(i);
                break;
            }
        }
        RecentFiles.insert(0, path);
    }
}

void App::PopulateRecentFiles() {
    Module_Preferences::Prefs* prefs = Module_Preferences::Preferences();
    if (!prefs)
        throw NilObjectException(QStringLiteral("The preferences are not loaded"));
    // Text that is not a JSON array fails here, before either list is touched.
    const VariantArray stored =
        Json::Parse(prefs->Get(QStringLiteral("RecentFiles")).StringValue()).ArrayValue();
    RecentFiles.clear();
    for (qsizetype i = stored.LastIndex(); i >= 0; --i) {
        const QString path = stored.At(i).StringValue();
        RecentFiles.insert(0, path);
        AddToRecentFiles(path, false);
    }
}

bool App::OpenRecentClear_Action() {
    QMenu* recent = mMenuBar->Submenu(QStringLiteral("FileOpenRecent"));
    const QList<QAction*> items = recent->actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (auto* item = qobject_cast<OpenRecentMenuItem*>(items.at(i))) {
            recent->removeAction(item);
            item->deleteLater();
        }
    }
    RecentFiles.clear();
    return true;
}

bool App::OpenRecentItem_Action(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        // Deleted or moved since it was opened; the item stays.
        MsgBox(QStringLiteral("Unable to open file ") + path);
        return true;
    }
    Event_OpenDocument(path);
    return true;
}
