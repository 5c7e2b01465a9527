// Canvas buttons: the three states, the click rules, the paint template's colours and the tinted icon.
#include "PixelCount.h"
#include "TestRegistry.h"

#include "ui/controls/CanvasButton.h"
#include "ui/controls/NavButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Sends the enter event directly, so the hover state changes without moving the real pointer.
void Enter(QWidget* w) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &enter);
}

// Sends a bare Leave event, which the button treats as the pointer's exit.
void Leave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// Captions are antialiased: only the cores of their strokes are near the colour.
constexpr int kCaptionTolerance = 24;

// Reports itself as active with a pure red caption. Tests use it to check that the active colour
// wins over every state's own colour.
class ActiveButton : public CanvasButton {
public:
    using CanvasButton::CanvasButton;
    QColor GetActiveCaptionColor() const override { return QColor(0xFF, 0x00, 0x00); }
    bool GetActiveState() const override { return true; }
};

} // namespace

class TestCanvasButton : public QObject {
    Q_OBJECT

private slots:
    // The full round runs Normal to Hover on enter, Pressed on press, Hover again on a release
    // inside, and Normal on leave. Each signal fires once.
    void enterPressReleaseClicksOnceAndEndsInHover() {
        CanvasButton button;
        button.resize(40, 20);
        QSignalSpy enters(&button, &CanvasButton::PostMouseEnter);
        QSignalSpy clicks(&button, &CanvasButton::PostClick);
        QSignalSpy exits(&button, &CanvasButton::PostMouseExit);
        Enter(&button);
        QCOMPARE(button.ButtonState, CanvasButton::Hover);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(button.ButtonState, CanvasButton::Pressed);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(button.ButtonState, CanvasButton::Hover);
        QCOMPARE(enters.count(), 1);
        QCOMPARE(clicks.count(), 1);
        Leave(&button);
        QCOMPARE(button.ButtonState, CanvasButton::Normal);
        QCOMPARE(exits.count(), 1);
    }

    // The button is 40 x 20. A release exactly on the right and bottom edges at (40, 20) still
    // clicks, but one pixel past any edge does not, so the hit test includes the far edges.
    void releasePosition_data() {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("inside") << QPoint(20, 10) << true;
        QTest::newRow("right and bottom edges") << QPoint(40, 20) << true;
        QTest::newRow("top-left corner") << QPoint(0, 0) << true;
        QTest::newRow("left of the button") << QPoint(-1, 10) << false;
        QTest::newRow("right of the button") << QPoint(41, 10) << false;
        QTest::newRow("below the button") << QPoint(20, 21) << false;
    }

