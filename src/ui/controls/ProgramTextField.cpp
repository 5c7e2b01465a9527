/*
 * Relays textChanged as TextChange unless TriggerTextChangeEvent is false; SetValueOnly turns the
 * flag off for one setText and on again afterwards.
 */
#include "ui/controls/ProgramTextField.h"

#include "ui/controls/SilentFlagGuard.h"

ProgramTextField::ProgramTextField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (TriggerTextChangeEvent)
            emit TextChange();
    });
}

void ProgramTextField::SetValueOnly(const QString& text) {
    SilentFlagGuard silent(TriggerTextChangeEvent);
    setText(text);
}
