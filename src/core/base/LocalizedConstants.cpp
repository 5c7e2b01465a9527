#include "core/base/LocalizedConstants.h"

#include <QCoreApplication>

namespace LocalizedConstants {

QString kMenuShortcutKey(const QString&) {
    // Installed translators decide the language; without one the built-in value answers.
    return QCoreApplication::translate("LocalizedConstants", "ctrl", "LocalizedConstants.kMenuShortcutKey");
}

} // namespace LocalizedConstants
