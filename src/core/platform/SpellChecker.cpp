#include "core/platform/SpellChecker.h"

#include "core/base/SafeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringTokenizer>
#include <QTextBoundaryFinder>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <hunspell.hxx>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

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

// The checker every text area shares; only the window's thread touches this.
struct SharedBuild {
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(const std::shared_ptr<SpellChecker>&)> ready;
    };
    SpellChecker::SharedState state = SpellChecker::SharedState::NotAsked;
    std::shared_ptr<SpellChecker> checker;
    std::vector<Waiter> waiters;
    std::function<void()> beforeBuild;
};

SharedBuild& Shared() {
    static SharedBuild shared;
    return shared;
}

// A build well under way finishes before the process tears down what it uses; one stuck in a system call
// (a hung network home) is left behind after this.
constexpr auto kLongestBuildAtExit = std::chrono::seconds(2);

// What a build's thread shares with the window's thread. Never freed: a stuck build outlives the
// application, whose end does not wait for it.
struct Handoff {
    std::mutex mutex;
    std::condition_variable finished;
    // Guarded by the mutex: where a finished build is posted, null from the start of the application's
    // destruction on; and the builds not finished yet.
    QCoreApplication* application = nullptr;
    int running = 0;
    // Tells a build that a folder change made stale from the one asked for now.
    std::atomic<int> generation = 0;
};

Handoff& TheHandoff() {
    static Handoff* const handoff = new Handoff;
    return *handoff;
}

void ApplicationGone() {
    Handoff& handoff = TheHandoff();
    {
        const std::lock_guard lock(handoff.mutex);
        handoff.application = nullptr;
    }
    SpellChecker::WaitForBuilds(kLongestBuildAtExit);
}

// Counts a build in. Post routines run first in the application's destructor, so no build posts to it
// after that.
void BuildStarting() {
    Handoff& handoff = TheHandoff();
    const std::lock_guard lock(handoff.mutex);
    ++handoff.running;
    if (handoff.application == QCoreApplication::instance())
        return;
    handoff.application = QCoreApplication::instance();
    qAddPostRoutine(ApplicationGone);
}

void BuildFinished() {
    Handoff& handoff = TheHandoff();
    const std::lock_guard lock(handoff.mutex);
    --handoff.running;
    handoff.finished.notify_all();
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

QString ListProblem(const QString& path, const QString& problem) {
    return QStringLiteral("Your word list \u201C%1\u201D %2.").arg(QDir::toNativeSeparators(path), problem);
}

// Adds the words of the list at the path to words. False, with the reason in error, when the list is there
// but cannot be read whole: not a regular file, larger than this program writes, unreadable, or not UTF-8.
bool ReadWordList(const QString& path, QSet<QString>* words, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error)
            *error = ListProblem(
                path, QStringLiteral("could not be read whole (%1), so it was left as it is").arg(why));
        return false;
    };
    // A named pipe in the list's place would hold a blocking open until something writes to it.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        const int reason = errno;
        return reason == ENOENT || fail(qt_error_string(reason));
    }
    const auto closeHandle = qScopeGuard([handle] { ::close(handle); });
    struct stat status {};
    if (::fstat(handle, &status) != 0)
        return fail(qt_error_string(errno));
    // Only a regular file has an end to read up to; a link followed to get here does not matter.
    if (!S_ISREG(status.st_mode))
        return fail(QStringLiteral("it is not a regular file"));
    QFile file;
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return fail(file.errorString());
    const QString tooLarge = QStringLiteral("it is larger than %1 MB").arg(kMaxListBytes >> 20);
    if (file.size() > kMaxListBytes)
        return fail(tooLarge);
    const QByteArray bytes = file.read(kMaxListBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > kMaxListBytes)
        return fail(tooLarge);
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("it is not UTF-8 text"));
    for (const QStringView line : QStringTokenizer(text, QLatin1Char('\n'))) {
        const QStringView word = line.trimmed();
        if (!word.isEmpty() && word.size() <= kMaxWordLength)
            words->insert(word.toString());
    }
    return true;
}

} // namespace

