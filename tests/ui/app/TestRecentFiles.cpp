// File > Open Recent and the recent-documents list kept in the preferences.
#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "ui/app/OpenRecentMenuItem.h"

#include <QScreen>
#include <QTest>

using namespace ShellTest;

namespace {

// Returns the raw JSON text stored under RecentFiles.
QString StoredRecentFiles() {
    return ReadPrefs().Value(QStringLiteral("RecentFiles")).StringValue();
}

// The Open Recent menu with no entries: a separator followed by Clear.
const QStringList kEmptyMenu{QStringLiteral("-"), QStringLiteral("Clear")};

} // namespace

class TestRecentFiles : public QObject {
    Q_OBJECT
private slots:
    // Alternate answers the save question for the new document at quit. An empty list is then
    // stored as "[]".
    void firstStartHasOnlySeparatorAndClear() {
        Fixture f;
        f.Start();
        QCOMPARE(RecentMenuTexts(), kEmptyMenu);
        QVERIFY(f.app->RecentFiles.isEmpty());
        f.dialogs->NextAlert(Dialogs::Alternate);
        f.app->Quit();
        QCOMPARE(StoredRecentFiles(), QStringLiteral("[]"));
    }

    // The stored order is the menu order, and quitting writes the list back byte for byte.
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

    // Starting with D puts it in front of the stored A, B, C. Opening B then moves it to the front
    // while the others keep their order: {d, a, b, c} becomes {b, d, a, c}.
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

