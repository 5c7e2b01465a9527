// Making the named controls of the pages in this folder.
#pragma once

#include "ui/controls/FittedLabel.h"

#include <QFont>
#include <QPushButton>
#include <QString>

namespace PageControls {

// Controls are found by name, in tests as on any page.
template <typename Control> Control* Make(QWidget* page, const char* name) {
    auto* control = new Control(page);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

inline QLabel* Label(QWidget* page, const char* name, const QString& text, bool bold = false) {
    auto* label = new FittedLabel(text, page);
    label->setObjectName(QString::fromLatin1(name));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// Neither the default nor the cancel button of the window.
inline QPushButton* Button(QWidget* page, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, page);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace PageControls
