#include "core/platform/SpellChecker.h"

#include "core/base/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBoundaryFinder>
#include <hunspell.hxx>
#include <optional>

namespace {

const QString kSystemFolder = QStringLiteral("/usr/share/hunspell");
const QString kFallbackLocale = QStringLiteral("en_US");
// Hunspell gives up on longer words anyway, and its suggestions grow slow with length.
constexpr qsizetype kMaxWordLength = 64;
// The personal list is read whole; a list past this size is not one this program wrote.
constexpr qint64 kMaxListBytes = 1 << 20;
constexpr int kMaxSuggestions = 5;

QString& FolderOverride() {
    static QString folder;
    return folder;
}

std::shared_ptr<SpellChecker>& SharedChecker() {
    static std::shared_ptr<SpellChecker> checker;
    return checker;
}

bool& SharedLookedUp() {
    static bool lookedUp = false;
    return lookedUp;
}

bool HasDictionary(const QString& base) {
    return QFileInfo(base + QStringLiteral(".aff")).isFile() &&
           QFileInfo(base + QStringLiteral(".dic")).isFile();
}

// Hunspell writes "ISO8859-1" where Qt expects "ISO-8859-1".
std::optional<QStringConverter::Encoding> EncodingNamed(const std::string& hunspellName) {
    QByteArray name = QByteArray::fromStdString(hunspellName).trimmed().toUpper();
    if (name.startsWith("ISO8859"))
        name.insert(3, '-');
    return QStringConverter::encodingForName(name.constData());
}

// Curly apostrophes are how word processors write them; the dictionaries know the straight one.
QString Normalised(const QString& word) {
    QString normalised = word;
    normalised.replace(QChar(0x2019), QLatin1Char('\''));
    return normalised;
}

bool IsApostrophe(QChar c) {
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

QStringList ReadWordList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes)
        return {};
    QStringList words;
    const QStringList lines = QString::fromUtf8(file.read(kMaxListBytes)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString word = line.trimmed();
        if (!word.isEmpty() && word.size() <= kMaxWordLength && !words.contains(word))
            words << word;
    }
    return words;
}

} // namespace

std::shared_ptr<SpellChecker> SpellChecker::Shared() {
    if (!SharedLookedUp()) {
        SharedLookedUp() = true;
        const QString base = DictionaryFor(DictionaryFolder(), QLocale::system().name());
        if (!base.isEmpty())
            SharedChecker() = Open(base);
    }
    return SharedChecker();
}

void SpellChecker::SetDictionaryFolder(const QString& folder) {
    FolderOverride() = folder;
    SharedChecker().reset();
    SharedLookedUp() = false;
}

QString SpellChecker::DictionaryFolder() {
    return FolderOverride().isEmpty() ? kSystemFolder : FolderOverride();
}

QString SpellChecker::DictionaryFor(const QString& folder, const QString& localeName) {
    for (const QString& name : {localeName, kFallbackLocale}) {
        const QString base = QDir(folder).filePath(name);
        if (!name.isEmpty() && HasDictionary(base))
            return base;
    }
    return {};
}

QString SpellChecker::PersonalWordListPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("PersonalDictionary.txt"));
}

std::vector<SpellChecker::Word> SpellChecker::Words(const QString& text) {
    std::vector<Word> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        qsizetype first = start;
        qsizetype last = end;
        start = end;
        while (first < last && IsApostrophe(text.at(first)))
            ++first;
        while (last > first && IsApostrophe(text.at(last - 1)))
            --last;
        bool letters = false;
        bool digits = false;
        for (qsizetype i = first; i < last; ++i) {
            letters = letters || text.at(i).isLetter();
            digits = digits || text.at(i).isDigit();
        }
        if (letters && !digits)
            words.push_back({first, last - first});
    }
    return words;
}

std::shared_ptr<SpellChecker> SpellChecker::Open(const QString& dictionaryBase) {
    if (!HasDictionary(dictionaryBase))
        return nullptr;
    const QByteArray aff = QFile::encodeName(dictionaryBase + QStringLiteral(".aff"));
    const QByteArray dic = QFile::encodeName(dictionaryBase + QStringLiteral(".dic"));
    std::shared_ptr<SpellChecker> checker(new SpellChecker);
    checker->mHunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
    const auto encoding = EncodingNamed(checker->mHunspell->get_dict_encoding());
    if (!encoding) {
        qWarning("Spell checking is off: the dictionary %s is in the encoding %s", aff.constData(),
                 checker->mHunspell->get_dict_encoding().c_str());
        return nullptr;
    }
    checker->mEncoding = *encoding;
    checker->LoadPersonalWords();
    return checker;
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::Encode(const QString& word, std::string* out) const {
    // UTF-8 holds every character; this is the path of every keystroke with the usual dictionaries.
    if (mEncoding == QStringConverter::Utf8) {
        *out = word.toStdString();
        return true;
    }
    QStringEncoder encoder(mEncoding);
    const QByteArray bytes = encoder.encode(word);
    // An encoding that cannot hold a character puts a stand-in there; the round trip shows it.
    if (encoder.hasError() || QStringDecoder(mEncoding).decode(bytes) != word)
        return false;
    *out = bytes.toStdString();
    return true;
}

bool SpellChecker::IsCorrect(const QString& word) const {
    std::string encoded;
    // A word the dictionary cannot even write down is not one it can judge.
    if (word.size() > kMaxWordLength || !Encode(Normalised(word), &encoded))
        return true;
    return mHunspell->spell(encoded);
}

QStringList SpellChecker::Suggestions(const QString& word) const {
    std::string encoded;
    if (word.size() > kMaxWordLength || !Encode(Normalised(word), &encoded))
        return {};
    QStringList suggestions;
    QStringDecoder decoder(mEncoding);
    for (const std::string& suggestion : mHunspell->suggest(encoded)) {
        if (suggestions.size() == kMaxSuggestions)
            break;
        suggestions << decoder.decode(QByteArray::fromStdString(suggestion));
    }
    return suggestions;
}

bool SpellChecker::AddWord(const QString& word, QString* error) {
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxWordLength)
        return true;
    Accept(trimmed);
    emit WordAdded(trimmed);
    // Read again first, so that words that another running copy of the program added meanwhile are kept.
    const QString path = PersonalWordListPath();
    QStringList words = ReadWordList(path);
    if (words.contains(trimmed))
        return true;
    words << trimmed;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    return SafeWrite::WriteWholeFile(path, (words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                                     error);
}

void SpellChecker::LoadPersonalWords() {
    for (const QString& word : ReadWordList(PersonalWordListPath()))
        Accept(word);
}

void SpellChecker::Accept(const QString& word) {
    std::string encoded;
    if (Encode(Normalised(word), &encoded))
        mHunspell->add(encoded);
}
