// Spell checking of a text area as the user sees it: the red wavy underline under misspelled words while
// typing, the suggestions and "Add to Dictionary" atop the context menu, and an area left as it was when
// no dictionary is installed.
#include "ScriptedDialogs.h"
#include "SpellFixtures.h"
#include "TestRegistry.h"
#include "core/platform/SpellChecker.h"
#include "ui/controls/SpellCheck.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>

namespace {

// A text area of either kind on screen, spell checked when a dictionary is there.
struct Area {
    std::unique_ptr<QAbstractScrollArea> widget;
    QTextDocument* document = nullptr;
    std::function<QTextCursor(const QPoint&)> cursorAt;
    std::function<QRect(const QTextCursor&)> rectOf;
    std::function<void(const QTextCursor&)> setCursor;
    std::function<QMenu*()> standardMenu;

    explicit Area(const QString& kind, const QString& text) {
        if (kind == "QTextEdit") {
            auto* edit = new QTextEdit;
            edit->setAcceptRichText(false);
            EnableSpellChecking(edit);
            Bind(edit);
        } else {
            auto* edit = new QPlainTextEdit;
            EnableSpellChecking(edit);
            Bind(edit);
        }
        widget->resize(400, 200);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        widget->activateWindow();
        widget->setFocus();
        document->setPlainText(text);
    }
    template <class Edit> void Bind(Edit* edit) {
        widget.reset(edit);
        document = edit->document();
        cursorAt = [edit](const QPoint& at) { return edit->cursorForPosition(at); };
        rectOf = [edit](const QTextCursor& cursor) { return edit->cursorRect(cursor); };
        setCursor = [edit](const QTextCursor& cursor) { edit->setTextCursor(cursor); };
        standardMenu = [edit] { return edit->createStandardContextMenu(); };
    }

    QString Text() const { return document->toPlainText(); }

    // The words drawn with a red wavy underline, in text order.
    QStringList Marked() const {
        QStringList marked;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (const QTextLayout::FormatRange& range : block.layout()->formats())
                if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline &&
                    range.format.underlineColor() == QColor(Qt::red))
                    marked << block.text().mid(range.start, range.length);
        return marked;
    }

    // The cursor in the middle of the word's first occurrence.
    QTextCursor Inside(const QString& word) const {
        QTextCursor cursor(document);
        cursor.setPosition(int(Text().indexOf(word) + word.size() / 2));
        return cursor;
    }

    // The menu a right click in the middle of the word opens; it is closed when the returned pointer goes.
    QMenu* RightClick(const QString& word) {
        const QPoint at = rectOf(Inside(word)).center();
        QWidget* viewport = widget->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The menu of the menu key with the text cursor in the word.
    QMenu* MenuKey(const QString& word) {
        setCursor(Inside(word));
        const QPoint at = rectOf(Inside(word)).center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget.get(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    QStringList StandardTexts() const {
        std::unique_ptr<QMenu> menu(standardMenu());
        return Texts(menu.get());
    }
    static QStringList Texts(QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
};

void Choose(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            menu->close();
            return;
        }
    }
    QFAIL(qPrintable("No menu entry " + text));
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void AddKinds() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("QTextEdit") << "QTextEdit";
    QTest::newRow("QPlainTextEdit") << "QPlainTextEdit";
}

} // namespace

class TestSpellCheck : public QObject {
    Q_OBJECT
private slots:
    void init() { SpellFixtures::ForgetPersonalWords(); }
    void cleanup() {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        SpellFixtures::ForgetPersonalWords();
    }

    void misspelledWordsUnderlinedAsTheUserTypes_data() { AddKinds(); }
    void misspelledWordsUnderlinedAsTheUserTypes() {
        QFETCH(QString, kind);
        DictionaryFolderGuard dictionary;
        Area area(kind, "The rostr is on\nnight leave, Registrar don't");
        QCOMPARE(area.Marked(), QStringList{"rostr"});

        QTextCursor end(area.document);
        end.movePosition(QTextCursor::End);
        area.setCursor(end);
        QTest::keyClicks(area.widget.get(), " on nigth");
        QCOMPARE(area.Marked(), (QStringList{"rostr", "nigth"}));
        QTest::keyClick(area.widget.get(), Qt::Key_Backspace);
        QTest::keyClick(area.widget.get(), Qt::Key_Backspace);
        QTest::keyClicks(area.widget.get(), "ht");
        QCOMPARE(area.Marked(), QStringList{"rostr"});
    }

