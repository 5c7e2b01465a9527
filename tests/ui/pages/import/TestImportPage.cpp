// The Import page: its two tabs, the three-step checklist that leads through each, and how the page grows
// with the window.
#include "ImportTestSupport.h"
#include "TestRegistry.h"
#include "core/base/Pictures.h"
#include "ui/pages/import/DropCanvas.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace ImportTest;

namespace {

// The controls of one tab the checklist works on, and its two pictures.
struct Checklist {
    // Held in the order findChildren gives, which the tests take as steps 1, 2 and 3.
    QList<QCheckBox*> steps;
    DropCanvas* canvas;
    QPlainTextEdit* paste;
    EditableListBox* list;
    QPushButton* button;
    QLabel* count;
    QImage first;
    QImage second;

    // Which of steps 1-3, paste area, list, button and count are shown, as a text of 1s and 0s.
    QString Shown() const {
        // Visibility is judged with isVisibleTo the canvas's parent, so a control counts by its
        // own and its parents' flags within that parent. For example, 1100000 means only steps 1
        // and 2 are shown.
        QString shown;
        for (const QWidget* w :
             {static_cast<QWidget*>(steps[0]), static_cast<QWidget*>(steps[1]),
              static_cast<QWidget*>(steps[2]), static_cast<QWidget*>(paste), static_cast<QWidget*>(list),
              static_cast<QWidget*>(button), static_cast<QWidget*>(count)})
            shown += w->isVisibleTo(canvas->parentWidget()) ? u'1' : u'0';
        return shown;
    }
    QString Ticked() const {
        // One character per step in the order of steps, 1 for ticked. For example, 100 means only
        // step 1 is ticked.
        QString ticked;
        for (const QCheckBox* step : steps)
            ticked += step->isChecked() ? u'1' : u'0';
        return ticked;
    }
};

// Tab 0 maps to the Registrars tab and any other number to the Leave tab, each with the picture
// shown before step 1 is ticked and the one shown after.
Checklist ChecklistOf(const Page& f, int tab) {
    if (tab == 0) {
        cc_ImportRegistrars* t = f.regs();
        return {t->findChildren<QCheckBox*>(),
                t->cv_ImportRegistrars(),
                t->ta_RawData(),
                t->lb_Registrars(),
                t->btn_ImportRegs(),
                t->lbl_ImportRegs(),
                Pictures::ExportRegistrars(),
                Pictures::CopyRegistrarData()};
    }
    cc_ImportLeave* t = f.leave();
    return {t->findChildren<QCheckBox*>(),
            t->cv_Import(),
            t->ta_RawData(),
            t->lb_Import(),
            t->btn_ImportRecs(),
            t->lbl_ImportCount(),
            Pictures::RegistrarLeave(),
            Pictures::RegistrarLeaveSelectandCopy()};
}

} // namespace

