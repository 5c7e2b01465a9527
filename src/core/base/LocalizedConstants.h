// The program's localized constants.
#pragma once

#include <QString>

namespace LocalizedConstants {

// The menu-shortcut modifier key as help texts name it ("ctrl" on this desktop). An empty language means
// the user's current language.
QString kMenuShortcutKey(const QString& language = {});

} // namespace LocalizedConstants
