// How the Registrars page grows with its window and in which order the keyboard visits its controls.
#include "TestRegistry.h"

#include "RegistrarsPageSupport.h"
#include "ui/controls/ProgramComboBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/pages/PageRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

using namespace RegistrarsTest;

class TestRegistrarsPageFrame : public QObject {
    Q_OBJECT

private slots:
    // Needs a fresh document before the registry builds the page, and checks both the concrete
    // type and the object name, which the other tests rely on when they look controls up by name.
    void theNavigationMakesThisPage() {
        Fixtures::NewDocument();
        std::unique_ptr<QWidget> page(PageRegistry::Create(Module_Navigation::Layouts::Registrars));
        QVERIFY(qobject_cast<cc_Registrars*>(page.get()));
        QCOMPARE(page->objectName(), QStringLiteral("cc_Registrars"));
    }

    // Every control's rectangle is measured before and after the window grows by 200 wide and 90
    // high, and each is checked against how it should follow the new size: stretched, moved, or
    // left alone.
    void aLargerPageStretchesTheListsAndMovesTheRest() {
        Page p;
        // Both New buttons are clicked first, so the geometry is measured with a new registrar and
        // a new leave entry under way rather than on an idle page.
        QTest::mouseClick(p->btn_NewRegistrar(), Qt::LeftButton);
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        const auto before = [&](const char* name) { return p->findChild<QWidget*>(name)->geometry(); };
        const QRect list = before("lb_Registrars"), leave = before("lb_Leave"), notes = before("ta_Notes"),
                    title = before("lbl_TitleRegistrarList"), levelUp = before("btn_LevelUp"),
                    save = before("btn_SaveLeave"), lastName = before("tf_LastName"),
                    count = before("lbl_RegCount");
        // Written as a sum so the 200 and 90 match the deltas passed to adjusted and translated
        // below.
        p.page->resize(1100 + 200, 550 + 90);
        const auto now = [&](const char* name) { return p->findChild<QWidget*>(name)->geometry(); };
        QCOMPARE(now("lb_Registrars"), list.adjusted(0, 0, 200, 90));
        QCOMPARE(now("lb_Leave"), leave.adjusted(200, 0, 200, 90));
        QCOMPARE(now("ta_Notes"), notes.adjusted(200, 0, 200, 90));
        QCOMPARE(now("lbl_TitleRegistrarList"), title);
        QCOMPARE(now("btn_LevelUp"), levelUp.translated(0, 90));
        QCOMPARE(now("btn_SaveLeave"), save.translated(200, 90));
        QCOMPARE(now("tf_LastName"), lastName.translated(200, 0));
        // The count stays right-aligned with the list's right edge, the New button 12 points under the leave.
        QCOMPARE(now("lbl_RegCount").right(), now("lb_Registrars").right());
        // The right-edge match held before the resize too, so the count only keeps an alignment it
        // already had.
        QCOMPARE(count.right(), list.right());
        // QRect::bottom() is top plus height minus one, so the row under the list starts at
        // bottom() + 1, and the gap of 12 is counted from there.
        QCOMPARE(now("btn_NewLeave").top(), now("lb_Leave").bottom() + 1 + 12);
    }

    // Fourteen Tab presses from the first-name field record which control gets focus each time;
    // neither list ever appears, and the last entry returns to pum_level, so the order is a closed
    // loop of 13 controls.
    void tabFollowsTheFormAndSkipsTheLists() {
        Page p;
        p.page->activateWindow();
        // Keyboard focus only moves inside the active window, so the test waits for activation
        // before it sets focus or sends Tab.
        QVERIFY(QTest::qWaitForWindowActive(p.page.get()));
        p.Select(2);
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        p->tf_FirstName()->setFocus();
        QStringList visited;
        for (int i = 0; i < 14; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // The editable combo box passes the focus to its own line edit.
            if (focus && focus->parentWidget() == p->cb_Type())
                focus = p->cb_Type();
            // A press that leaves no widget focused is recorded as "none", so the list comparison
            // fails with a readable entry instead of dereferencing null.
            visited << (focus ? focus->objectName() : QStringLiteral("none"));
        }
        QCOMPARE(visited,
                 QStringList({"pum_level", "ta_Notes", "pum_Transition", "btn_LevelUp", "tf_StartDate",
                              "tf_EndDate", "cb_Type", "btn_SaveLeave", "btn_NewLeave", "tf_ShortName",
                              "btn_NewRegistrar", "tf_LastName", "tf_FirstName", "pum_level"}));
    }
};

// Registers the class with the suite runner; the moc include supplies the meta-object code for
// this class, which is defined in a .cpp file.
PLENMOOR_TEST(TestRegistrarsPageFrame)
#include "TestRegistrarsPageFrame.moc"
