// The update kit's user-visible texts. Each takes an optional language (empty: the user's current one) and
// answers its translation, or the English text when there is none.
#pragma once

#include <QString>

namespace VeskLocale {

// Failures while fetching, reading or checking the update data. The language argument is accepted
// but not used by the definitions.
QString kErrorNoUpdateData(const QString& language = {});
QString kErrorIncorrectPacketMarker(const QString& language = {});
QString kErrorIncorrectPacketSignature(const QString& language = {});
QString kErrorBadUpdateData(const QString& language = {});
// A question that pairs with kTryAgainButton and kLaterButton.
QString kErrorOccurredMessage(const QString& language = {});
QString kTryAgainButton(const QString& language = {});
QString kLaterButton(const QString& language = {});
// Short reason phrases that go with the checks on an update record's fields.
QString kMissingReason(const QString& language = {});
QString kNoUpdateInfoMessage(const QString& language = {});
QString kVersionMustBeInFormReason(const QString& language = {});
QString kMissingAppNameReason(const QString& language = {});
QString kBinaryInfoInvalidReason(const QString& language = {});

// The update window's texts.
QString kBadDownloadMessage(const QString& language = {});
// The "&" marks C as the button's shortcut letter.
QString kCancelButton(const QString& language = {});
// Holds "<<Version>>", which the caller must replace.
QString kCannotSkipVersionsMessage(const QString& language = {});
QString kDownloadingMessage(const QString& language = {});
QString kDryRunMessage(const QString& language = {});
QString kGenericErrorMessage(const QString& language = {});
QString kInstallButton(const QString& language = {});
QString kMainNotice(const QString& language = {});
QString kProcessingFileMessage(const QString& language = {});
// Shown as "Quit & Install" on a button.
QString kQuitButton(const QString& language = {});
QString kReadyMessage(const QString& language = {});
QString kReleaseNotesLabel(const QString& language = {});
QString kRemindMeLaterButton(const QString& language = {});
// Holds "<<ThisVersion>>", for when more than one offer is available.
QString kSecondaryNoticeMultiple(const QString& language = {});
// Holds "<<ThisVersion>>" and "<<NewVersion>>", for a single offer.
QString kSecondaryNoticeOne(const QString& language = {});
QString kSkipVersionButton(const QString& language = {});
QString kStopButton(const QString& language = {});
QString kThisApplication(const QString& language = {});
QString kTimedOutMessage(const QString& language = {});
QString kTryLaterButton(const QString& language = {});
QString kVersionsLabel(const QString& language = {});
QString kWindowTitle(const QString& language = {});

} // namespace VeskLocale
