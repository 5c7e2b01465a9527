/*
 * Answers the update kit's English texts through Qt's translation lookup under the "VeskLocale"
 * context. Each function ignores its language argument, so the answer is always in the
 * application's installed translation, if any. Texts with "<<Name>>" placeholders come back
 * unfilled, and the caller must replace them.
 */
#include "core/update/VeskLocale.h"

#include <QCoreApplication>

namespace VeskLocale {

namespace {
// No translations ship with the program; the lookup answers the English text then.
QString Text(const char* english) {
    // translate needs a literal source text to find a translation, so each caller passes its
    // English literal directly.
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

QString kBadDownloadMessage(const QString&) {
    return Text("The downloaded file appears to be corrupted.");
}
QString kCancelButton(const QString&) {
    return Text("&Cancel");
}
QString kCannotSkipVersionsMessage(const QString&) {
    // "<<Version>>" is left for the caller to replace.
    return Text("You cannot skip versions until you have updated to version <<Version>> or beyond.");
}
QString kDownloadingMessage(const QString&) {
    return Text("Downloading...");
}
QString kDryRunMessage(const QString&) {
    return Text("(Dry run, not really installing)");
}
QString kGenericErrorMessage(const QString&) {
    return Text("An error has occurred.");
}
QString kInstallButton(const QString&) {
    return Text("Download Update");
}
QString kMainNotice(const QString&) {
    // "<<AppName>>" is left for the caller, for example with kThisApplication's text.
    return Text("A new version of <<AppName>> is available!");
}
QString kProcessingFileMessage(const QString&) {
    return Text("Processing file...");
}
QString kQuitButton(const QString&) {
    // In Qt button text "&&" shows as one "&"; a single "&" would mark a shortcut letter instead.
    return Text("Quit && Install");
}
QString kReadyMessage(const QString&) {
    return Text("Ready to install");
}
QString kReleaseNotesLabel(const QString&) {
    return Text("Release Notes:");
}
QString kRemindMeLaterButton(const QString&) {
    return Text("Remind Me Later");
}
QString kSecondaryNoticeMultiple(const QString&) {
    // "<<ThisVersion>>" is left for the caller to fill.
    return Text("You have version <<ThisVersion>> and there are multiple updates available. Install one?");
}
QString kSecondaryNoticeOne(const QString&) {
    // Both "<<ThisVersion>>" and "<<NewVersion>>" are left for the caller to fill.
    return Text("You have version <<ThisVersion>>. Would you like to install version <<NewVersion>>?");
}
QString kSkipVersionButton(const QString&) {
    return Text("Skip Version");
}
QString kStopButton(const QString&) {
    return Text("Stop");
}
QString kThisApplication(const QString&) {
    return Text("this application");
}
QString kTimedOutMessage(const QString&) {
    return Text("The operation has timed out.");
}
QString kTryLaterButton(const QString&) {
    return Text("Try Later");
}
QString kVersionsLabel(const QString&) {
    return Text("Available Versions:");
}
QString kWindowTitle(const QString&) {
    return Text("Update Available");
}

} // namespace VeskLocale
