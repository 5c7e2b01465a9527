#include "ui/controls/SpellHighlighter.h"

#include "core/platform/SpellChecker.h"

namespace {
// A pasted text can hold one huge line; past this many characters of a line the words go unchecked, so
// that each keystroke in it stays quick.
constexpr qsizetype kMaxCheckedLength = 10000;
} // namespace

SpellHighlighter::SpellHighlighter(std::shared_ptr<SpellChecker> checker, QTextDocument* document)
    : QSyntaxHighlighter(document), mChecker(std::move(checker)) {
    mMisspelled.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mMisspelled.setUnderlineColor(Qt::red);
    // A word added to the dictionary from any area is no longer marked in this one.
    connect(mChecker.get(), &SpellChecker::WordAdded, this, &QSyntaxHighlighter::rehighlight);
}

void SpellHighlighter::highlightBlock(const QString& text) {
    const bool cut = text.size() > kMaxCheckedLength;
    const QString checked = cut ? text.left(kMaxCheckedLength) : text;
    for (const SpellChecker::Word& word : SpellChecker::Words(checked)) {
        // The cut may have split the last word.
        if (cut && word.start + word.length == checked.size())
            break;
        if (!mChecker->IsCorrect(checked.mid(word.start, word.length)))
            setFormat(int(word.start), int(word.length), mMisspelled);
    }
}
