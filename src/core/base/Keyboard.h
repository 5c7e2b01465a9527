// The keyboard's modifier state, read at any moment. Tests install a source of their own, since the
// window system's answer is unreliable without a real keyboard.
#pragma once

#include <Qt>
#include <functional>

namespace Keyboard {

bool ShiftKey();
bool AltKey();
// Command on macOS, Control elsewhere.
bool MenuShortcutKey();

using Source = std::function<Qt::KeyboardModifiers()>;
// A null source puts the window system's state back.
void SetSource(Source source);

} // namespace Keyboard
