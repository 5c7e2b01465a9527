/*
 * Packs the alert arguments into one request and hands alerts and notices to whichever Dialogs
 * implementation is installed. Alert answers with that implementation's button code.
 */
#include "core/base/Alerts.h"

#include "core/base/Dialogs.h"

namespace modAlerts {

qint64 Alert(qint64 type, const QString& message, const QString& explanation, const QString& actionCaption,
             const QString& cancelCaption, const QString& alternateCaption, QObject* parent) {
    Dialogs::AlertRequest request;
    // Icon values equal the alert types, so 0 to 4 cast straight across; any other type, such as 7
    // or -2, shows the default icon.
    request.icon = (type >= 0 && type <= 4) ? static_cast<Dialogs::Icon>(type) : Dialogs::Icon::Default;
    request.message = message;
    request.explanation = explanation;
    request.actionCaption = actionCaption;
    request.cancelCaption = cancelCaption;
    request.alternateCaption = alternateCaption;
    request.parent = parent;
    return Dialogs::Instance().Alert(request);
}

void MessageBox(const QString& message, const QString& explanation, QObject* parent) {
    Dialogs::Instance().Message(message, explanation, parent);
}

} // namespace modAlerts
