/*
 * AbsolutePosition and ControlSetCount reject a null widget with NilObjectException, then read its
 * position or the object names of the widgets beside it.
 */
#include "ui/controls/GlobalWidgets.h"

#include "core/base/Exceptions.h"

#include <QLineEdit>
#include <QWidget>

namespace Module_Global {

QPointF AbsolutePosition(const QWidget* control, bool screen) {
    if (!control)
        throw NilObjectException(QStringLiteral("AbsolutePosition needs a control"));
    if (screen)
        return control->mapToGlobal(QPointF(0, 0));
    // Maps the widget's top-left corner into its top-level window's coordinates; for the window
    // itself this gives (0, 0).
    return control->mapTo(control->window(), QPointF(0, 0));
}

int ControlSetCount(const QWidget* control) {
    if (!control)
        throw NilObjectException(QStringLiteral("ControlSetCount needs a control"));
    // Looks only at the direct children of the parent and compares object names ignoring case; a
    // widget without a parent counts its own children instead.
    const QWidget* holder = control->parentWidget() ? control->parentWidget() : control;
    int count = 0;
    for (const QWidget* sibling : holder->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->objectName().compare(control->objectName(), Qt::CaseInsensitive) == 0)
            ++count;
    }
    // Never below 1, so a lone control counts as a set of one.
    return count == 0 ? 1 : count;
}

void FocusForTyping(QLineEdit* field) {
    field->setFocus();
    field->selectAll();
}

} // namespace Module_Global
