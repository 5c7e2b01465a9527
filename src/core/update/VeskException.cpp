#include "core/update/VeskException.h"

#include <QCoreApplication>

namespace Vesk {

VeskException::VeskException(const QString& message, const QString& methodName) : RuntimeException(message) {
    mStack << methodName;
}

// No translations ship with the program; the lookup answers the English text then.
QString VeskException::kErrorCantFindLibsFolder(const QString&) {
    return QCoreApplication::translate("VeskException", "Can\u2019t locate this applications Libs folder.");
}

QString VeskException::kErrorImproperFunction(const QString&) {
    return QCoreApplication::translate("VeskException", "This function cannot be used on this platform.");
}

QString VeskException::kErrorMissingUpdateURL(const QString&) {
    return QCoreApplication::translate("VeskException", "The update URL is missing.");
}

} // namespace Vesk
