// Spell checking of a text area as the user sees it: the dictionary built when the area is first used,
// without holding up typing; the red wavy underline under misspelled words while typing, the suggestions
// and "Add to Dictionary" atop the context menu, a personal word list that could not be read left as it
// is, and an area left as it was when no dictionary is installed.
#include "ScriptedDialogs.h"
#include "SpellFixtures.h"
#include "TestRegistry.h"
#include "core/platform/SpellChecker.h"
#include "ui/controls/SpellCheck.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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
        // The dictionary is built off this thread.
        QVERIFY(SpellFixtures::WaitUntilBuilt());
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

    QStringList Marked() const { return SpellFixtures::Marked(document); }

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

    // Neither making nor showing the area builds the dictionary; its first focus or text starts the
    // build on a worker thread, typing goes on meanwhile, and the words are underlined once it is built.
    void dictionaryBuiltOnFirstUseWhileTypingGoesOn_data() {
        QTest::addColumn<bool>("byFocus");
        QTest::newRow("focus") << true;
        QTest::newRow("text") << false;
    }
    void dictionaryBuiltOnFirstUseWhileTypingGoesOn() {
        QFETCH(bool, byFocus);
        DictionaryFolderGuard dictionary;
        SpellBuildHold hold;
        // The line first in the window takes the focus when it is shown.
        QWidget window;
        auto* line = new QLineEdit(&window);
        QTextEdit& edit = *new QTextEdit(&window);
        edit.setAcceptRichText(false);
        EnableSpellChecking(&edit);
        edit.setGeometry(0, 30, 400, 200);
        window.resize(400, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTRY_VERIFY(line->hasFocus());
        QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::NotAsked);

        if (byFocus) {
            edit.activateWindow();
            QTest::mouseClick(edit.viewport(), Qt::LeftButton);
            QVERIFY(edit.hasFocus());
        } else {
            edit.setPlainText(QStringLiteral("The"));
            edit.moveCursor(QTextCursor::End);
        }
        QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::Building);
        QTest::keyClicks(&edit, " rostr is");
        QCOMPARE(edit.toPlainText(), QString(byFocus ? "" : "The") + " rostr is");
        QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::Building);
        QCOMPARE(SpellFixtures::Marked(edit.document()), QStringList{});

        hold.Release();
        QTRY_COMPARE(SpellFixtures::Marked(edit.document()), QStringList{"rostr"});
        QTest::keyClicks(&edit, " nigth");
        QCOMPARE(SpellFixtures::Marked(edit.document()), (QStringList{"rostr", "nigth"}));
    }

    // A list that cannot be read whole, or is not a regular file even behind a link, is never written and
    // nothing waits on it: the user is told, and its bytes stay; a readable list gets the word at its end.
    void unreadableWordListIsLeftAsItIs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("reason");
        const QByteArray words("zeta\nalpha\n");
        QTest::newRow("readable") << "file" << words << "";
        QTest::newRow("link to a readable list") << "link" << words << "";
        QTest::newRow("directory in its place") << "directory" << QByteArray() << "could not be read whole";
        // A named pipe without a writer would hold a reader for ever.
        QTest::newRow("named pipe in its place") << "pipe" << QByteArray() << "not a regular file";
        QTest::newRow("link to a named pipe") << "link to pipe" << QByteArray() << "not a regular file";
        QTest::newRow("no read permission") << "unreadable" << words << "could not be read whole";
        // As long a list as the one a user lost.
        QTest::newRow("over the size limit")
            << "file" << QByteArray("registrar\n").repeated(105427) << "larger than 1 MB";
        QTest::newRow("not UTF-8") << "file" << QByteArray("zeta\nna\xefve\nalpha\n") << "not UTF-8 text";
    }
    void unreadableWordListIsLeftAsItIs() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, list);
        QFETCH(QString, reason);
        const QString path = SpellChecker::PersonalWordListPath();
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("words");
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (kind == "directory") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind.endsWith("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(kind == "pipe" ? path : target).constData(), 0600), 0);
        } else if (kind == "link") {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(list) == list.size());
        } else {
            SpellFixtures::WritePersonalWords(list);
        }
        if (kind.startsWith("link"))
            QVERIFY(QFile::link(target, path));
        const HookGuard mend([path] {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            QDir(path).removeRecursively();
        });
        if (kind == "unreadable") {
            if (::geteuid() == 0)
                QSKIP("A file's permissions do not stop root from reading it.");
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        }
        DictionaryFolderGuard dictionary;
        ScriptedDialogsGuard dialogs;
        Area area("QPlainTextEdit", "The Plenmoor roster");
        QMenu* menu = area.RightClick("Plenmoor");
        QVERIFY(menu);
        Choose(menu, "Add to Dictionary");
        QCOMPARE(area.Marked(), QStringList{});
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFileInfo(path).isSymLink(), kind.startsWith("link"));
        if (reason.isEmpty()) {
            QCOMPARE(dialogs->Texts(), QStringList{});
            QCOMPARE(ReadFile(path), list + "Plenmoor\n");
            return;
        }
        QCOMPARE(dialogs->Texts(), QStringList{"The word could not be saved to your dictionary."});
        const QString explanation = dialogs->shown().front().explanation;
        QVERIFY2(explanation.contains(path) && explanation.contains(reason), qPrintable(explanation));
        if (kind.endsWith("pipe")) {
            struct stat status {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
            QVERIFY(S_ISFIFO(status.st_mode));
        } else if (kind == "directory") {
            QVERIFY(QFileInfo(path).isDir());
            QVERIFY(QDir(path).isEmpty());
        } else {
            QCOMPARE(QCryptographicHash::hash(ReadFile(path), QCryptographicHash::Sha1),
                     QCryptographicHash::hash(list, QCryptographicHash::Sha1));
        }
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