struct SpellChecker::Parts {
    std::unique_ptr<Hunspell> hunspell;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    // The words of the personal list as last read or written.
    QSet<QString> listed;
    // A list that could not be read whole is never written.
    bool listRead = false;
};

void SpellChecker::WhenShared(QObject* context,
                              std::function<void(const std::shared_ptr<SpellChecker>&)> ready) {
    SharedBuild& shared = Shared();
    if (shared.state == SharedState::Built) {
        if (shared.checker)
            ready(shared.checker);
        return;
    }
    shared.waiters.push_back({context, std::move(ready)});
    if (shared.state == SharedState::Building)
        return;
    shared.state = SharedState::Building;
    const int generation = TheHandoff().generation;
    const QString base = DictionaryFor(DictionaryFolder(), QLocale::system().name());
    const QString listPath = PersonalWordListPath();
    BuildStarting();
    try {
        // A thread of its own, left to run: the application's end would wait for ever for a pool's thread.
        std::thread(BuildShared, generation, base, listPath, shared.beforeBuild).detach();
    } catch (const std::system_error& e) {
        qWarning("Spell checking is off: no thread to build the dictionary on (%s)", e.what());
        BuildFinished();
        shared.state = SharedState::Built;
        shared.waiters.clear();
    }
}

void SpellChecker::BuildShared(int generation, const QString& base, const QString& listPath,
                               const std::function<void()>& hook) {
    if (hook)
        hook();
    Handoff& handoff = TheHandoff();
    // Only this thread touches the parts until the window's thread takes them over.
    std::shared_ptr<Parts> parts;
    if (generation == handoff.generation && !base.isEmpty())
        parts.reset(Build(base, listPath).release());
    {
        const std::lock_guard lock(handoff.mutex);
        if (handoff.application && generation == handoff.generation)
            QMetaObject::invokeMethod(
                handoff.application, [generation, parts] { TakeOver(generation, parts); },
                Qt::QueuedConnection);
    }
    // Parts nobody took are freed before the build counts as finished.
    parts.reset();
    BuildFinished();
}

void SpellChecker::TakeOver(int generation, const std::shared_ptr<Parts>& parts) {
    SharedBuild& shared = Shared();
    if (generation != TheHandoff().generation)
        return;
    shared.state = SharedState::Built;
    if (parts)
        shared.checker.reset(new SpellChecker(std::make_unique<Parts>(std::move(*parts))));
    const std::vector<SharedBuild::Waiter> waiters = std::move(shared.waiters);
    shared.waiters.clear();
    for (const SharedBuild::Waiter& waiter : waiters)
        if (shared.checker && waiter.context)
            waiter.ready(shared.checker);
}

SpellChecker::SharedState SpellChecker::SharedStatus() {
    return Shared().state;
}

bool SpellChecker::WaitForBuilds(std::chrono::milliseconds longest) {
    Handoff& handoff = TheHandoff();
    std::unique_lock lock(handoff.mutex);
    return handoff.finished.wait_for(lock, longest, [&handoff] { return handoff.running == 0; });
}

void SpellChecker::SetBeforeBuildForTesting(std::function<void()> hook) {
    Shared().beforeBuild = std::move(hook);
}

