/*
 * Turns polling of three modifier keys into edge events: each tick compares each key's current
 * state with a stored flag and emits a down or up signal only when the two differ. Running the
 * timer is what drives the polling.
 */
#include "ui/pages/rosters/ModifierKeyTimer.h"

#include "core/base/Keyboard.h"

namespace {

// The flag changes before the event is raised, so a handler always sees the state it reports.
template <typename Down, typename Up> void Poll(bool (*read)(), bool& pressed, Down raiseDown, Up raiseUp) {
    // A key that stays in one state emits nothing, so holding Shift across many ticks raises
    // ShiftKeyDown only once.
    if (read() && !pressed) {
        pressed = true;
        raiseDown();
    } else if (!read() && pressed) {
        pressed = false;
        raiseUp();
    }
}

} // namespace

ModifierKeyTimer::ModifierKeyTimer(QObject* parent) : QTimer(parent) {
    // Tick does nothing until the owner sets an interval and starts the timer.
    connect(this, &QTimer::timeout, this, &ModifierKeyTimer::Tick);
}

void ModifierKeyTimer::Tick() {
    Poll(
        &Keyboard::ShiftKey, mShiftPressed, [this] { emit ShiftKeyDown(); }, [this] { emit ShiftKeyUp(); });
    Poll(
        &Keyboard::AltKey, mAltOptionPressed, [this] { emit AltOptionKeyDown(); },
        [this] { emit AltOptionKeyUp(); });
    Poll(
        &Keyboard::MenuShortcutKey, mCtlCmdPressed, [this] { emit CtlCmdKeyDown(); },
        [this] { emit CtlCmdKeyUp(); });
}
