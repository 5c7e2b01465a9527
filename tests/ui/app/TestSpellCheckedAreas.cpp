// Which text areas of the program are spell checked: the editable ones, and only with a dictionary.
#include "Fixtures.h"
#include "SpellFixtures.h"
#include "TestRegistry.h"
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

bool SpellChecked(QTextDocument* document) {
    return !document->findChildren<QSyntaxHighlighter*>().isEmpty();
}

// Area name and whether it is spell checked, for each area of the program that takes text.
QList<QPair<QString, bool>> Areas() {
    Fixtures::NewDocument();
    QList<QPair<QString, bool>> areas;
    {
        cc_Registrars page;
        areas.append({"ta_Notes", SpellChecked(page.ta_Notes()->document())});
    }
    {
        cc_ImportLeave page;
        areas.append({"leave ta_RawData", SpellChecked(page.ta_RawData()->document())});
    }
    {
        cc_ImportRegistrars page;
        areas.append({"registrars ta_RawData", SpellChecked(page.ta_RawData()->document())});
    }
    {
        Zor_winBugReporter window;
        areas.append({"userDescription", SpellChecked(window.userDescription()->document())});
    }
    QPointer<win_TextArea> window = win_TextArea::Instance();
    areas.append({"ta_Info", SpellChecked(window->ta_Info()->document())});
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
};

PLENMOOR_TEST(TestSpellCheckedAreas)
#include "TestSpellCheckedAreas.moc"
