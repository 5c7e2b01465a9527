// The update kit's user-visible texts. Each takes an optional language (empty: the user's current one) and
// answers its translation, or the English text when there is none.
#pragma once

#include <QString>

namespace VeskLocale {

QString kErrorNoUpdateData(const QString& language = {});
QString kErrorIncorrectPacketMarker(const QString& language = {});
QString kErrorIncorrectPacketSignature(const QString& language = {});
QString kErrorBadUpdateData(const QString& language = {});
QString kErrorOccurredMessage(const QString& language = {});
QString kTryAgainButton(const QString& language = {});
QString kLaterButton(const QString& language = {});
QString kMissingReason(const QString& language = {});
QString kNoUpdateInfoMessage(const QString& language = {});
QString kVersionMustBeInFormReason(const QString& language = {});
QString kMissingAppNameReason(const QString& language = {});
QString kBinaryInfoInvalidReason(const QString& language = {});

} // namespace VeskLocale
