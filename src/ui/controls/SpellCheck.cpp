#include "ui/controls/SpellCheck.h"

#include "core/base/Dialogs.h"
#include "core/platform/SpellChecker.h"
#include "ui/controls/SpellHighlighter.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// The word around the cursor's position, selected; a cursor without selection when there is none.
QTextCursor WordAt(QTextCursor cursor) {
    const QTextBlock block = cursor.block();
    const qsizetype inBlock = cursor.position() - block.position();
    for (const SpellChecker::Word& word : SpellChecker::Words(block.text())) {
        if (inBlock >= word.start && inBlock <= word.start + word.length) {
            cursor.setPosition(int(block.position() + word.start));
            cursor.setPosition(int(block.position() + word.start + word.length), QTextCursor::KeepAnchor);
            return cursor;
        }
    }
    cursor.clearSelection();
    return cursor;
}

// Puts the suggestions for a misspelled word, and "Add to Dictionary", above the menu's own entries.
void AddSpellingActions(QMenu* menu, const QTextCursor& word, const std::shared_ptr<SpellChecker>& checker,
                        QWidget* area) {
    const QString text = word.selectedText();
    if (text.isEmpty() || checker->IsCorrect(text))
        return;
    QAction* first = menu->actions().value(0);
    for (const QString& suggestion : checker->Suggestions(text)) {
        QAction* action = new QAction(suggestion, menu);
        QObject::connect(action, &QAction::triggered, area, [word, suggestion] {
            QTextCursor replace = word;
            replace.insertText(suggestion);
        });
        menu->insertAction(first, action);
    }
    QAction* add = new QAction(QStringLiteral("Add to Dictionary"), menu);
    QObject::connect(add, &QAction::triggered, area, [checker, text, area] {
        QString error;
        if (!checker->AddWord(text, &error))
            Dialogs::Instance().Message(QStringLiteral("The word could not be saved to your dictionary."),
                                        error, area->window());
    });
    menu->insertAction(first, add);
    menu->insertSeparator(first);
}

// Replaces the area's context menu with its own standard one topped by the spelling entries. A mouse
// menu arrives at the viewport, a keyboard menu at the area itself.
template <class Area> class SpellMenu : public QObject {
public:
    SpellMenu(Area* area, std::shared_ptr<SpellChecker> checker)
        : QObject(area), mArea(area), mChecker(std::move(checker)) {
        area->installEventFilter(this);
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu || (watched != mArea && watched != mArea->viewport()))
            return false;
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        const bool keyboard = menuEvent->reason() == QContextMenuEvent::Keyboard;
        const QPoint at = keyboard
                              ? mArea->cursorRect().center()
                              : mArea->viewport()->mapFrom(static_cast<QWidget*>(watched), menuEvent->pos());
        // The position only finds a link under the mouse, and these areas hold plain text.
        QMenu* menu = mArea->createStandardContextMenu(at);
        if (!menu)
            return false;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (!mArea->isReadOnly())
            AddSpellingActions(menu, WordAt(keyboard ? mArea->textCursor() : mArea->cursorForPosition(at)),
                               mChecker, mArea);
        menu->popup(keyboard ? mArea->viewport()->mapToGlobal(at) : menuEvent->globalPos());
        return true;
    }

private:
    Area* mArea;
    std::shared_ptr<SpellChecker> mChecker;
};

template <class Area> void CheckOnceBuilt(Area* area) {
    SpellChecker::WhenShared(area, [area](const std::shared_ptr<SpellChecker>& checker) {
        new SpellHighlighter(checker, area->document());
        new SpellMenu<Area>(area, checker);
    });
}

// Asks for the dictionary when the area first gets focus or text, and not before: showing a window does
// not wait for it, and the area underlines once a worker thread has built it.
template <class Area> class FirstUse : public QObject {
public:
    explicit FirstUse(Area* area) : QObject(area), mArea(area) {
        area->installEventFilter(this);
        connect(area->document(), &QTextDocument::contentsChanged, this, [this] {
            if (!mArea->document()->isEmpty())
                Ask();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            Ask();
        return false;
    }

private:
    void Ask() {
        if (mAsked)
            return;
        mAsked = true;
        mArea->removeEventFilter(this);
        disconnect(mArea->document(), nullptr, this, nullptr);
        CheckOnceBuilt(mArea);
        deleteLater();
    }

    Area* mArea;
    bool mAsked = false;
};

template <class Area> void Enable(Area* area) {
    if (SpellChecker::SharedStatus() == SpellChecker::SharedState::Built)
        CheckOnceBuilt(area);
    else
        new FirstUse<Area>(area);
}

} // namespace

void EnableSpellChecking(QTextEdit* area) {
    Enable(area);
}

void EnableSpellChecking(QPlainTextEdit* area) {
    Enable(area);
}
