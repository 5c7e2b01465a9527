// The main window's half of the document's life cycle: saving, the title and the prompt before the
// document goes.
#include "ui/app/MainWindow.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"
#include "core/document/FileTypes.h"
#include "core/platform/FileDialogFolder.h"
#include "ui/controls/ConfirmReplace.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {

const QString kNewRoster = QStringLiteral("New Roster");

bool EndsWithExtension(const QString& name, const QString& extension) {
    return name.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0;
}

// The three-button question asked before a document with unsaved changes goes.
int AskToSave(const QString& message, QObject* parent) {
    Dialogs::AlertRequest question;
    question.message = message;
    question.actionCaption = QStringLiteral("&Save");
    question.cancelCaption = QStringLiteral("Cancel");
    question.alternateCaption = QStringLiteral("&Don't Save");
    question.parent = parent;
    return Dialogs::Instance().Alert(question);
}

// Asked before a save would write over what another program (or another copy of this one) saved into the
// document's file since this one opened or last saved it.
int AskAboutChangedFile(const QString& path, QObject* parent) {
    Dialogs::AlertRequest question;
    question.icon = Dialogs::Icon::Caution;
    question.message =
        QLatin1Char('"') + QFileInfo(path).fileName() +
        QStringLiteral("\" was changed outside this window since you opened or last saved it.");
    question.explanation = QStringLiteral(
        "Saving over it replaces those changes with this document. Choose Save As... to keep both.");
    question.actionCaption = QStringLiteral("Save As...");
    question.cancelCaption = QStringLiteral("Cancel");
    question.alternateCaption = QStringLiteral("Save Over It");
    question.parent = parent;
    return Dialogs::Instance().Alert(question);
}

// Past this many characters a folder named in a question gives up its middle.
constexpr qsizetype kFolderChars = 60;

// The folder with those between its first one and the ones nearest the file put as "…", so that the
// question stays readable; the nearest folder is kept whole whatever its length.
QString ElidedFolder(const QString& folder) {
    if (folder.size() <= kFolderChars)
        return folder;
    const QStringList parts = folder.split(QLatin1Char('/'));
    // "/home" of "/home/u/...": the root's empty name and the first folder.
    const qsizetype headParts = parts.constFirst().isEmpty() ? 2 : 1;
    const QString head = parts.mid(0, headParts).join(QLatin1Char('/')) + QStringLiteral("/\u2026/");
    qsizetype tailStart = parts.size() - 1;
    qsizetype length = head.size() + parts.constLast().size();
    while (tailStart - 1 > headParts && length + 1 + parts.at(tailStart - 1).size() <= kFolderChars)
        length += 1 + parts.at(--tailStart).size();
    if (tailStart <= headParts)
        return folder;
    return head + parts.mid(tailStart).join(QLatin1Char('/'));
}

// The folders of two files of one name, as the question tells them apart: shortened where that still
// leaves them different, else whole.
std::pair<QString, QString> DistinctFolders(const QFileInfo& one, const QFileInfo& other) {
    std::pair<QString, QString> folders{ElidedFolder(one.absolutePath()), ElidedFolder(other.absolutePath())};
    if (folders.first == folders.second)
        folders = {one.absolutePath(), other.absolutePath()};
    return {QDir::toNativeSeparators(folders.first), QDir::toNativeSeparators(folders.second)};
}

using Module_Global::Quoted;

} // namespace

bool MainWindow::SaveIntoOwnFile(const QString& file) {
    // The save judges the file once it holds it, after any wait for another copy's save, and lets go of it
    // before the question: no one waits on an answer. Save Over It replaces the file as it stood when
    // asked; changed again meanwhile, it is asked about again.
    Module_Database::FileState known = Module_Database::MainDatabaseFileState();
    for (;;) {
        try {
            return Module_Database::ExportDatabaseOver(file, known);
        } catch (const Module_Database::FileChangedOutsideException& e) {
            known = e.State();
        }
        // Unless saved after all, what this window shows is not what its file holds: quitting or opening
        // another document asks first.
        switch (AskAboutChangedFile(file, this)) {
        case Dialogs::Alternate:
            continue;
        case Dialogs::Action:
            // The document moves to the new file, so that its next save does not meet the same question.
            if (DoSaveAs(true))
                return true;
            break;
        default:
            break;
        }
        Module_Database::SetChanged(true);
        return false;
    }
}

