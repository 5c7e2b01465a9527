// Position through nested containers and the size of a control set.
#include "TestRegistry.h"

#include "core/base/Exceptions.h"
#include "ui/controls/GlobalWidgets.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

class TestGlobalWidgets : public QObject {
    Q_OBJECT
private slots:
    void absolutePositionAddsContainerOffsets() {
        QWidget window;
        auto* page = new QWidget(&window);
        page->setGeometry(30, 40, 500, 400);
        auto* panel = new QWidget(page);
        panel->setGeometry(5, 7, 200, 200);
        auto* button = new QPushButton(panel);
        button->move(11, 13);
        auto* direct = new QPushButton(&window);
        direct->move(3, 4);
        // The button's offsets add up through its containers: page (30,40) plus panel (5,7) plus
        // button (11,13) gives (46,60). With false the result stays in window coordinates, so a
        // direct child of the window keeps its own (3,4).
        QCOMPARE(Module_Global::AbsolutePosition(button, false), QPointF(46, 60));
        QCOMPARE(Module_Global::AbsolutePosition(direct, false), QPointF(3, 4));
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With true the same point is mapped to the screen through the window. The window is moved
        // and exposed first so that mapToGlobal reflects where it really sits.
        QCOMPARE(Module_Global::AbsolutePosition(button, true), QPointF(window.mapToGlobal(QPoint(46, 60))));
        // A null control raises NilObjectException instead of giving a point.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, Module_Global::AbsolutePosition(nullptr, false));
    }

    void controlSetCountsSiblingsOfTheSameName() {
        QWidget page;
        QPushButton* first = nullptr;
        for (int i = 0; i < 4; ++i) {
            auto* button = new QPushButton(&page);
            button->setObjectName(i == 3 ? "BTN_SHIFT" : "btn_Shift");
            // Keeps the first button created, so the count is taken from a member of the set.
            first = first ? first : button;
        }
        auto* single = new QPushButton(&page);
        single->setObjectName("btn_Other");
        QCOMPARE(Module_Global::ControlSetCount(first), 4);
        // A control whose name no sibling shares is a set of one, counting itself.
        QCOMPARE(Module_Global::ControlSetCount(single), 1);
    }
};

PLENMOOR_TEST(TestGlobalWidgets)
#include "TestGlobalWidgets.moc"
