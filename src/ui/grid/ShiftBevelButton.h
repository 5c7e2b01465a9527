// Roster::ShiftBevelButton: the button that stands for one shift of the term beside the roster grid: the
// shift's name as caption, a dot in the colour of its day type as icon, and a pressed state kept by the page.
#pragma once

#include "core/base/Variant.h"

#include <QColor>
#include <QPushButton>
#include <QString>

namespace Roster {

class ShiftBevelButton : public QPushButton {
    Q_OBJECT
public:
    explicit ShiftBevelButton(QWidget* parent = nullptr);

    QColor ShiftColor = QColor(0, 0, 0);
    QString ShiftName;
    qint64 Shift_ID = 0;
    qint64 Type = 0;

    // Takes "Shift_ID", "Name" and "Type" of a term shift; caption and icon follow. A missing key throws,
    // leaving caption and icon as they were.
    void Initialize(const Dictionary& shift);

    // The pressed state; setting it raises nothing.
    bool Value() const { return isChecked(); }
    void SetValue(bool value) { setChecked(value); }

    // The dot colour of a day type.
    static QColor DotColour(qint64 type);
    // The 32 × 32 icon picture: a filled circle 16 across at (4, 8), nothing else.
    static QImage DotPicture(const QColor& colour);

signals:
    // The user pressed the button.
    void Action();
};

} // namespace Roster
