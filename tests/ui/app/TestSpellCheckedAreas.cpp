// Which text areas of the program are spell checked: the editable ones, and only with a dictionary; and
// start-up, which leaves building the dictionary to the first use of one.
#include "Fixtures.h"
#include "ShellTestSupport.h"
#include "SpellFixtures.h"
#include "TestRegistry.h"
#include "core/platform/SpellChecker.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/win_TextArea.h"
#include "ui/pages/import/cc_ImportLeave.h"
#include "ui/pages/import/cc_ImportRegistrars.h"
#include "ui/pages/registrars/cc_Registrars.h"
#include "ui/report/Zor_winBugReporter.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTextEdit>

namespace {

// Whether the area underlines once the user has been in it: focused, and the dictionary built.
template <class Area> bool SpellChecked(Area* area) {
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(area, &focusIn);
    return SpellFixtures::WaitUntilBuilt() &&
           !area->document()->template findChildren<QSyntaxHighlighter*>().isEmpty();
}

// Area name and whether it is spell checked, for each area of the program that takes text.
QList<QPair<QString, bool>> Areas() {
    Fixtures::NewDocument();
    QList<QPair<QString, bool>> areas;
    {
        cc_Registrars page;
        areas.append({"ta_Notes", SpellChecked(page.ta_Notes())});
    }
    {
        cc_ImportLeave page;
        areas.append({"leave ta_RawData", SpellChecked(page.ta_RawData())});
    }
    {
        cc_ImportRegistrars page;
        areas.append({"registrars ta_RawData", SpellChecked(page.ta_RawData())});
    }
    {
        Zor_winBugReporter window;
        areas.append({"userDescription", SpellChecked(window.userDescription())});
    }
    QPointer<win_TextArea> window = win_TextArea::Instance();
    areas.append({"ta_Info", SpellChecked(window->ta_Info())});
    window->close();
    return areas;
}

} // namespace

class TestSpellCheckedAreas : public QObject {
    Q_OBJECT
private slots:
    void editableAreasWithADictionary() {
        DictionaryFolderGuard dictionary;
        const QList<QPair<QString, bool>> expected{{"ta_Notes", true},
                                                   {"leave ta_RawData", true},
                                                   {"registrars ta_RawData", true},
                                                   {"userDescription", true},
                                                   {"ta_Info", false}};
        QCOMPARE(Areas(), expected);
    }

    void noneWithoutADictionary() {
        DictionaryFolderGuard none(DictionaryFolderGuard::Content::Empty);
        for (const auto& [name, checked] : Areas())
            QVERIFY2(!checked, qPrintable(name));
    }

    // The window comes up with its first page painted and no dictionary built; clicking into the notes
    // area and typing there builds it, and the misspelt word is underlined.
    void startupLeavesTheDictionaryToTheNotesArea_data() {
        QTest::addColumn<bool>("newDocument");
        QTest::newRow("new document") << true;
        QTest::newRow("document with a registrar") << false;
    }
    void startupLeavesTheDictionaryToTheNotesArea() {
        QFETCH(bool, newDocument);
        DictionaryFolderGuard dictionary;
        ShellTest::Fixture f;
        const QString document = f.path(QStringLiteral("A.qvdblite"));
        ShellTest::MakeDocumentFile(document);
        f.Start(newDocument ? QStringList() : QStringList{document});
        QVERIFY(f.window());
        QVERIFY(QTest::qWaitForWindowExposed(f.window()));
        auto* notes = f.window()->findChild<QTextEdit*>(QStringLiteral("ta_Notes"));
        QVERIFY(notes && notes->isVisible());
        QTest::qWait(50);
        QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::NotAsked);
        if (newDocument)
            return;

        auto* page = qobject_cast<cc_Registrars*>(f.window()->CurrentPage());
        QVERIFY(page);
        EditableListBox* list = page->lb_Registrars();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(notes->isEnabled());
        QCOMPARE(SpellChecker::SharedStatus(), SpellChecker::SharedState::NotAsked);
        QTest::mouseClick(notes->viewport(), Qt::LeftButton);
        QTest::keyClicks(notes, QStringLiteral("The nigth roster"));
        QCOMPARE(notes->toPlainText(), QStringLiteral("The nigth roster"));
        QTRY_COMPARE(SpellFixtures::Marked(notes->document()), QStringList{"nigth"});
    }
};

PLENMOOR_TEST(TestSpellCheckedAreas)
#include "TestSpellCheckedAreas.moc"
