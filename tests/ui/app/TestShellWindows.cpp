// The menu bar, the About window and the text window.
#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "core/base/Global.h"
#include "core/base/LocalizedConstants.h"
#include "core/base/Version.h"
#include "ui/controls/SegmentedButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

using namespace ShellTest;

namespace {

// Collects each action's objectName in menu order, separators included, so a comparison fixes both
// the order and the count of items.
QStringList ItemNames(QMenu* menu) {
    QStringList names;
    for (QAction* item : menu->actions())
        names << item->objectName();
    return names;
}

} // namespace

class TestShellWindows : public QObject {
    Q_OBJECT
private slots:
    // Checks the three menu titles, every item of each menu and of the Open Recent submenu by
    // objectName, two item texts, and the shortcut of each listed item.
    void menuBarHoldsItsItemsByName() {
        Fixture f;
        const MainMenuBar& bar = MainMenuBar::Instance();
        QStringList menus;
        for (QMenu* menu : bar.Menus())
            menus << menu->title();
        QCOMPARE(menus,
                 QStringList({QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("Help")}));
        QCOMPARE(ItemNames(bar.Menus()[0]),
                 QStringList({"FileOpen", "FileOpenRecent", "UntitledSeparator0", "FileSave", "FileSaveAs",
                              "UntitledSeparator1", "FileQuit"}));
        QCOMPARE(ItemNames(bar.Submenu(QStringLiteral("FileOpenRecent"))),
                 QStringList({"UntitledSeparator", "OpenRecentClear"}));
        QCOMPARE(ItemNames(bar.Menus()[1]),
                 QStringList({"EditUndo", "EditSeparator1", "EditCut", "EditCopy", "EditPaste", "EditClear",
                              "EditSeparator2", "EditSelectAll"}));
        QCOMPARE(ItemNames(bar.Menus()[2]), QStringList{"AboutItem"});
        QCOMPARE(bar.Item(QStringLiteral("FileSaveAs"))->text(), QStringLiteral("Sav&e As..."));
        QCOMPARE(bar.Item(QStringLiteral("AboutItem"))->text(), QStringLiteral("About Program"));
        // Each row pairs an item with its expected keys; the empty string for FileSaveAs makes an
        // empty QKeySequence, so that item must carry no shortcut.
        const struct {
            const char* item;
            const char* keys;
        } shortcuts[] = {{"FileOpen", "Ctrl+O"},  {"FileSave", "Ctrl+S"},      {"FileQuit", "Ctrl+Q"},
                         {"EditUndo", "Ctrl+Z"},  {"EditCut", "Ctrl+X"},       {"EditCopy", "Ctrl+C"},
                         {"EditPaste", "Ctrl+V"}, {"EditSelectAll", "Ctrl+A"}, {"FileSaveAs", ""}};
        for (const auto& s : shortcuts)
            QCOMPARE(bar.Item(QString::fromLatin1(s.item))->shortcut(),
                     QKeySequence(QString::fromLatin1(s.keys)));
        QCOMPARE(LocalizedConstants::kMenuShortcutKey(), QStringLiteral("ctrl"));
    }

    // Handlers for one item are asked from the latest attached back to the earliest. One returning
    // false passes the command on, and a handler whose owner object is destroyed is no longer
    // asked.
    void latestLiveHandlerIsAskedFirst() {
        Fixture f;
        MainMenuBar& bar = MainMenuBar::Instance();
        QStringList calls;
        auto page = std::make_unique<QObject>();
        // Attached first, with this test object as owner, so it is asked last.
        bar.AttachHandler(QStringLiteral("EditCopy"), this, [&] {
            calls << QStringLiteral("window");
            return true;
        });
        bar.AttachHandler(QStringLiteral("EditCopy"), page.get(), [&] {
            calls << QStringLiteral("page");
            return false; // not handled: the next one is asked
        });
        bar.Run(QStringLiteral("EditCopy"));
        QCOMPARE(calls, QStringList({QStringLiteral("page"), QStringLiteral("window")}));
        // Destroying the page object is all it takes to drop its handler: the next run reaches
        // only the window's.
        page.reset();
        calls.clear();
        bar.Run(QStringLiteral("EditCopy"));
        QCOMPARE(calls, QStringList{QStringLiteral("window")});
    }

    // Opening About twice must reuse the single window, re-centre it over the main window at 850
    // by 550, and keep the segment the user had selected.
    void aboutWindowIsSharedAndCentredOverTheMainWindow() {
        Fixture f;
        f.Start();
        QVERIFY(f.app->AboutItem_Action());
        win_About* about = win_About::Existing();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral(" About Plenmoor"));
        QCOMPARE(about->size(), QSize(850, 550));
        const QRect main = f.window()->geometry();
        QCOMPARE(about->geometry().topLeft(), App::CentredOver(main, about->size()));

