// Page navigation of the main window: pages follow the segment's caption, are rebuilt on every press and
// fill the area below the navigation bar, whose segments follow the window's width.
#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "ui/app/Navigation.h"
#include "ui/controls/SegmentedButton.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

using namespace ShellTest;
using Module_Navigation::Layouts;

namespace {

// Counts the close events a page receives.
class CloseWatcher : public QObject {
public:
    // Counts every Close event the watched object receives; the rebuild test expects exactly one
    // for each press.
    int closes = 0;
    // Runs inside the filter while the page is still closing, so it can sample the window's state
    // at that moment.
    std::function<void()> onClose;

protected:
    // Returning false passes the close event on to the page, so the watcher only observes and
    // never changes how the page closes.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            ++closes;
            if (onClose)
                onClose();
        }
        return false;
    }
};

// Takes only direct children of the central widget whose object name begins with "cc_" and that
// are not hidden. Children without that prefix are skipped, so a count of 1 means a single live
// page.
QList<QWidget*> Pages(MainWindow* window) {
    QList<QWidget*> pages;
    for (QWidget* child : window->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A page that was left is hidden at once and deleted later.
        if (child->objectName().startsWith(QStringLiteral("cc_")) && !child->isHidden())
            pages << child;
    }
    return pages;
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    // Segment order and layout values differ. Segment 1 (Import) maps to layout 6, and segments 2
    // to 6 map to layouts 1 to 5. The rows therefore show that the page is chosen by the caption
    // and not by the segment index.
    void pageFollowsTheCaption_data() {
        QTest::addColumn<int>("segment");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("page");
        QTest::newRow("first") << 0 << "Registrars" << 0 << "cc_Registrars";
        QTest::newRow("second shows Import") << 1 << "Import" << 6 << "cc_Import";
        QTest::newRow("third shows Terms") << 2 << "Terms" << 1 << "cc_Terms";
        QTest::newRow("fourth") << 3 << "Public Holidays" << 2 << "cc_PublicHolidays";
        QTest::newRow("fifth") << 4 << "Shifts" << 3 << "cc_Shifts";
        QTest::newRow("sixth") << 5 << "Shift Rules" << 4 << "cc_ShiftRules";
        QTest::newRow("seventh") << 6 << "Rosters" << 5 << "cc_Rosters";
    }

    // The caption is compared before the click, so a reordered bar fails at the caption rather
    // than at the page. After a real mouse click, the layout, the page's name, the bar's selection
    // and the single visible page must all agree.
    void pageFollowsTheCaption() {
        QFETCH(int, segment);
        QFETCH(QString, caption);
        QFETCH(int, layout);
        QFETCH(QString, page);
        Fixture f;
        f.Start();
        SegmentedButton* bar = f.window()->NavigationSegmentedButton();
        QCOMPARE(bar->SegmentCaption(segment), caption);
        QTest::mouseClick(bar->SegmentButton(segment), Qt::LeftButton);
        QCOMPARE(int(f.window()->SelectedLayout()), layout);
        QCOMPARE(f.window()->CurrentPage()->objectName(), page);
        QCOMPARE(bar->SelectedSegmentIndex(), segment);
        QCOMPARE(Pages(f.window()).size(), 1);
    }

    // Presses segment 4 (Shifts) twice. The second press is on the segment already shown, yet it
    // must still close the page and build a new one.
    void pressingTheShownSegmentRebuildsThePage() {
        Fixture f;
        f.Start();
        SegmentedButton* bar = f.window()->NavigationSegmentedButton();
        QTest::mouseClick(bar->SegmentButton(4), Qt::LeftButton);
        // QPointer turns null once the old page is deleted, so QTRY_VERIFY can wait for the
        // deferred deletion without reading a dangling pointer.
        QPointer<QWidget> first = f.window()->CurrentPage();
        CloseWatcher watcher;
        first->installEventFilter(&watcher);
        // The old page's close path runs before the new page is built.
        int pagesWhenOldClosed = -1;
        // Stays -1 if the close never fires. A value of 1 means the old page was still the only
        // visible page when its close ran.
        watcher.onClose = [&] { pagesWhenOldClosed = static_cast<int>(Pages(f.window()).size()); };

        QTest::mouseClick(bar->SegmentButton(4), Qt::LeftButton);

        QCOMPARE(watcher.closes, 1);
        QCOMPARE(pagesWhenOldClosed, 1);
        // The new page has the same object name as the old one, so identity is what shows that a
        // rebuild happened.
        QVERIFY(f.window()->CurrentPage() != first.data());
        QCOMPARE(f.window()->CurrentPage()->objectName(), QStringLiteral("cc_Shifts"));
        QCOMPARE(Pages(f.window()).size(), 1);
        // Deleted later, so that a page may navigate from one of its own handlers.
        QTRY_VERIFY(first.isNull());
        // Once the old page is really gone, the count is still one, so the deletion did not take
        // the new page with it.
        QCOMPARE(Pages(f.window()).size(), 1);
    }

    // The button is a child of the page it replaces, so the page's own click handler calls
    // GoToPage while the page is still on the call stack.
    void aPageMayNavigateFromItsOwnHandler() {
        Fixture f;
        f.Start();
        QPointer<QWidget> page = f.window()->CurrentPage();
        auto* button = new QPushButton(page);
        // The lambda captures the fixture by reference; this holds because the click is delivered
        // synchronously inside this test.
        connect(button, &QPushButton::clicked, f.window(),
                [&] { f.window()->GoToPage(Module_Navigation::Layouts::Rosters); });
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.window()->CurrentPage()->objectName(), QStringLiteral("cc_Rosters"));
        QTRY_VERIFY(page.isNull());
    }

    // Setting the index in code only moves the highlight to segment 6. The page and the selected
    // layout stay on Registrars, so only a press navigates.
    void selectingASegmentInCodeDoesNotNavigate() {
        Fixture f;
        f.Start();
        QWidget* page = f.window()->CurrentPage();
        f.window()->NavigationSegmentedButton()->SetSelectedSegmentIndex(6);
        QCOMPARE(f.window()->NavigationSegmentedButton()->SelectedSegmentIndex(), 6);
        QCOMPARE(f.window()->CurrentPage(), page);
        QCOMPARE(f.window()->SelectedLayout(), Layouts::Registrars);
    }

    // Navigates to Rosters first so that the return is visible. The Alternate answer is queued for
    // the alert raised before the document opens.
    void openingADocumentReturnsToTheRegistrarsPage() {
        Fixture f;
        const QString file = f.path(QStringLiteral("R.qvdblite"));
        MakeDocumentFile(file);
        f.Start();
        QTest::mouseClick(f.window()->NavigationSegmentedButton()->SegmentButton(6), Qt::LeftButton);
        f.dialogs->NextAlert(Dialogs::Alternate);
        QVERIFY(f.app->Event_OpenDocument(file));
        QCOMPARE(f.window()->SelectedLayout(), Layouts::Registrars);
        QCOMPARE(f.window()->NavigationSegmentedButton()->SelectedSegmentIndex(), 0);
    }

    // The opening central area is 1100×650. The page starts at y 29, below the bar, so its height
    // is 650 − 29 = 621. After growing by 340×100 the page is 1440×721.
    void pageFillsTheAreaBelowTheBar() {
        Fixture f;
        f.Start();
        MainWindow* window = f.window();
        QCOMPARE(window->centralWidget()->size(), QSize(1100, 650));
        QCOMPARE(window->CurrentPage()->geometry(), QRect(0, 29, 1100, 621));
        QCOMPARE(window->NavigationSegmentedButton()->SegmentWidth(0), 152);
        QCOMPARE(window->NavigationSegmentedButton()->pos(), QPoint(10, 5));
        window->resize(window->width() + 340, window->height() + 100);
        QCOMPARE(window->CurrentPage()->geometry(), QRect(0, 29, 1440, 721));
        // The window refuses to shrink below its opening size.
        window->resize(800, 400);
        QCOMPARE(window->centralWidget()->size(), QSize(1100, 650));
    }

    // All four rows fit (width − 34) / 7, truncated. For example, (1920 − 34) / 7 = 269.43 gives
    // 269, and (1100 − 34) / 7 = 152.28 gives 152.
    void segmentWidthFollowsTheWindow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("segment");
        QTest::newRow("1100") << 1100 << 152;
        QTest::newRow("1280") << 1280 << 178;
        QTest::newRow("1440") << 1440 << 200;
        QTest::newRow("1920 (269.43 truncated)") << 1920 << 269;
    }

    void segmentWidthFollowsTheWindow() {
        QFETCH(int, width);
        QFETCH(int, segment);
        Fixture f;
        f.Start();
        MainWindow* window = f.window();
        window->resize(width, window->height());
        SegmentedButton* bar = window->NavigationSegmentedButton();
        for (int i = 0; i < bar->SegmentCount(); ++i)
            QCOMPARE(bar->SegmentWidth(i), segment);
        // The seven segments sit edge to edge from x 0. QRect::right is left + width − 1, so the
        // last edge is 7 × 152 − 1 = 1063 at width 1100.
        QCOMPARE(bar->SegmentButton(6)->geometry().right(), 7 * segment - 1);
    }

    // NextFile queues the path the save dialog returns. Save sets the title to "ByMenu". Save As
    // writes "Copy" with the .qvdblite suffix added, yet the title stays "ByMenu".
    void saveMenuItemsReachTheWindow() {
        Fixture f;
        f.Start();
        f.dialogs->NextFile(f.path(QStringLiteral("ByMenu")));
        MainMenuBar::Instance().Item(QStringLiteral("FileSave"))->trigger();
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("ByMenu"));
        f.dialogs->NextFile(f.path(QStringLiteral("Copy")));
        MainMenuBar::Instance().Item(QStringLiteral("FileSaveAs"))->trigger();
        QVERIFY(QFile::exists(f.path(QStringLiteral("Copy.qvdblite"))));
        QCOMPARE(f.window()->DocumentTitle(), QStringLiteral("ByMenu"));
    }

    // The window must be active for Ctrl+Q to reach it. Answering Cancel to the save question
    // leaves the application running and the window in place.
    void quitShortcutAsksBeforeQuitting() {
        Fixture f;
        f.Start();
        MainWindow* window = f.window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        f.dialogs->NextAlert(Dialogs::Cancel);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.dialogs->Texts(),
                 QStringList{QStringLiteral("This document has not been saved. Save before closing?")});
        QVERIFY(!f.app->HasEnded());
        QVERIFY(f.window());
    }
};

PLENMOOR_TEST(TestNavigation)
#include "TestNavigation.moc"