class TestImportPage : public QObject {
    Q_OBJECT
private slots:
    void checklist_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("registrars") << 0;
        QTest::newRow("leave") << 1;
    }

    void checklist() {
        QFETCH(int, tab);
        Page f({});
        f.page->tp_Navigation()->setCurrentIndex(tab);
        const Checklist c = ChecklistOf(f, tab);
        // Both pictures must load and differ, or the picture checks below could pass without the
        // picture changing.
        QVERIFY(!c.first.isNull() && !c.second.isNull() && c.first != c.second);
        QCOMPARE(c.Shown(), QStringLiteral("1000000"));
        QCOMPARE(c.canvas->Image(), c.first);

        ClickBox(c.steps[0]);
        QCOMPARE(c.Shown(), QStringLiteral("1100000"));
        // Ticking step 1 shows step 2 and swaps to the second picture. Ticking step 2 then shows
        // step 3 and the paste area together.
        QCOMPARE(c.canvas->Image(), c.second);
        ClickBox(c.steps[1]);
        QCOMPARE(c.Shown(), QStringLiteral("1111000"));
        c.paste->setPlainText(QStringLiteral("x"));
        ClickBox(c.steps[2]);
        QCOMPARE(c.Shown(), QStringLiteral("1111111"));
        QCOMPARE(c.canvas->Image(), c.second);

        // Unticking the last step keeps the paste area but empties it.
        ClickBox(c.steps[2]);
        QCOMPARE(c.Shown(), QStringLiteral("1111000"));
        QCOMPARE(c.paste->toPlainText(), QString());

        // Unticking step 2 takes back step 3 and empties the paste area even when step 3 was never ticked.
        c.paste->setPlainText(QStringLiteral("y"));
        ClickBox(c.steps[1]);
        QCOMPARE(c.Shown(), QStringLiteral("1100000"));
        QCOMPARE(c.Ticked(), QStringLiteral("100"));
        QCOMPARE(c.paste->toPlainText(), QString());
        QCOMPARE(c.canvas->Image(), c.second);

        // Unticking step 1 with every step ticked goes back to the start.
        ClickBox(c.steps[1]);
        c.paste->setPlainText(QStringLiteral("z"));
        ClickBox(c.steps[2]);
        QCOMPARE(c.Ticked(), QStringLiteral("111"));
        ClickBox(c.steps[0]);
        QCOMPARE(c.Shown(), QStringLiteral("1000000"));
        QCOMPARE(c.Ticked(), QStringLiteral("000"));
        QCOMPARE(c.paste->toPlainText(), QString());
        QCOMPARE(c.canvas->Image(), c.first);
    }

    // Space toggles the focused step as a click does, and Tab moves on to step 2, which has just
    // appeared.
    void stepsCanBeTickedFromTheKeyboard() {
        Page f({});
        const Checklist c = ChecklistOf(f, 0);
        c.steps[0]->setFocus();
        QTest::keyClick(c.steps[0], Qt::Key_Space);
        QCOMPARE(c.Shown(), QStringLiteral("1100000"));
        QTest::keyClick(c.steps[0], Qt::Key_Tab);
        QVERIFY(c.steps[1]->hasFocus());
        QTest::keyClick(c.steps[1], Qt::Key_Space);
        QCOMPARE(c.Shown(), QStringLiteral("1111000"));
    }

    // The Registrars tab is left mid-way with a parsed paste. The untouched Leave tab shows step 1
    // unticked, and going back finds the paste and Cole's import status as they were.
    void eachTabKeepsItsStateWhileTheOtherIsShown() {
        Page f({QStringLiteral("INSERT INTO Registrars(LastName, ShortName) VALUES('Ash', 'AA')")});
        Page::Paste(f.regs(), QStringLiteral("Cole\tCy\tCC"));
        QTabBar* bar = f.page->tp_Navigation()->tabBar();
        QCOMPARE(bar->tabText(0), QStringLiteral("Registrars"));
        QCOMPARE(bar->tabText(1), QStringLiteral("Leave"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QVERIFY(f.leave()->isVisible());
        QVERIFY(!f.regs()->isVisible());
        QVERIFY(!f.leave()->cb_ImportSteps(0)->isChecked());

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QVERIFY(f.regs()->isVisible());
        QCOMPARE(f.regs()->ta_RawData()->toPlainText(), QStringLiteral("Cole\tCy\tCC"));
        QCOMPARE(ColumnTexts(f.regs()->lb_Registrars(), 4), QStringList({"import"}));
    }

    // Only the preview list and the controls under it follow a larger window; the steps, the picture and
    // the tab strip stay where they are.
    void growingTheWindowGrowsThePreview() {
        Page f({});
        // An empty paste still ticks all three steps, so the list, button and paste area are shown
        // and have a geometry to compare.
        Page::Paste(f.regs(), QString());
        cc_ImportRegistrars* tab = f.regs();
        const QRect canvas = tab->cv_ImportRegistrars()->geometry();
        const QRect list = tab->lb_Registrars()->geometry();
        const QRect button = tab->btn_ImportRegs()->geometry();
        const QRect paste = tab->ta_RawData()->geometry();
        const QRect strip = f.page->tp_Navigation()->tabBar()->geometry();
        // The tab sits 40 pixels down and fills the rest of the 550-high page: 550 - 40 = 510.
        // After the resize it is 650 - 40 = 610.
        QCOMPARE(tab->geometry(), QRect(0, 40, 1100, 510));

        // The page grows by 200 in width and 100 in height. The list grows by both, the button
        // moves by both, the paste area grows only in height, and the hidden Leave tab is resized
        // too.
        f.page->resize(1300, 650);
        QCOMPARE(tab->geometry(), QRect(0, 40, 1300, 610));
        QCOMPARE(tab->cv_ImportRegistrars()->geometry(), canvas);
        QCOMPARE(tab->lb_Registrars()->geometry(), list.adjusted(0, 0, 200, 100));
        QCOMPARE(tab->btn_ImportRegs()->geometry(), button.translated(200, 100));
        QCOMPARE(tab->ta_RawData()->geometry(), paste.adjusted(0, 0, 0, 100));
        QCOMPARE(f.page->tp_Navigation()->tabBar()->geometry().topLeft(), strip.topLeft());
        QCOMPARE(f.leave()->geometry(), QRect(0, 40, 1300, 610));
    }
};

PLENMOOR_TEST(TestImportPage)
#include "TestImportPage.moc"
