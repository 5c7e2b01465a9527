/*
 * Sets up spell-checking conditions for tests: tiny Hunspell dictionaries, the personal word list,
 * and a reader of the red wavy marks. DictionaryFolderGuard points the checker at a temporary
 * folder. SpellBuildHold makes each build of the shared checker wait on a semaphore until it is
 * released.
 */
#include "SpellFixtures.h"

#include "core/platform/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QStringEncoder>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace SpellFixtures {

namespace {
// Failing to open the file or to write every byte ends the run with qFatal.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("Cannot write the test dictionary %s", qPrintable(path));
}
} // namespace

QStringList CommonWords() {
    return {QStringLiteral("the"),   QStringLiteral("is"),     QStringLiteral("on"),
            QStringLiteral("leave"), QStringLiteral("roster"), QStringLiteral("registrar"),
            QStringLiteral("term"),  QStringLiteral("night"),  QStringLiteral("don't")};
}

QString WriteDictionary(const QString& folder, const QString& name, const QStringList& words,
                        const QByteArray& encoding) {
    const QString base = QDir(folder).filePath(name);
    // Any encoding other than "UTF-8" is written as Latin-1, which matches "ISO8859-1".
    QStringEncoder encoder(encoding == "UTF-8" ? QStringConverter::Utf8 : QStringConverter::Latin1);
    // SET names the encoding for Hunspell, and TRY lists the letters it tries when suggesting.
    const QString aff = QStringLiteral("SET ") + QString::fromLatin1(encoding) +
                        QString::fromUtf8("\nTRY esianrtolcdugmphbyfvkwzxjqéESIANRTOLCDUGMPHBYFVKWZXJQ'\n");
    Write(base + QStringLiteral(".aff"), encoder.encode(aff));
    // A Hunspell .dic starts with its word count: {"the", "is"} gives "2\nthe\nis\n".
    const QString dic =
        QString::number(words.size()) + QLatin1Char('\n') + words.join(QLatin1Char('\n')) + QLatin1Char('\n');
    Write(base + QStringLiteral(".dic"), encoder.encode(dic));
    return base;
}

void ForgetPersonalWords() {
    QFile::remove(SpellChecker::PersonalWordListPath());
}

void WritePersonalWords(const QByteArray& bytes) {
    const QString path = SpellChecker::PersonalWordListPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    Write(path, bytes);
}

QStringList Marked(const QTextDocument* document) {
    QStringList marked;
    // Only red wave underlines count. Format ranges are relative to their block, so each one is
    // cut from that block's text.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline &&
                range.format.underlineColor() == QColor(Qt::red))
                marked << block.text().mid(range.start, range.length);
    return marked;
}

bool WaitUntilBuilt() {
    const bool built =
        QTest::qWaitFor([] { return SpellChecker::SharedStatus() == SpellChecker::SharedState::Built; });
    QCoreApplication::processEvents();
    return built;
}

std::shared_ptr<SpellChecker> SharedWhenBuilt() {
    std::shared_ptr<SpellChecker> shared;
    QObject context;
    SpellChecker::WhenShared(&context,
                             [&shared](const std::shared_ptr<SpellChecker>& checker) { shared = checker; });
    return WaitUntilBuilt() ? shared : nullptr;
}

} // namespace SpellFixtures

DictionaryFolderGuard::DictionaryFolderGuard(Content content)
    : HookGuard([] { SpellChecker::SetDictionaryFolder({}); }) {
    // The dictionary is written before the folder is set, so the folder already holds it when
    // spell checking is pointed there.
    if (content == Content::CommonWords)
        SpellFixtures::WriteDictionary(mFolder.path(), QStringLiteral("en_US"), SpellFixtures::CommonWords());
    SpellChecker::SetDictionaryFolder(mFolder.path());
}

SpellBuildHold::SpellBuildHold() : mGate(std::make_shared<QSemaphore>()) {
    // Each build takes one permit from a semaphore that starts with none, so it waits. The lambda
    // keeps its own share of the semaphore.
    SpellChecker::SetBeforeBuildForTesting([gate = mGate] { gate->acquire(); });
}

SpellBuildHold::~SpellBuildHold() {
    // The hook is removed first, so no new build waits, and then the waiting builds are let go.
    SpellChecker::SetBeforeBuildForTesting(nullptr);
    Release();
}

void SpellBuildHold::Release() {
    // More than any test starts builds.
    mGate->release(1000);
}