void SpellChecker::SetDictionaryFolder(const QString& folder) {
    FolderOverride() = folder;
    SharedBuild& shared = Shared();
    shared.checker.reset();
    shared.waiters.clear();
    shared.state = SharedState::NotAsked;
    ++TheHandoff().generation;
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

std::unique_ptr<SpellChecker::Parts> SpellChecker::Build(const QString& dictionaryBase,
                                                         const QString& listPath) {
    if (!HasDictionary(dictionaryBase))
        return nullptr;
    const QByteArray aff = QFile::encodeName(dictionaryBase + QStringLiteral(".aff"));
    const QByteArray dic = QFile::encodeName(dictionaryBase + QStringLiteral(".dic"));
    auto parts = std::make_unique<Parts>();
    parts->hunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
    const auto encoding = EncodingNamed(parts->hunspell->get_dict_encoding());
    if (!encoding) {
        qWarning("Spell checking is off: the dictionary %s is in the encoding %s", aff.constData(),
                 parts->hunspell->get_dict_encoding().c_str());
        return nullptr;
    }
    parts->encoding = *encoding;
    LoadWordList(*parts, listPath, nullptr);
    return parts;
}

std::shared_ptr<SpellChecker> SpellChecker::Open(const QString& dictionaryBase) {
    std::unique_ptr<Parts> parts = Build(dictionaryBase, PersonalWordListPath());
    return parts ? std::shared_ptr<SpellChecker>(new SpellChecker(std::move(parts))) : nullptr;
}

SpellChecker::SpellChecker(std::unique_ptr<Parts> parts) : mParts(std::move(parts)) {}

SpellChecker::~SpellChecker() = default;

// The word in the dictionary's encoding; false when that encoding cannot hold it.
bool SpellChecker::Encode(const Parts& parts, const QString& word, std::string* out) {
    // UTF-8 holds every character; this is the path of every keystroke with the usual dictionaries.
    if (parts.encoding == QStringConverter::Utf8) {
        *out = word.toStdString();
        return true;
    }
    QStringEncoder encoder(parts.encoding);
    const QByteArray bytes = encoder.encode(word);
    // An encoding that cannot hold a character puts a stand-in there; the round trip shows it.
    if (encoder.hasError() || QStringDecoder(parts.encoding).decode(bytes) != word)
        return false;
    *out = bytes.toStdString();
    return true;
}

bool SpellChecker::IsCorrect(const QString& word) const {
    std::string encoded;
    // A word the dictionary cannot even write down is not one it can judge.
    if (word.size() > kMaxWordLength || !Encode(*mParts, Normalised(word), &encoded))
        return true;
    return mParts->hunspell->spell(encoded);
}

QStringList SpellChecker::Suggestions(const QString& word) const {
    std::string encoded;
    if (word.size() > kMaxWordLength || !Encode(*mParts, Normalised(word), &encoded))
        return {};
    QStringList suggestions;
    QStringDecoder decoder(mParts->encoding);
    for (const std::string& suggestion : mParts->hunspell->suggest(encoded)) {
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
    Accept(*mParts, trimmed);
    emit WordAdded(trimmed);
    const QString path = PersonalWordListPath();
    // The list may have been mended since the checker was made.
    if (!mParts->listRead && !LoadWordList(*mParts, path, error))
        return false;
    if (mParts->listed.contains(trimmed))
        return true;
    const QByteArray line = trimmed.toUtf8();
    const QFileInfo file(path);
    if (file.size() + line.size() + 2 > kMaxListBytes) {
        if (error)
            *error = ListProblem(
                path, QStringLiteral("is full at %1 MB, so it was left as it is").arg(kMaxListBytes >> 20));
        return false;
    }
    if (!QDir().mkpath(file.absolutePath())) {
        if (error)
            *error = QStringLiteral("The folder %1 of your word list could not be made.")
                         .arg(QDir::toNativeSeparators(file.absolutePath()));
        return false;
    }
    // Other running copies of the program append theirs too, and no line already there is rewritten.
    QString reason;
    if (!SafeWrite::AppendLine(path, line, &reason)) {
        if (error)
            *error = ListProblem(path, QStringLiteral("could not be written: %1").arg(reason));
        return false;
    }
    mParts->listed.insert(trimmed);
    return true;
}

bool SpellChecker::LoadWordList(Parts& parts, const QString& path, QString* error) {
    parts.listRead = ReadWordList(path, &parts.listed, error);
    for (const QString& word : std::as_const(parts.listed))
        Accept(parts, word);
    return parts.listRead;
}

void SpellChecker::Accept(Parts& parts, const QString& word) {
    std::string encoded;
    if (Encode(parts, Normalised(word), &encoded))
        parts.hunspell->add(encoded);
}
