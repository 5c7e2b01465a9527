#include "core/update/VeskLocale.h"

#include <QCoreApplication>

namespace VeskLocale {

namespace {
// No translations ship with the program; the lookup answers the English text then.
QString Text(const char* english) {
    return QCoreApplication::translate("VeskLocale", english);
}
} // namespace

QString kErrorNoUpdateData(const QString&) {
    return Text("No update data was available.");
}
QString kErrorIncorrectPacketMarker(const QString&) {
    return Text("The update packet signature marker was incorrect.");
}
QString kErrorIncorrectPacketSignature(const QString&) {
    return Text("The RSA signature of the update packet cannot be verified.");
}
QString kErrorBadUpdateData(const QString&) {
    return Text("The update data cannot be read.");
}
QString kErrorOccurredMessage(const QString&) {
    return Text("An error has occurred. Would you like to try again now or later?");
}
QString kTryAgainButton(const QString&) {
    return Text("Try Again");
}
QString kLaterButton(const QString&) {
    return Text("Later");
}
QString kMissingReason(const QString&) {
    return Text("Missing");
}
QString kNoUpdateInfoMessage(const QString&) {
    return Text("NO UPDATE INFORMATION");
}
QString kVersionMustBeInFormReason(const QString&) {
    return Text("Version must be in one of these forms");
}
QString kMissingAppNameReason(const QString&) {
    return Text("Missing app name");
}
QString kBinaryInfoInvalidReason(const QString&) {
    return Text("Binary information is not valid");
}

} // namespace VeskLocale
