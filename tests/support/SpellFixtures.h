// Small Hunspell dictionaries written by the tests, and a guard that points spell checking at them.
#pragma once

#include "HookGuard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace SpellFixtures {

// The everyday words the tests type, spelled right.
QStringList CommonWords();

// Writes <folder>/<name>.aff and .dic holding the words, in the encoding named the way Hunspell names it
// ("UTF-8" or "ISO8859-1"). Returns the base path.
QString WriteDictionary(const QString& folder, const QString& name, const QStringList& words,
                        const QByteArray& encoding = "UTF-8");

// Removes the personal word list, so that each test starts without added words.
void ForgetPersonalWords();

} // namespace SpellFixtures

// Spell checking looks in a folder of its own for the guard's lifetime: an en_US dictionary of the common
// words, or no dictionary at all.
class DictionaryFolderGuard : public HookGuard {
public:
    enum class Content { CommonWords, Empty };
    explicit DictionaryFolderGuard(Content content = Content::CommonWords);
    QString Folder() const { return mFolder.path(); }

private:
    QTemporaryDir mFolder;
};
