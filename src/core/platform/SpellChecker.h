// The spelling dictionary of the user's language through Hunspell, with the user's own words added to it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class SpellChecker : public QObject {
    Q_OBJECT
public:
    // A word of a text: where it starts and how many characters it has.
    struct Word {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    // How far the checker shared by every text area is.
    enum class SharedState { NotAsked, Building, Built };

    // Hands the checker of the user's locale, or of en_US where that has no dictionary, to ready on the
    // window's thread: at once when it is built, else once a worker thread has built it, so that neither
    // start-up nor typing waits for the dictionary, and the end of the run waits at most briefly for a
    // stuck build. Never called when neither dictionary is installed, nor once the context is gone.
    static void WhenShared(QObject* context, std::function<void(const std::shared_ptr<SpellChecker>&)> ready);
    static SharedState SharedStatus();
    // Waits until no build runs, a dropped one included, but at most that long; false when one still does.
    static bool WaitForBuilds(std::chrono::milliseconds longest);
    // Where the dictionaries are looked for; an empty folder puts back the system's. Drops the shared
    // checker, and the one being built.
    static void SetDictionaryFolder(const QString& folder);
    static QString DictionaryFolder();
    // The ".aff" path (without its extension) of the dictionary for the locale, or an empty text.
    static QString DictionaryFor(const QString& folder, const QString& localeName);
    // The personal word list: one word per line, in the program's data folder.
    static QString PersonalWordListPath();
    // Runs on the worker thread before it builds the shared checker, so that a test can hold the build.
    static void SetBeforeBuildForTesting(std::function<void()> hook);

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
    // error, when the list could not be written, or could not be read whole and is then left as it is;
    // the word is accepted for this session all the same.
    bool AddWord(const QString& word, QString* error = nullptr);

signals:
    void WordAdded(const QString& word);

private:
    struct Parts;
    // Touches no state of the window's thread, so that a worker thread can build the parts.
    static std::unique_ptr<Parts> Build(const QString& dictionaryBase, const QString& listPath);
    // The shared checker's build on its own thread, and its handing over on the window's thread.
    static void BuildShared(int generation, const QString& base, const QString& listPath,
                            const std::function<void()>& hook);
    static void TakeOver(int generation, const std::shared_ptr<Parts>& parts);
    explicit SpellChecker(std::unique_ptr<Parts> parts);
    static bool Encode(const Parts& parts, const QString& word, std::string* out);
    static void Accept(Parts& parts, const QString& word);
    // Reads the personal list into the parts and accepts its words; false, with the reason in error, when
    // the list is there but cannot be read whole.
    static bool LoadWordList(Parts& parts, const QString& path, QString* error);

    std::unique_ptr<Parts> mParts;
};
