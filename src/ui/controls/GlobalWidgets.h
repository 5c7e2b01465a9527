// Shared helpers that work on widgets.
#pragma once

#include <QPointF>

class QLineEdit;
class QWidget;

namespace Module_Global {

// The widget's position in its top-level window's content area, or on the screen.
// Throws NilObjectException for a null widget.
QPointF AbsolutePosition(const QWidget* control, bool screen);
// How many widgets of the control's window share its object name (a control set), itself included.
int ControlSetCount(const QWidget* control);
// Gives the field the focus with its whole text selected, as editing of a new row begins, so that typing
// replaces the row's default text instead of adding to it.
void FocusForTyping(QLineEdit* field);

} // namespace Module_Global
