/*
 * Routes each mail URL through a replaceable opener kept in a function-local static, and to the
 * desktop's URL handler while none is set.
 */
#include "core/platform/MailHandOff.h"

#include <QDesktopServices>

namespace MailHandOff {

namespace {
std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
} // namespace

bool OpenUrl(const QUrl& url) {
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetOpenerForTesting(std::function<bool(const QUrl&)> opener) {
    Opener() = std::move(opener);
}

} // namespace MailHandOff
