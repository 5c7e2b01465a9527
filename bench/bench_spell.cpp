// Spell checking while typing and pasting, against the installed en dictionaries, each beside the same area
// without a dictionary (argument 0); and the personal word list: opening a checker with a long list, and
// adding one word to it.
#include "SpellFixtures.h"
#include "core/platform/SpellChecker.h"
#include "ui/controls/SpellCheck.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString kParagraph = QStringLiteral(
    "Works part time on Mondays and Thursdays; prefers nigth shifts in the second half of the term. "
    "Asked for no weekend on-call during the exam period, and has annual leave booked over Easter. "
    "Supervisor is Dr Halvorsen, who signs the rotation forms. Transition to level three expected in Jun. ");

// A spell-checked area, or a plain one when the argument is 0.
std::unique_ptr<QPlainTextEdit> Area(const benchmark::State& state) {
    static QTemporaryDir empty;
    SpellChecker::SetDictionaryFolder(state.range(0) ? QString() : empty.path());
    // Built first, so that the area is checked from its first keystroke.
    SpellFixtures::SharedWhenBuilt();
    auto area = std::make_unique<QPlainTextEdit>();
    EnableSpellChecking(area.get());
    SpellChecker::SetDictionaryFolder({});
    return area;
}

// One character typed at the end of a paragraph of notes, and taken back.
void BM_SpellKeystroke(benchmark::State& state) {
    auto area = Area(state);
    area->setPlainText(kParagraph + kParagraph + kParagraph);
    QTextCursor cursor(area->document());
    cursor.movePosition(QTextCursor::End);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        cursor.deletePreviousChar();
    }
}
BENCHMARK(BM_SpellKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A paste of 5,000 lines of portal text into an empty area.
void BM_SpellPaste(benchmark::State& state) {
    auto area = Area(state);
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("R%1Jun %2th, 2026 - Jun %3th, 2026ApprovedAnnual LeaveRegistrar")
                     .arg(i % 200)
                     .arg(1 + i % 28)
                     .arg(1 + i % 28);
    const QString text = lines.join(QLatin1Char('\n'));
    for (auto _ : state)
        area->setPlainText(text);
}
BENCHMARK(BM_SpellPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A word of lower-case letters for each number, distinct for distinct numbers.
QString NumberedWord(int number) {
    QString word = QStringLiteral("q");
    do {
        word += QChar(u'a' + number % 26);
        number /= 26;
    } while (number > 0);
    return word;
}

// A personal word list of that many words, and the installed en_US dictionary to open it with (Hunspell
// sizes its word table by the dictionary, so a tiny one would make the added words slow to file).
struct PersonalList {
    QString dictionary =
        SpellChecker::DictionaryFor(SpellChecker::DictionaryFolder(), QStringLiteral("en_US"));
    explicit PersonalList(int words) {
        QStringList lines;
        for (int i = 0; i < words; ++i)
            lines << NumberedWord(i);
        SpellFixtures::WritePersonalWords((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    ~PersonalList() { SpellFixtures::ForgetPersonalWords(); }
};

// Opening a checker reads the whole list (argument: its words; 0 is the dictionary's own load).
void BM_SpellOpenWithPersonalList(benchmark::State& state) {
    PersonalList list(int(state.range(0)));
    if (list.dictionary.isEmpty())
        state.SkipWithError("no en_US dictionary installed");
    for (auto _ : state)
        benchmark::DoNotOptimize(SpellChecker::Open(list.dictionary));
}
BENCHMARK(BM_SpellOpenWithPersonalList)->Arg(0)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

// "Add to Dictionary" of one new word to a list of that many words.
void BM_SpellAddWordToPersonalList(benchmark::State& state) {
    PersonalList list(int(state.range(0)));
    const std::shared_ptr<SpellChecker> checker = SpellChecker::Open(list.dictionary);
    if (!checker)
        state.SkipWithError("no en_US dictionary installed");
    int added = 0;
    for (auto _ : state) {
        if (!checker->AddWord(QStringLiteral("z") + NumberedWord(added++)))
            state.SkipWithError("the word was not saved");
    }
}
BENCHMARK(BM_SpellAddWordToPersonalList)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace
