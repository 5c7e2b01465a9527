// A single-line text field whose change event can be silenced while the program fills it.
#pragma once

#include <QLineEdit>

class ProgramTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit ProgramTextField(QWidget* parent = nullptr);

    // While False, TextChange is swallowed; only SetValueOnly changes it.
    bool TriggerTextChangeEvent = true;

    // Sets the text without raising TextChange.
    void SetValueOnly(const QString& text);

signals:
    // The text changed, by typing or by an ordinary setText.
    void TextChange();
};