    // Trace: upper, other, lower, OTHER gives {OTHER, lower, other, upper}. Adding upper again
    // moves it from last to first, giving {upper, OTHER, lower, other}. An empty path then changes
    // nothing.
    void pathsDifferingInCaseNameDifferentFiles() {
        // On a file system that heeds case these are three documents, and an exact repeat is one.
        Fixture f;
        f.Start();
        const QString upper = f.path(QStringLiteral("Roster.qvdblite"));
        const QString lower = f.path(QStringLiteral("roster.qvdblite"));
        for (const QString& path : {upper, lower}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        f.app->AddToRecentFiles(upper, true);
        f.app->AddToRecentFiles(QStringLiteral("/docs/other.qvdblite"), true);
        f.app->AddToRecentFiles(lower, true);
        f.app->AddToRecentFiles(QStringLiteral("/DOCS/other.qvdblite"), true);
        f.app->AddToRecentFiles(upper, true);
        const QStringList expected{upper, QStringLiteral("/DOCS/other.qvdblite"), lower,
                                   QStringLiteral("/docs/other.qvdblite")};
        QCOMPARE(f.app->RecentFiles, expected);
        QCOMPARE(RecentMenuTexts(), expected + kEmptyMenu);
        f.app->AddToRecentFiles(QString(), true);
        QCOMPARE(f.app->RecentFiles, expected);
    }

    // The list keeps all four stored entries, but the menu shows "/r/A" once. "/r/a" differs in
    // case, so it gets its own item.
    void aPathStoredTwiceIsShownOnceAndKeptTwice() {
        WritePrefs(QStringLiteral("[\"/r/A\",\"/r/B\",\"/r/A\",\"/r/a\"]"));
        Fixture f(false);
        f.Start();
        QCOMPARE(f.app->RecentFiles, QStringList({QStringLiteral("/r/A"), QStringLiteral("/r/B"),
                                                  QStringLiteral("/r/A"), QStringLiteral("/r/a")}));
        QCOMPARE(RecentMenuTexts(),
                 QStringList({QStringLiteral("/r/A"), QStringLiteral("/r/B"), QStringLiteral("/r/a")}) +
                     kEmptyMenu);
    }

    void aFileThatIsNoRosterIsRefusedOnceAndNotRemembered_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty";
        QTest::newRow("SQLite file of another program") << "foreign";
        QTest::newRow("text file") << "text";
    }
    // The three cases are an empty file, an SQLite file holding an unrelated Notes table, and a
    // text file.
    void aFileThatIsNoRosterIsRefusedOnceAndNotRemembered() {
        QFETCH(QString, kind);
        Fixture f;
        f.Start();
        const QString path = f.path(QStringLiteral("Other.qvdblite"));
        if (kind == "foreign") {
            auto db = SQLiteDatabase::OpenFile(path, true);
            db->ExecuteSQL(QStringLiteral("CREATE TABLE Notes (id INTEGER, body TEXT)"));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == "text")
                file.write("Registrars, Shifts and Terms\n");
        }
        const QString titleBefore = f.window()->DocumentTitle();
        f.dialogs->NextAlert(Dialogs::Alternate); // do not save the new document
        auto before = Module_Database::MainDatabase();
        QVERIFY(!f.app->Event_OpenDocument(path));
        // The first text is the save question for the new document, so only the texts after it are
        // compared.
        QCOMPARE(f.dialogs->Texts().mid(1), QStringList{QStringLiteral("Could not connect to MainDatabase")});
        // A failed open leaves everything as it was: the same main database, no database file, the
        // same title and no recent entry.
        QCOMPARE(Module_Database::MainDatabase(), before);
        QVERIFY(Module_Database::MainDatabaseFile().isEmpty());
        QCOMPARE(f.window()->DocumentTitle(), titleBefore);
        QVERIFY(f.app->RecentFiles.isEmpty());
        QCOMPARE(RecentMenuTexts(), kEmptyMenu);
    }

    // Clear empties the menu and the list at once.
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

    // The stored value is an object, not an array.
    void unreadableStoredListLeavesTheMenuEmpty() {
        WritePrefs(QStringLiteral("{\"not\":\"an array\"}"));
        Fixture f(false);
        f.Start();
        // The Open event ended at that step and reported the error; the program went on.
        QCOMPARE(f.dialogs->Texts().value(0), QStringLiteral("An Error Occurred"));
        // The bad list leaves the menu empty, a document is still open, and quit then stores "[]".
        QCOMPARE(RecentMenuTexts(), kEmptyMenu);
        QVERIFY(Module_Database::HasDocument());
        f.dialogs->NextAlert(Dialogs::Alternate);
        f.app->Quit();
        QCOMPARE(StoredRecentFiles(), QStringLiteral("[]"));
    }

    // A missing file raises an alert and leaves the document at "New Roster". The entry stays in
    // the menu and the program keeps running.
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
        // The item's text doubles the "&" so that QAction shows it literally instead of taking it
        // as a mnemonic.
        QCOMPARE(item->text(), QString(file).replace(QStringLiteral("&"), QStringLiteral("&&")));
        f.dialogs->NextAlert(Dialogs::Alternate);
        item->trigger();
        QCOMPARE(OpenRegistrars(), QStringList{QStringLiteral("RC")});
        // The title is the file name without the .qvdblite suffix.
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("Roster & Co"));
        QCOMPARE(f.app->RecentFiles, QStringList{file});
        // Deferred deletions are flushed before counting, so the menu holds one entry plus the
        // separator and Clear.
        FlushDeletes();
        QCOMPARE(RecentMenuTexts().size(), 3);
    }

    // A deep folder loses its middle so that the menu stays on the screen and the file name stays in
    // view; the whole path is in the tooltip and is what the item opens.
    void aLongPathKeepsItsFileNameInView_data() {
        // Folders are created under the test's own folder.
        QTest::addColumn<QString>("folders"); // below the test's folder
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownName"); // empty: the path is shown as it is
        // Each part is a phrase repeated, so the path exceeds 300 characters.
        const QString deep = QString("Rosters of the Department of Anaesthesia ").repeated(3) + "/" +
                             QString("Registrar training term archive ").repeated(3) + "/" +
                             QString("Year 2024 second half ").repeated(4);
        QVERIFY(deep.size() > 300);
        // Sixteen repeats make the name alone wider than the menu's bound.
        const QString longName = QString("Night cover ").repeated(16) + "Roster.qvdblite";
        QTest::newRow("short path") << "t"
                                    << "R.qvdblite" << QString();
        // Names wider than half the menu: eliding the middle of the whole path would cut into them.
        QTest::newRow("deep folders") << deep << "Roster of the Night Cover Team 2024 Term 1.qvdblite"
                                      << "/Roster of the Night Cover Team 2024 Term 1.qvdblite";
        QTest::newRow("deep folders, & in the name")
            << deep << "Roster & Co, the Night Cover Team 2024 Term 1.qvdblite"
            << "/Roster & Co, the Night Cover Team 2024 Term 1.qvdblite";
        // Only the start and the end of a name that is wider than the menu by itself.
        QTest::newRow("a name wider than the menu")
            << "t" << longName << QString(QChar(0x2026)) + "/Night cover Night cover ";
    }
    void aLongPathKeepsItsFileNameInView() {
        QFETCH(QString, folders);
        QFETCH(QString, name);
        QFETCH(QString, shownName);
        Fixture f;
        QVERIFY(QDir().mkpath(f.path(folders)));
        const QString file = f.path(folders + "/" + name);
        MakeDocumentFile(file, QStringLiteral("LP"));
        WritePrefs(Json::Generate(Variant(VariantArray{file})));
        f.Start();
        QMenu* menu = MenuItems::FileOpenRecent();
        QAction* item = menu->actions().value(0);
        // Undoes the doubled "&" so the shown text can be compared with the path.
        const QString shown = QString(item->text()).replace("&&", "&");

        // The bound is at most half the screen's available width, and the shown text must fit
        // within it.
        const int bound = OpenRecentMenuItem::TextWidthBound(menu);
        QVERIFY(bound <= menu->screen()->availableGeometry().width() / 2);
        QVERIFY2(menu->fontMetrics().horizontalAdvance(shown) <= bound, qPrintable(shown));
        if (shownName.isEmpty()) {
            QCOMPARE(shown, file);
        } else if (shownName.startsWith(QChar(0x2026))) {
            QVERIFY2(shown.startsWith(shownName) && shown.endsWith(" Roster.qvdblite"), qPrintable(shown));
        } else {
            // The name must be wider than half the bound, or this row would not test the case
            // named in its comment.
            QVERIFY(menu->fontMetrics().horizontalAdvance(name) > bound / 2);
            QVERIFY2(shown.endsWith(shownName) && shown.contains(QChar(0x2026)), qPrintable(shown));
            // Only the middle goes: the text still starts as the path does, with its first folder's name
            // ("/tmp" of "/tmp/…"), however little room the name leaves.
            const QString start = shown.left(shown.indexOf(QChar(0x2026)));
            // file.section('/', 0, 1) of "/tmp/x" is "/tmp". The text before the ellipsis must
            // begin the real path and contain at least that first folder.
            QVERIFY2(file.startsWith(start) && start.startsWith(file.section('/', 0, 1)), qPrintable(shown));
        }
        // The tooltip carries the whole path, and the menu is set to show tooltips.
        QCOMPARE(item->toolTip(), file);
        QVERIFY(menu->toolTipsVisible());

        f.dialogs->NextAlert(Dialogs::Alternate);
        // Triggering the item opens the full path, not the shortened text.
        item->trigger();
        QCOMPARE(OpenRegistrars(), QStringList{QStringLiteral("LP")});
        QCOMPARE(Module_Database::MainDatabaseFile(), file);
        QCOMPARE(f.app->RecentFiles, QStringList{file});
    }
};

PLENMOOR_TEST(TestRecentFiles)
#include "TestRecentFiles.moc"
