// Underlines the misspelled words of a text document with a red wavy line, one changed block at a time.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <memory>

class SpellChecker;

class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SpellHighlighter(std::shared_ptr<SpellChecker> checker, QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    std::shared_ptr<SpellChecker> mChecker;
    QTextCharFormat mMisspelled;
};
