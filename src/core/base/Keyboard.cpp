/*
 * Answers the modifier queries from an installed source when there is one and from the window
 * system otherwise; SetSource replaces the single process-wide source.
 */
#include "core/base/Keyboard.h"

#include <QGuiApplication>

namespace Keyboard {

namespace {

Source& TheSource() {
    static Source source;
    return source;
}

Qt::KeyboardModifiers Modifiers() {
    const Source& source = TheSource();
    // An empty std::function tests false, so after SetSource with a null source the live state is
    // queried again.
    return source ? source() : QGuiApplication::queryKeyboardModifiers();
}

} // namespace

bool ShiftKey() {
    return Modifiers().testFlag(Qt::ShiftModifier);
}

bool AltKey() {
    return Modifiers().testFlag(Qt::AltModifier);
}

bool MenuShortcutKey() {
    // Qt maps Command to the control modifier on macOS.
    return Modifiers().testFlag(Qt::ControlModifier);
}

void SetSource(Source source) {
    TheSource() = std::move(source);
}

} // namespace Keyboard
