/*
 * Asks, through the program's Dialogs instance, whether an existing file at the path may be
 * overwritten. When there is nothing to replace, it answers without asking.
 */
#include "ui/controls/ConfirmReplace.h"

#include "core/base/Dialogs.h"

#include <QDir>
#include <QFileInfo>

bool ConfirmReplace(const QString& path, QObject* parent) {
    const QFileInfo target(path);
    // A folder is not replaced: the write that follows refuses it with its own message.
    if (!target.exists() || target.isDir())
        return true;
    Dialogs::AlertRequest question;
    question.icon = Dialogs::Icon::Caution;
    question.message = QLatin1Char('"') + target.fileName() +
                       QStringLiteral("\" already exists. Do you want to replace it?");
    question.explanation = QStringLiteral("A file with the same name already exists in \"") +
                           QDir::toNativeSeparators(target.absolutePath()) +
                           QStringLiteral("\". Replacing it will overwrite its current contents.");
    question.actionCaption = QStringLiteral("Replace");
    question.cancelCaption = QStringLiteral("Cancel");
    question.parent = parent;
    // Only the Replace button counts as yes; Cancel or any other way of closing the alert returns
    // false.
    return Dialogs::Instance().Alert(question) == Dialogs::Action;
}
