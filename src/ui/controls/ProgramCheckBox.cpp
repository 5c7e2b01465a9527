/*
 * Relays toggled as Action unless ActionEnabled is false; SetValueOnly clears the flag for one
 * setChecked.
 */
#include "ui/controls/ProgramCheckBox.h"

#include "ui/controls/SilentFlagGuard.h"

ProgramCheckBox::ProgramCheckBox(QWidget* parent) : QCheckBox(parent) {
    Connect();
}

ProgramCheckBox::ProgramCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    Connect();
}

void ProgramCheckBox::Connect() {
    connect(this, &QCheckBox::toggled, this, [this] {
        if (ActionEnabled)
            emit Action();
    });
}

void ProgramCheckBox::SetValueOnly(bool value) {
    // When the guard ends, ActionEnabled is true, whatever it was before.
    SilentFlagGuard silent(ActionEnabled);
    setChecked(value);
}
