// The update kit's one exception: a message for the user or the log, and the kit method that raised it.
#pragma once

#include "core/base/Exceptions.h"

#include <QStringList>

namespace Vesk {

class VeskException : public RuntimeException {
public:
    // The method name goes into the stack listing only, never into the message.
    VeskException(const QString& message, const QString& methodName);

    QString TypeName() const override { return QStringLiteral("Vesk.VeskException"); }
    const QStringList& Stack() const { return mStack; }
    // Used while a failure travels out of nested records: each level adds " (property)".
    void AppendToMessage(const QString& text) { SetMessage(Message() + text); }

    // Localized texts; an empty language means the user's current language.
    static QString kErrorCantFindLibsFolder(const QString& language = {});
    static QString kErrorImproperFunction(const QString& language = {});
    static QString kErrorMissingUpdateURL(const QString& language = {});

private:
    QStringList mStack;
};

} // namespace Vesk
