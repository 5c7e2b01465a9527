// Typed alerts and one-button notices, the assertion call and the logging hooks of exception handlers.
#pragma once

#include "core/base/Exceptions.h"

#include <QObject>
#include <QString>

namespace modAlerts {

enum class AlertTypes : qint64 { Stop = 0, Note = 1, Caution = 2, Plain = 3, Question = 4 };

// Answers 1 for the action button, 2 for cancel, 3 for the alternate button, 0 for none of them.
// An empty cancel or alternate caption hides that button; the action button always shows.
qint64 Alert(qint64 type, const QString& message, const QString& explanation, const QString& actionCaption,
             const QString& cancelCaption, const QString& alternateCaption, QObject* parent = nullptr);
inline qint64 Alert(AlertTypes type, const QString& message, const QString& explanation,
                    const QString& actionCaption, const QString& cancelCaption,
                    const QString& alternateCaption, QObject* parent = nullptr) {
    return Alert(static_cast<qint64>(type), message, explanation, actionCaption, cancelCaption,
                 alternateCaption, parent);
}

void MessageBox(const QString& message, const QString& explanation, QObject* parent = nullptr);

} // namespace modAlerts

namespace Zor_Debug {

class Zor_AssertFailedException : public RuntimeException {
public:
    explicit Zor_AssertFailedException(const QString& message) : RuntimeException(message) {}
    QString TypeName() const override { return QStringLiteral("Zor_AssertFailedException"); }
};

// Deliberately inert: it neither tests the condition nor records, shows or raises anything.
inline void Assert(bool, const QString&) {}

} // namespace Zor_Debug

namespace Module_ErrorHandling {

// Hooks that handled errors pass through. They record nothing; they exist so that a logging backend
// can be attached in one place.
inline void LogReport(const RuntimeException&, const QString& = {}) {}
inline void LogDebugError(const QString&, bool, const RuntimeException* = nullptr) {}

} // namespace Module_ErrorHandling
