// File > Open Recent and the recent-documents list kept in the preferences.
#include "ShellTestSupport.h"
#include "TestRegistry.h"

#include <QTest>

using namespace ShellTest;

namespace {

QString StoredRecentFiles() {
    return ReadPrefs().Value(QStringLiteral("RecentFiles")).StringValue();
}

const QStringList kEmptyMenu{QStringLiteral("-"), QStringLiteral("Clear")};

} // namespace

class TestRecentFiles : public QObject {
    Q_OBJECT
private slots:
    void firstStartHasOnlySeparatorAndClear() {
        Fixture f;
        f.Start();
        QCOMPARE(RecentMenuTexts(), kEmptyMenu);
        QVERIFY(f.app->RecentFiles.isEmpty());
        f.dialogs->NextAlert(Dialogs::Alternate);
        f.app->Quit();
        QCOMPARE(StoredRecentFiles(), QStringLiteral("[]"));
    }

    void storedListIsShownAndWrittenBackUnchanged() {
        WritePrefs(QStringLiteral("[\"/r/A.qvdblite\",\"/r/B.qvdblite\",\"/r/C.qvdblite\"]"));
        Fixture f(false);
        f.Start();
        const QStringList abc{QStringLiteral("/r/A.qvdblite"), QStringLiteral("/r/B.qvdblite"),
                              QStringLiteral("/r/C.qvdblite")};
        QCOMPARE(RecentMenuTexts(), abc + kEmptyMenu);
        QCOMPARE(f.app->RecentFiles, abc);
        f.dialogs->NextAlert(Dialogs::Alternate);
        f.app->Quit();
        QVERIFY(f.app->HasEnded());
        QCOMPARE(StoredRecentFiles(),
                 QStringLiteral("[\"/r/A.qvdblite\",\"/r/B.qvdblite\",\"/r/C.qvdblite\"]"));
    }

    void reopeningMovesTheEntry() {
        Fixture f;
        QStringList paths;
        for (const char* name : {"A", "B", "C", "D"}) {
            paths << f.path(QString::fromLatin1(name) + QStringLiteral(".qvdblite"));
            MakeDocumentFile(paths.last());
        }
        const QString &a = paths[0], &b = paths[1], &c = paths[2], &d = paths[3];
        WritePrefs(Json::Generate(Variant(VariantArray{a, b, c})));
        f.Start({d});
        QCOMPARE(f.app->RecentFiles, QStringList({d, a, b, c}));
        QCOMPARE(RecentMenuTexts(), QStringList({d, a, b, c}) + kEmptyMenu);

        QVERIFY(f.window()->DoSave()); // nothing unsaved: no question when B opens
        QVERIFY(f.app->Event_OpenDocument(b));
        QCOMPARE(f.app->RecentFiles, QStringList({b, d, a, c}));
        QCOMPARE(RecentMenuTexts(), QStringList({b, d, a, c}) + kEmptyMenu);
    }

    void pathsCompareWithoutRegardToCase() {
        Fixture f;
        f.Start();
        f.app->AddToRecentFiles(QStringLiteral("/Docs/Roster.qvdblite"), true);
        f.app->AddToRecentFiles(QStringLiteral("/docs/other.qvdblite"), true);
        f.app->AddToRecentFiles(QStringLiteral("/DOCS/roster.QVDBLITE"), true);
        const QStringList expected{QStringLiteral("/DOCS/roster.QVDBLITE"),
                                   QStringLiteral("/docs/other.qvdblite")};
        QCOMPARE(f.app->RecentFiles, expected);
        QCOMPARE(RecentMenuTexts(), expected + kEmptyMenu);
        f.app->AddToRecentFiles(QString(), true);
        QCOMPARE(f.app->RecentFiles, expected);
    }

    void aPathStoredTwiceIsShownOnceAndKeptTwice() {
        WritePrefs(QStringLiteral("[\"/r/A\",\"/r/B\",\"/r/a\"]"));
        Fixture f(false);
        f.Start();
        QCOMPARE(f.app->RecentFiles,
                 QStringList({QStringLiteral("/r/A"), QStringLiteral("/r/B"), QStringLiteral("/r/a")}));
        QCOMPARE(RecentMenuTexts(),
                 QStringList({QStringLiteral("/r/A"), QStringLiteral("/r/B")}) + kEmptyMenu);
    }

    void clearEmptiesMenuAndList() {
        WritePrefs(QStringLiteral("[\"/r/A\",\"/r/B\"]"));
        Fixture f(false);
        f.Start();
        MainMenuBar::Instance().Run(QStringLiteral("OpenRecentClear"));
        QCOMPARE(RecentMenuTexts(), kEmptyMenu);
        QVERIFY(f.app->RecentFiles.isEmpty());
        // The preferences keep the old list until the end of the run.
        QCOMPARE(StoredRecentFiles(), QStringLiteral("[\"/r/A\",\"/r/B\"]"));
        f.dialogs->NextAlert(Dialogs::Alternate);
        f.app->Quit();
        QCOMPARE(StoredRecentFiles(), QStringLiteral("[]"));
    }

    void unreadableStoredListLeavesTheMenuEmpty() {
        WritePrefs(QStringLiteral("{\"not\":\"an array\"}"));
        Fixture f(false);
        f.Start();
        // The Open event ended at that step and reported the error; the program went on.
        QCOMPARE(f.dialogs->Texts().value(0), QStringLiteral("An Error Occurred"));
        QCOMPARE(RecentMenuTexts(), kEmptyMenu);
        QVERIFY(Module_Database::HasDocument());
        f.dialogs->NextAlert(Dialogs::Alternate);
        f.app->Quit();
        QCOMPARE(StoredRecentFiles(), QStringLiteral("[]"));
    }

    void pickingADocumentThatIsGoneSaysSo() {
        Fixture f;
        const QString gone = f.path(QStringLiteral("Gone.qvdblite"));
        WritePrefs(Json::Generate(Variant(VariantArray{gone})));
        f.Start();
        QAction* item = MenuItems::FileOpenRecent()->actions().value(0);
        QCOMPARE(item->text(), gone);
        item->trigger();
        QCOMPARE(f.dialogs->Texts(), QStringList{QStringLiteral("Unable to open file ") + gone});
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("New Roster"));
        QCOMPARE(RecentMenuTexts(), QStringList{gone} + kEmptyMenu);
        QVERIFY(!f.app->HasEnded());
    }

    void pickingARecentDocumentOpensIt() {
        Fixture f;
        const QString file = f.path(QStringLiteral("Roster & Co.qvdblite"));
        MakeDocumentFile(file, QStringLiteral("RC"));
        WritePrefs(Json::Generate(Variant(VariantArray{file})));
        f.Start();
        QAction* item = MenuItems::FileOpenRecent()->actions().value(0);
        QCOMPARE(item->text(), QString(file).replace(QStringLiteral("&"), QStringLiteral("&&")));
        f.dialogs->NextAlert(Dialogs::Alternate);
        item->trigger();
        QCOMPARE(OpenRegistrars(), QStringList{QStringLiteral("RC")});
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("Roster & Co"));
        QCOMPARE(f.app->RecentFiles, QStringList{file});
        FlushDeletes();
        QCOMPARE(RecentMenuTexts().size(), 3);
    }
};

PLENMOOR_TEST(TestRecentFiles)
#include "TestRecentFiles.moc"