    // Only the start of a very long line is checked, and the word cut there is not taken for a misspelling.
    void veryLongLineCheckedAtItsStart() {
        DictionaryFolderGuard dictionary;
        const QString start = QStringLiteral("rostr ") + QStringLiteral("on ").repeated(3331);
        QCOMPARE(start.size(), 9999);
        Area area("QPlainTextEdit", start + QStringLiteral("registrar nigth"));
        QCOMPARE(area.Marked(), QStringList{"rostr"});
    }

    void suggestionsReplaceTheWord_data() { AddKinds(); }
    void suggestionsReplaceTheWord() {
        QFETCH(QString, kind);
        DictionaryFolderGuard dictionary;
        Area area(kind, "The rostr is on");
        const QStringList standard = area.StandardTexts();
        QMenu* menu = area.RightClick("rostr");
        QVERIFY(menu);
        const QStringList texts = Area::Texts(menu);
        const qsizetype added = texts.indexOf("Add to Dictionary");
        QVERIFY(added >= 1 && added <= 5);
        QCOMPARE(texts.first(), QStringLiteral("roster"));
        QCOMPARE(texts.mid(added + 1), QStringList{"-"} + standard);

        Choose(menu, "roster");
        QCOMPARE(area.Text(), QStringLiteral("The roster is on"));
        QCOMPARE(area.Marked(), QStringList{});
        // One step back undoes the replacement.
        area.document->undo();
        QCOMPARE(area.Text(), QStringLiteral("The rostr is on"));
    }

    void correctWordKeepsTheStandardMenu() {
        DictionaryFolderGuard dictionary;
        Area area("QPlainTextEdit", "The rostr is on");
        const QStringList standard = area.StandardTexts();
        QMenu* menu = area.RightClick("The");
        QVERIFY(menu);
        QCOMPARE(Area::Texts(menu), standard);
    }

    // Added from either menu, the word goes into the list file and loses its underline in every area.
    void addToDictionary_data() {
        QTest::addColumn<bool>("menuKey");
        QTest::newRow("right click") << false;
        QTest::newRow("menu key") << true;
    }
    void addToDictionary() {
        QFETCH(bool, menuKey);
        DictionaryFolderGuard dictionary;
        Area area("QTextEdit", "The Plenmoor roster");
        Area other("QPlainTextEdit", "Plenmoor and Plenmoor");
        QCOMPARE(other.Marked(), (QStringList{"Plenmoor", "and", "Plenmoor"}));
        QMenu* menu = menuKey ? area.MenuKey("Plenmoor") : area.RightClick("Plenmoor");
        QVERIFY(menu);
        Choose(menu, "Add to Dictionary");
        QCOMPARE(ReadFile(SpellChecker::PersonalWordListPath()), QByteArray("Plenmoor\n"));
        QCOMPARE(area.Marked(), QStringList{});
        QCOMPARE(other.Marked(), QStringList{"and"});
        QCOMPARE(area.Text(), QStringLiteral("The Plenmoor roster"));
    }

    void listThatCannotBeWrittenIsReported() {
        DictionaryFolderGuard dictionary;
        ScriptedDialogsGuard dialogs;
        QVERIFY(QDir().mkpath(SpellChecker::PersonalWordListPath()));
        Area area("QPlainTextEdit", "Plenmoor");
        QMenu* menu = area.RightClick("Plenmoor");
        QVERIFY(menu);
        Choose(menu, "Add to Dictionary");
        QCOMPARE(dialogs->Texts(), QStringList{"The word could not be saved to your dictionary."});
        QCOMPARE(area.Marked(), QStringList{});
        QDir(SpellChecker::PersonalWordListPath()).removeRecursively();
    }

    void noDictionaryLeavesTheAreaAsItWas_data() { AddKinds(); }
    void noDictionaryLeavesTheAreaAsItWas() {
        QFETCH(QString, kind);
        DictionaryFolderGuard dictionary(DictionaryFolderGuard::Content::Empty);
        Area area(kind, "The rostr is on");
        QVERIFY(area.document->findChildren<QSyntaxHighlighter*>().isEmpty());
        QCOMPARE(area.Marked(), QStringList{});
        const QStringList standard = area.StandardTexts();
        QMenu* menu = area.RightClick("rostr");
        QVERIFY(menu);
        QCOMPARE(Area::Texts(menu), standard);
    }
};

PLENMOOR_TEST(TestSpellCheck)
#include "TestSpellCheck.moc"
