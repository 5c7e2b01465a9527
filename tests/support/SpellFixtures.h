// Small Hunspell dictionaries written by the tests, and a guard that points spell checking at them.
#pragma once

#include "HookGuard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QSemaphore;
class QTextDocument;
class SpellChecker;

namespace SpellFixtures {

// The everyday words the tests type, spelled right.
QStringList CommonWords();

// Writes <folder>/<name>.aff and .dic holding the words, in the encoding named the way Hunspell names it
// ("UTF-8" or "ISO8859-1"). Returns the base path.
QString WriteDictionary(const QString& folder, const QString& name, const QStringList& words,
                        const QByteArray& encoding = "UTF-8");

// Removes the personal word list, so that each test starts without added words.
void ForgetPersonalWords();
// Puts these bytes where the personal word list is kept.
void WritePersonalWords(const QByteArray& bytes);

// The words of the document drawn with a red wavy underline, in text order.
QStringList Marked(const QTextDocument* document);

// Runs the event loop until the shared checker is built, and its receivers' queued first passes have run;
// false when that takes past a few seconds.
bool WaitUntilBuilt();
// Asks for the shared checker and waits until it is built; null when no dictionary is installed.
std::shared_ptr<SpellChecker> SharedWhenBuilt();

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

// Holds every build of the shared checker on its worker thread until Release() or the guard's end.
class SpellBuildHold {
public:
    SpellBuildHold();
    ~SpellBuildHold();
    SpellBuildHold(const SpellBuildHold&) = delete;
    SpellBuildHold& operator=(const SpellBuildHold&) = delete;
    void Release();

private:
    std::shared_ptr<QSemaphore> mGate;
};
