/*
 * Picks the folder a file dialog starts in: the main database's folder, then the last document's
 * folder, then the user's Documents folder. The first that exists as a directory wins; otherwise
 * the home folder is used.
 */
#include "core/platform/FileDialogFolder.h"

#include "core/document/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace FileDialogFolder {

namespace {

QString FolderOf(const QString& file) {
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

} // namespace

QString StartFolder() {
    const QString candidates[] = {
        FolderOf(Module_Database::MainDatabaseFile()),
        FolderOf(Module_Database::LastDocumentFile()),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QDir::toNativeSeparators(QDir::cleanPath(folder));
    }
    return QDir::toNativeSeparators(QDir::homePath());
}

} // namespace FileDialogFolder
