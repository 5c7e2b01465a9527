// A check box whose action event can be silenced while the program sets it.
#pragma once

#include <QCheckBox>

class ProgramCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit ProgramCheckBox(QWidget* parent = nullptr);
    explicit ProgramCheckBox(const QString& caption, QWidget* parent = nullptr);

    // While False, Action is swallowed; only SetValueOnly changes it.
    bool ActionEnabled = true;

    // Ticks or clears the box without raising Action.
    void SetValueOnly(bool value);

signals:
    // The box's value changed, by a click or by an ordinary setChecked.
    void Action();

private:
    void Connect();
};
