// Controls keep their anchored edges' distances when the page grows or shrinks.
#include "TestRegistry.h"

#include "ui/controls/Anchors.h"

#include <QTest>
#include <QWidget>

// Each case places one control on a page made for a design size, resizes the page and reads back
// the geometry that Anchors set.
class TestAnchors : public QObject {
    Q_OBJECT
private slots:
    // The page grows by 200 x 100. A right lock alone moves x from 440 to 640, and a bottom lock
    // alone moves y from 74 to 174. Left plus right stretches the width from 250 to 450, and top
    // plus bottom stretches the height from 22 to 122.
    void resizeTable_data() {
        QTest::addColumn<int>("locks");
        QTest::addColumn<QRect>("expected");
        // Design page 1100 x 550, control at (440, 74) 250 x 22, page grown to 1300 x 650.
        QTest::newRow("left top stays") << int(Anchors::L | Anchors::T) << QRect(440, 74, 250, 22);
        QTest::newRow("top right moves right") << int(Anchors::T | Anchors::R) << QRect(640, 74, 250, 22);
        QTest::newRow("all four stretch")
            << int(Anchors::L | Anchors::T | Anchors::R | Anchors::B) << QRect(440, 74, 450, 122);
        QTest::newRow("right bottom moves both ways")
            << int(Anchors::R | Anchors::B) << QRect(640, 174, 250, 22);
        QTest::newRow("top right bottom stretches down")
            << int(Anchors::T | Anchors::R | Anchors::B) << QRect(640, 74, 250, 122);
        QTest::newRow("no anchor stays") << 0 << QRect(440, 74, 250, 22);
    }
    void resizeTable() {
        QFETCH(int, locks);
        QFETCH(QRect, expected);
        QWidget page;
        page.resize(1100, 550);
        page.show();
        // Distances are measured against the design size given here, not against the page's size
        // at that moment.
        Anchors anchors(&page, QSize(1100, 550));
        auto* control = new QWidget(&page);
        anchors.Place(control, 440, 74, 250, 22, locks);
        QCOMPARE(control->geometry(), QRect(440, 74, 250, 22));
        page.resize(1300, 650);
        QCOMPARE(control->geometry(), expected);
        // Back at the design size every control is where the table puts it.
        page.resize(1100, 550);
        QCOMPARE(control->geometry(), QRect(440, 74, 250, 22));
    }

    void placedOnAnAlreadySizedPageFollowsItsSize() {
        QWidget page;
        page.resize(1200, 550);
        page.show();
        Anchors anchors(&page, QSize(1100, 550));
        auto* control = new QWidget(&page);
        anchors.Place(control, 20, 74, 400, 424, Anchors::L | Anchors::T | Anchors::R | Anchors::B);
        // The page is already 100 wider than the design, so the fully locked control is placed 500
        // wide at once. Its height stays 424 because the page height equals the design height.
        QCOMPARE(control->geometry(), QRect(20, 74, 500, 424));
    }

    void aDeletedControlIsPassedOver() {
        QWidget page;
        page.show();
        Anchors anchors(&page, QSize(100, 100));
        auto* control = new QWidget(&page);
        anchors.Place(control, 10, 10, 10, 10, Anchors::R);
        delete control;
        // The resize must pass over the deleted control, and the page ends with no children left.
        page.resize(200, 200);
        QVERIFY(page.findChildren<QWidget*>().isEmpty());
    }
};

PLENMOOR_TEST(TestAnchors)
#include "TestAnchors.moc"