    void releasePosition() {
        QFETCH(QPoint, release);
        QFETCH(bool, clicks);
        CanvasButton button;
        button.resize(40, 20);
        QSignalSpy clickSpy(&button, &CanvasButton::PostClick);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, release);
        QCOMPARE(clickSpy.count(), clicks ? 1 : 0);
        // A release outside leaves the press showing until the pointer's exit is reported.
        QCOMPARE(button.ButtonState, clicks ? CanvasButton::Hover : CanvasButton::Pressed);
    }

    void returnAndEnterClickWithoutChangingTheState_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("Return") << int(Qt::Key_Return) << QStringLiteral("\r") << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << QStringLiteral("\n") << true;
        QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ") << false;
        QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << false;
    }

    // Only Return and Enter click and accept the event. Space and letters stay unaccepted for
    // others to handle, and the state stays Hover in every case.
    void returnAndEnterClickWithoutChangingTheState() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, clicks);
        CanvasButton button;
        button.ButtonState = CanvasButton::Hover;
        QSignalSpy clickSpy(&button, &CanvasButton::PostClick);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&button, &press);
        QCOMPARE(clickSpy.count(), clicks ? 1 : 0);
        QCOMPARE(press.isAccepted(), clicks);
        QCOMPARE(button.ButtonState, CanvasButton::Hover);
    }

    // The corners (0, 0) and (39, 23) show the frame's A0A0A0 grey. The caption is blue in Hover
    // and black otherwise, and the other colour must not appear anywhere.
    void paintTemplateDrawsGreyFrameAndStateCaptionColour() {
        CanvasButton button;
        button.resize(40, 24);
        button.CaptionText = QStringLiteral("88");
        const QColor black(0, 0, 0);
        const QColor blue(0, 0, 0xFF);
        for (auto state : {CanvasButton::Normal, CanvasButton::Hover, CanvasButton::Pressed}) {
            button.ButtonState = state;
            const QImage image = button.grab().toImage();
            QCOMPARE(image.pixelColor(0, 0), QColor(0xA0, 0xA0, 0xA0));
            QCOMPARE(image.pixelColor(39, 23), QColor(0xA0, 0xA0, 0xA0));
            const bool hover = state == CanvasButton::Hover;
            // More than five pixels near the colour tolerates antialiasing yet proves that a
            // caption was drawn.
            QVERIFY2(CountNear(image, hover ? blue : black, kCaptionTolerance) > 5,
                     "caption in its state colour");
            QCOMPARE(CountNear(image, hover ? black : blue, kCaptionTolerance), 0);
        }
    }

    void activeStateUsesTheActiveCaptionColourInEveryState() {
        ActiveButton button;
        button.resize(40, 24);
        button.CaptionText = QStringLiteral("88");
        for (auto state : {CanvasButton::Normal, CanvasButton::Hover, CanvasButton::Pressed}) {
            button.ButtonState = state;
            QVERIFY(CountNear(button.grab().toImage(), QColor(0xFF, 0, 0), kCaptionTolerance) > 5);
        }
    }

    // The mask's dark pixels take the state's tint, while light ones keep their look. (8, 8) lies
    // in the dark square and (2, 2) in the light border.
    void iconNavButtonTintsItsMaskByState() {
        // A mask with a dark square in the middle and light surroundings.
        QImage mask(16, 16, QImage::Format_RGB32);
        mask.fill(Qt::white);
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                mask.setPixelColor(x, y, Qt::black);
        IconNavButton button;
        button.resize(16, 16);
        button.IconMask = mask;
        const struct {
            CanvasButton::ButtonStates state;
            QColor colour;
        } cases[] = {{CanvasButton::Normal, QColor(0x22, 0x22, 0x22)},
                     {CanvasButton::Hover, QColor(0x00, 0x00, 0xFF)},
                     {CanvasButton::Pressed, QColor(0x00, 0x00, 0xCC)}};
        // light is read in the button's starting state, and it must stay the same in all three
        // states.
        const QColor light = button.grab().toImage().pixelColor(2, 2);
        for (const auto& c : cases) {
            button.ButtonState = c.state;
            const QImage image = button.grab().toImage();
            QCOMPARE(image.pixelColor(8, 8), c.colour);
            QCOMPARE(image.pixelColor(2, 2), light);
        }
    }

    void iconNavButtonWithoutMaskFillsAndWithAMissingPictureDrawsNoIcon() {
        IconNavButton button;
        button.resize(16, 16);
        // When freshly built, the centre already shows the normal tint. Once IconMask is a null
        // image, the centre no longer has that colour.
        QCOMPARE(button.grab().toImage().pixelColor(8, 8), QColor(0x22, 0x22, 0x22));
        button.IconMask = QImage();
        QVERIFY(button.grab().toImage().pixelColor(8, 8) != QColor(0x22, 0x22, 0x22));
    }

    void setCountCountsTheControlArray() {
        QWidget window;
        auto* lone = new CanvasButton(&window);
        // SetCount counts the buttons that share an object name. The unnamed button counts only
        // itself, and the three buttons named "Cell" count 3.
        QCOMPARE(lone->SetCount(), 1);
        CanvasButton* member = nullptr;
        for (int i = 0; i < 3; ++i) {
            member = new CanvasButton(&window);
            member->setObjectName(QStringLiteral("Cell"));
        }
        QCOMPARE(member->SetCount(), 3);
    }
};

PLENMOOR_TEST(TestCanvasButton)
#include "TestCanvasButton.moc"
