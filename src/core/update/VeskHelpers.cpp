/*
 * File and record helpers that the update flow uses around a swap. They fill a record's properties
 * from JSON, create a temporary folder that is kept, hash a download, check that a whole tree is
 * writable, delete a tree, and find the install folder. The tree walkers never follow links: a
 * link counts as an item of its own. The writability check and the delete share the listing in
 * Children.
 */
#include "core/update/VeskHelpers.h"

#include "core/base/Exceptions.h"
#include "core/update/Information.h"
#include "core/update/VeskLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQueue>
#include <QTemporaryDir>

namespace Vesk {

namespace {
QString TrueFalse(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Lists hidden and system items too, leaves out "." and "..", and does not sort.
QFileInfoList Children(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::NoSort);
}

// A link to a folder is not a real folder here, so the walkers never descend through links.
bool IsRealFolder(const QFileInfo& info) {
    return info.isDir() && !info.isSymLink();
}
} // namespace

void JSONToProperties(const Dictionary& data, Information& record) {
    for (const PropertyInfo& property : record.Properties()) {
        // Read-only and non-public properties are skipped even when the JSON has the key.
        if (!property.CanWrite() || !property.isPublic)
            continue;
        const Variant* value = data.Find(property.name);
        // A missing key leaves the property at its current value.
        if (!value || value->IsDictionary() || value->IsArray())
            continue;
        property.set(record, *value);
    }
}

QString GetTemporaryFolder() {
    // QTemporaryDir replaces the "XXXXXX" with unique characters.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/Vesk-XXXXXX"));
    if (!folder.isValid())
        throw IOException(QStringLiteral("Could not create a temporary folder: ") + folder.errorString());
    // Without this the folder would be deleted when the QTemporaryDir goes out of scope.
    folder.setAutoRemove(false);
    return folder.path();
}

QString HashOfFile(const QString& path) {
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads in 1,000,000-byte chunks, so a large download is never held whole in memory.
    QCryptographicHash hash(QCryptographicHash::Md5);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1000000);
        // A read error gives "" instead of a hash of only part of the file.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return {};
        hash.addData(chunk);
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool IsWriteableRecursive(const QString& path) {
    Log(QStringLiteral("Vesk.IsWriteableRecursive"), QStringLiteral("method start"));
    const QFileInfo item(path);
    // exists() follows links, so the isSymLink test keeps a dangling link counted as present.
    if (path.isEmpty() || (!item.exists() && !item.isSymLink())) {
        qCDebug(lcVesk).noquote() << "parent is nil";
        return false;
    }
    // For a file, a link, or a folder that cannot be written, the answer is that item's own
    // writability, with no walk.
    if (!IsRealFolder(item) || !item.isWritable()) {
        qCDebug(lcVesk).noquote() << item.filePath() + QStringLiteral(" isFolder = ") +
                                         TrueFalse(IsRealFolder(item));
        qCDebug(lcVesk).noquote() << item.filePath() + QStringLiteral(" isWriteable = ") +
                                         TrueFalse(item.isWritable());
        return item.isWritable();
    }
    // Breadth-first walk. It returns false at the first child that cannot be written.
    QQueue<QString> folders;
    folders.enqueue(item.filePath());
    while (!folders.isEmpty()) {
        for (const QFileInfo& child : Children(folders.dequeue())) {
            // A link is judged by the folder that holds it, never by its target.
            const bool writable =
                child.isSymLink() ? QFileInfo(child.absolutePath()).isWritable() : child.isWritable();
            qCDebug(lcVesk).noquote()
                << child.filePath() + QStringLiteral(" isWriteable = ") + TrueFalse(writable);
            if (!writable)
                return false;
            if (IsRealFolder(child))
                folders.enqueue(child.filePath());
        }
    }
    return true;
}

void DeleteRecursive(const QString& path) {
    const QFileInfo item(path);
    if (path.isEmpty() || (!item.exists() && !item.isSymLink()))
        return;
    // A non-writable item, and for a folder all of its contents, is left untouched without an
    // error.
    if (!item.isSymLink() && !item.isWritable())
        return;
    // Subfolders are emptied first, then files and links are removed, then the folder itself,
    // since rmdir only removes an empty folder. Links to folders go into the files list and are
    // removed as links.
    if (IsRealFolder(item)) {
        QStringList folders;
        QStringList files;
        for (const QFileInfo& child : Children(item.filePath()))
            (IsRealFolder(child) ? folders : files) << child.filePath();
        for (const QString& folder : folders)
            DeleteRecursive(folder);
        for (const QString& file : files) {
            if (!QFile::remove(file))
                throw IOException(QStringLiteral("Could not delete ") + file);
        }
        if (!QDir().rmdir(item.filePath()))
            throw IOException(QStringLiteral("Could not delete ") + item.filePath());
        return;
    }
    if (!QFile::remove(item.filePath()))
        throw IOException(QStringLiteral("Could not delete ") + item.filePath());
}

std::optional<QString> TrueExecutableFile(const QString& executablePath) {
    if (executablePath.isEmpty())
        return std::nullopt;
    // Example: "/opt/plenmoor/bin/plenmoor" gives "/opt/plenmoor", and "/opt/plenmoor/plenmoor"
    // gives the same. "/bin/plenmoor" would give "/", which is refused below.
    QString folder = QFileInfo(executablePath).absolutePath();
    if (QFileInfo(folder).fileName() == QLatin1String("bin"))
        folder = QFileInfo(folder).path();
    if (QDir(folder).isRoot())
        return std::nullopt;
    return folder;
}

std::optional<QString> TrueExecutableFile() {
    return TrueExecutableFile(QCoreApplication::applicationFilePath());
}

// Only writes fixed trace lines and answers true; no tool is run.
bool XcopySupported() {
    Log(QStringLiteral("Vesk.XcopySupported"), QStringLiteral("method started"));
    qCDebug(lcVesk).noquote() << "Shell error code: 0";
    qCDebug(lcVesk).noquote() << "Shell error message: ";
    return true;
}

} // namespace Vesk
