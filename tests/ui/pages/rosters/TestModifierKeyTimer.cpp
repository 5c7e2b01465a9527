// The modifier-key poller: one event per change of a key, Shift before Alt before the menu-shortcut key,
// nothing for a press that falls between two ticks.
#include "HookGuard.h"
#include "TestRegistry.h"

#include "core/base/Keyboard.h"
#include "ui/pages/rosters/ModifierKeyTimer.h"

#include <QStringList>
#include <QTest>

class TestModifierKeyTimer : public QObject {
    Q_OBJECT

private slots:
    void reportsEachChangeOnceInKeyOrder() {
        Qt::KeyboardModifiers held;
        HookGuard restore([] { Keyboard::SetSource(nullptr); });
        Keyboard::SetSource([&held] { return held; });

        ModifierKeyTimer timer;
        QStringList events;
        connect(&timer, &ModifierKeyTimer::ShiftKeyDown, this, [&] { events << "ShiftDown"; });
        connect(&timer, &ModifierKeyTimer::ShiftKeyUp, this, [&] { events << "ShiftUp"; });
        connect(&timer, &ModifierKeyTimer::AltOptionKeyDown, this, [&] { events << "AltDown"; });
        connect(&timer, &ModifierKeyTimer::AltOptionKeyUp, this, [&] { events << "AltUp"; });
        connect(&timer, &ModifierKeyTimer::CtlCmdKeyDown, this, [&] {
            // The flag has changed by the time the event is raised.
            QVERIFY(timer.CtlCmdPressed());
            events << "CtlDown";
        });
        connect(&timer, &ModifierKeyTimer::CtlCmdKeyUp, this, [&] { events << "CtlUp"; });

        const struct {
            Qt::KeyboardModifiers held;
            QStringList events;
        } ticks[] = {
            {Qt::NoModifier, {}},
            // All three down in one period: one tick, Shift first.
            {Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, {"ShiftDown", "AltDown", "CtlDown"}},
            // Held keys raise nothing more.
            {Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, {}},
            // Shift released while Ctrl stays held: Shift's up only.
            {Qt::AltModifier | Qt::ControlModifier, {"ShiftUp"}},
            {Qt::NoModifier, {"AltUp", "CtlUp"}},
        };
        for (const auto& tick : ticks) {
            held = tick.held;
            events.clear();
            timer.Tick();
            QCOMPARE(events, tick.events);
        }

        // A press and release between two ticks goes unseen.
        held = Qt::ShiftModifier;
        held = Qt::NoModifier;
        events.clear();
        timer.Tick();
        QVERIFY(events.isEmpty());
        QVERIFY(!timer.ShiftPressed() && !timer.AltOptionPressed() && !timer.CtlCmdPressed());
    }
};

PLENMOOR_TEST(TestModifierKeyTimer)
#include "TestModifierKeyTimer.moc"