bool MainWindow::DoSave() {
    bool result = false;
    try {
        const QString file = Module_Database::MainDatabaseFile();
        if (file.isEmpty()) {
            result = DoSaveAs(true);
            if (result)
                Module_Database::SetChanged(false);
            return result;
        }
        result = SaveIntoOwnFile(file);
        if (result)
            Module_Database::SetChanged(false);
    } catch (const IOException&) {
        Module_Database::SetChanged(true);
        MsgBox(QStringLiteral("Save failed!"));
        result = false;
    }
    UpdateWindowTitle();
    return result;
}

bool MainWindow::DoSaveAs(bool setMainFile) {
    const QString extension = DocumentExtension();
    Dialogs::FileRequest request;
    request.prompt =
        QStringLiteral("Save the ") + Module_Global::ActiveApp().Name + QStringLiteral(" document as:");
    request.suggestedName = kNewRoster + extension;
    request.initialFolder = FileDialogFolder::StartFolder();
    request.filters = {FileTypes1::PlenmoorDatabase().DialogFilter()};
    request.parent = this;
    QString chosen = Dialogs::Instance().SaveFile(request);
    if (chosen.isEmpty())
        return false;
    if (QFileInfo(chosen).isDir()) {
        MsgBox(QStringLiteral("You chose a folder."));
        return false;
    }
    if (!QFileInfo::exists(chosen) && !EndsWithExtension(chosen, extension))
        chosen += extension;
    const QFileInfo target(chosen);
    if (target.isDir()) {
        MsgBox(QStringLiteral("You chose a folder."));
        return false;
    }
    // The file dialog leaves replacing to us: ask once the final name is known.
    if (!ConfirmReplace(chosen, this))
        return false;

    const bool written = Module_Database::ExportDatabase(chosen);
    // Only a file that now holds the document becomes its file.
    if (setMainFile && written) {
        Module_Database::SetMainDatabaseFile(QDir::toNativeSeparators(target.absoluteFilePath()));
        UpdateWindowTitle();
    }
    return written;
}

void MainWindow::UpdateWindowTitle() {
    const QString file = Module_Database::MainDatabaseFile();
    QString title = kNewRoster;
    if (!file.isEmpty()) {
        title = QFileInfo(file).fileName();
        const QString extension = DocumentExtension();
        if (EndsWithExtension(title, extension))
            title.chop(extension.size());
    }
    mDocumentTitle = title;
    // "[*]" marks where the unsaved-changes mark goes; a literal one is written twice.
    setWindowTitle(title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")) + QStringLiteral("[*]"));
}

bool MainWindow::Event_CancelClose(bool) {
    return KeepDocument(QStringLiteral("Save before closing?"), QStringLiteral("before quitting?"));
}

bool MainWindow::CancelOpen(const QString& otherFile) {
    const QString own = Module_Database::MainDatabaseFile();
    const QFileInfo ownInfo(own);
    const QFileInfo otherInfo(otherFile);
    const QString name = otherInfo.fileName();
    const QString before = QStringLiteral("before opening ") + name + QLatin1Char('?');
    // Naming the own file twice would read as if two documents were involved.
    const bool again = !own.isEmpty() && ownInfo == otherInfo;
    QString changesEnding = again ? QStringLiteral("before opening it again?") : before;
    // Two files of one name read as one unless their folders are named.
    if (!own.isEmpty() && !again && ownInfo.fileName() == name) {
        const auto [ownFolder, otherFolder] = DistinctFolders(ownInfo, otherInfo);
        changesEnding = QStringLiteral("in ") + Quoted(ownFolder) + QStringLiteral(" before opening ") +
                        name + QStringLiteral(" in ") + Quoted(otherFolder) + QLatin1Char('?');
    }
    return KeepDocument(QStringLiteral("Save ") + before, changesEnding);
}

bool MainWindow::KeepDocument(const QString& notSavedQuestion, const QString& changesEnding) {
    // Nothing was ever completely created or opened: there is nothing to save.
    if (!Module_Database::HasDocument())
        return false;

    const QString file = Module_Database::MainDatabaseFile();
    if (file.isEmpty()) {
        switch (AskToSave(QStringLiteral("This document has not been saved. ") + notSavedQuestion, this)) {
        case Dialogs::Alternate:
            return false;
        case Dialogs::Action:
            return !DoSave();
        default:
            return true;
        }
    }
    if (!Module_Database::Changed())
        return false;

    const QString name = QFileInfo(file).fileName();
    switch (AskToSave(
        QStringLiteral("Do you want to save changes to ") + name + QLatin1Char(' ') + changesEnding, this)) {
    case Dialogs::Alternate:
        return false;
    case Dialogs::Action:
        // A failed or declined write keeps the window open; a failure has said so.
        if (!SaveIntoOwnFile(file))
            return true;
        Module_Database::SetChanged(false);
        return false;
    default:
        return true;
    }
}
