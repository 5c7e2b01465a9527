// Hands a "mailto:" URL to the desktop's mail program. Tests replace the hand-off.
#pragma once

#include <QUrl>
#include <functional>

namespace MailHandOff {

// False when no program took the URL.
bool OpenUrl(const QUrl& url);

// Replaces the desktop for tests; an empty function puts it back.
void SetOpenerForTesting(std::function<bool(const QUrl&)> opener);

} // namespace MailHandOff
