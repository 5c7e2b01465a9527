// The spelling dictionary of the user's language through Hunspell, with the user's own words added to it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <memory>
#include <vector>

class Hunspell;

class SpellChecker : public QObject {
    Q_OBJECT
public:
    // A word of a text: where it starts and how many characters it has.
    struct Word {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    // The checker of the user's locale, or of en_US where that has no dictionary; null when neither is
    // installed. Built on first use and shared by every text area.
    static std::shared_ptr<SpellChecker> Shared();
    // Where the dictionaries are looked for; an empty folder puts back the system's. Drops the shared
    // checker.
    static void SetDictionaryFolder(const QString& folder);
    static QString DictionaryFolder();
    // The ".aff" path (without its extension) of the dictionary for the locale, or an empty text.
    static QString DictionaryFor(const QString& folder, const QString& localeName);
    // The personal word list: one word per line, in the program's data folder.
    static QString PersonalWordListPath();

    // The words worth checking: runs of letters (with inner apostrophes), no numbers.
    static std::vector<Word> Words(const QString& text);

    // The checker of the dictionary at the base path (".aff" and ".dic" beside each other); null when it is
    // missing or in an encoding this program cannot convert to.
    static std::shared_ptr<SpellChecker> Open(const QString& dictionaryBase);
    ~SpellChecker() override;

    bool IsCorrect(const QString& word) const;
    // At most five, the likeliest first.
    QStringList Suggestions(const QString& word) const;
    // Accepts the word from now on and keeps it in the personal word list. False, with the reason in
    // error, when the list could not be written; the word is accepted for this session all the same.
    bool AddWord(const QString& word, QString* error = nullptr);

signals:
    void WordAdded(const QString& word);

private:
    SpellChecker() = default;
    // The word in the dictionary's encoding; false when that encoding cannot hold it.
    bool Encode(const QString& word, std::string* out) const;
    void LoadPersonalWords();
    void Accept(const QString& word);

    std::unique_ptr<Hunspell> mHunspell;
    QStringConverter::Encoding mEncoding = QStringConverter::Utf8;
};