        about->AboutSegmentedButton()->SetSelectedSegmentIndex(1);
        // Moved away first, so the second check proves the menu item re-centres the window rather
        // than leaving it where it was.
        about->move(0, 0);
        MainMenuBar::Instance().Run(QStringLiteral("AboutItem"));
        QCOMPARE(win_About::Existing(), about);
        QCOMPARE(about->geometry().topLeft(), App::CentredOver(main, about->size()));
        QCOMPARE(about->AboutSegmentedButton()->SelectedSegmentIndex(), 1);
    }

    // Top left is main origin plus half the size difference. Even: x = 0 + (1100 - 850) / 2 = 125,
    // y = 100 + (650 - 550) / 2 = 150. Height 651 gives 150.5, expected 150. Last row: x = -100 +
    // (1100 - 1301) / 2 = -200.5 and y = (651 - 752) / 2 = -50.5, expected -200 and -50, not the
    // -201 and -51 that rounding down would give.
    void centringTruncatesTowardZero_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("even") << QRect(0, 100, 1100, 650) << QSize(850, 550) << QPoint(125, 150);
        QTest::newRow("150.5") << QRect(0, 100, 1100, 651) << QSize(850, 550) << QPoint(125, 150);
        QTest::newRow("-50.5") << QRect(-100, 0, 1100, 651) << QSize(1301, 752) << QPoint(-200, -50);
    }

    void centringTruncatesTowardZero() {
        QFETCH(QRect, main);
        QFETCH(QSize, window);
        QFETCH(QPoint, topLeft);
        QCOMPARE(App::CentredOver(main, window), topLeft);
    }

    // Each segment click switches the stacked page to the same index; page 1 holds the read-only
    // EULA text.
    void aboutPagesFollowTheSegments() {
        Fixture f;
        f.Start();
        win_About* about = win_About::Instance();
        QCOMPARE(about->AboutPagePanel()->currentIndex(), 0);
        QCOMPARE(about->AboutSegmentedButton()->SelectedSegmentIndex(), 0);
        QTest::mouseClick(about->AboutSegmentedButton()->SegmentButton(1), Qt::LeftButton);
        QCOMPARE(about->AboutPagePanel()->currentIndex(), 1);
        QVERIFY(about->ta_EULA()->isReadOnly());
        QVERIFY(about->ta_EULA()->toPlainText().size() > 1000);
        QTest::mouseClick(about->AboutSegmentedButton()->SegmentButton(0), Qt::LeftButton);
        QCOMPARE(about->AboutPagePanel()->currentIndex(), 0);

        // Segment 1 is left selected before closing, so the final check shows a new window starts
        // on page 0 rather than keeping the old selection.
        QTest::mouseClick(about->AboutSegmentedButton()->SegmentButton(1), Qt::LeftButton);
        about->close();
        FlushDeletes();
        QVERIFY(!win_About::Existing());
        QCOMPARE(win_About::Instance()->AboutPagePanel()->currentIndex(), 0);
    }

    // The label has six newline-separated lines with no trailing newline; the fourth line's text
    // is not checked here, and the fifth is empty.
    void buildLabelLines() {
        Fixture f;
        f.Start();
        const QString text = win_About::Instance()->lbl_Build()->text();
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("Version 1.2.1"));
        QCOMPARE(lines[1], QStringLiteral("Build Date ") +
                               Module_Global::MediumDate(AppVersion::BuildDateTime().date()));
        QVERIFY(lines[2].contains(QStringLiteral("2024"))); // the year the window opened (the fixed clock)
        QCOMPARE(lines[4], QString());
        QCOMPARE(lines[5].count(QStringLiteral("Plenmoor")), 2);
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        // Spreading puts one space between neighbouring letters: eight letters give 8 + 7 = 15
        // characters.
        QCOMPARE(win_About::SpreadName(QStringLiteral("Plenmoor")), QStringLiteral("P l e n m o o r"));
        QCOMPARE(win_About::SpreadName(QStringLiteral("Plenmoor")).size(), 2 * 8 - 1);
    }

    // The build instant is fixed in seconds since the epoch; its UTC date is 5 January 2022, and
    // it is reported in local time, so the Build Date line above can show another day in far time
    // zones.
    void buildDateIsTheLocalDateOfTheBuildInstant() {
        const QDateTime built = AppVersion::BuildDateTime();
        QCOMPARE(built.toSecsSinceEpoch(), qint64(1641344449));
        QCOMPARE(built.toUTC().date(), QDate(2022, 1, 5));
        QCOMPARE(built.timeSpec(), Qt::LocalTime);
    }

    // Initialize sets title, text and size together; -1 for a dimension keeps the current one.
    // From 600 by 600, (-1, -1) keeps 600 by 600 and (700, -1) gives 700 by 600.
    void textWindowIsSharedAndSizedByInitialize() {
        Fixture f;
        f.Start();
        win_TextArea* window = win_TextArea::Instance();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Untitled"));
        QCOMPARE(window->size(), QSize(600, 400));
        window->Initialize(QStringLiteral("Help"), QStringLiteral("Some help"), 600, 600);
        // The layout is activated so the text area's geometry reflects the new size before it is
        // read.
        window->layout()->activate();
        // A 20-pixel margin on every side: 600 - 2 × 20 = 560 for each dimension.
        QCOMPARE(window->ta_Info()->geometry(), QRect(20, 20, 560, 560));
        QVERIFY(window->ta_Info()->isReadOnly());

        window->Initialize(QStringLiteral("Validation Report"), QStringLiteral("All fine"), -1, -1);
        QCOMPARE(window->size(), QSize(600, 600));
        QCOMPARE(window->windowTitle(), QStringLiteral("Validation Report"));
        QCOMPARE(window->ta_Info()->toPlainText(), QStringLiteral("All fine"));

        // Instance returns the same window on every call, so the earlier size carries over into
        // the next Initialize.
        QCOMPARE(win_TextArea::Instance(), window);
        window->Initialize(QStringLiteral("Wide"), QString(), 700, -1);
        QCOMPARE(window->size(), QSize(700, 600));
        QCOMPARE(window->ta_Info()->toPlainText(), QString());
    }
};

PLENMOOR_TEST(TestShellWindows)
#include "TestShellWindows.moc"
