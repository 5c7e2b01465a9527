// Spell checking while typing and pasting, against the installed en dictionaries, each beside the same area
// without a dictionary (argument 0).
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

} // namespace
