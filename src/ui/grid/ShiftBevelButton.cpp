/*
 * A checkable push button for one shift. The constructor sets a starting caption and a 20-pixel
 * icon size and turns every click into the Action signal. Initialize reads the shift's id, name
 * and type, uses the name as the caption, and draws a new dot icon only when the type's colour
 * differs from the stored one or no icon is set yet. DotColour maps a few type codes to fixed
 * colours, and DotPicture paints the dot.
 */
#include "ui/grid/ShiftBevelButton.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace Roster {

ShiftBevelButton::ShiftBevelButton(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
    setText(QStringLiteral("Weekday Duty"));
    setIconSize(QSize(20, 20));
    connect(this, &QPushButton::clicked, this, &ShiftBevelButton::Action);
}

QColor ShiftBevelButton::DotColour(qint64 type) {
    switch (type) {
    case 496:
        return QColor(0xBF, 0xEF, 0x45);
    case 12:
        return QColor(0xFF, 0xD8, 0xB1);
    case 2:
        return QColor(0xFF, 0xE1, 0x19);
    case 510:
        return QColor(0xF0, 0x32, 0xE6);
    case 497:
        return QColor(0x91, 0xE7, 0xDB);
    // Any other type code gets a black dot.
    default:
        return QColor(0, 0, 0);
    }
}

QImage ShiftBevelButton::DotPicture(const QColor& colour) {
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    // Everything except the circle stays transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(4, picture.height() / 4, picture.width() / 2, picture.height() / 2));
    return picture;
}

void ShiftBevelButton::Initialize(const Dictionary& shift) {
    Shift_ID = shift.Value(QStringLiteral("Shift_ID")).IntegerValue();
    ShiftName = shift.Value(QStringLiteral("Name")).StringValue();
    Type = shift.Value(QStringLiteral("Type")).IntegerValue();
    setText(ShiftName);
    const QColor colour = DotColour(Type);
    // A button kept from the previous term may show this dot already.
    if (colour != ShiftColor || icon().isNull())
        setIcon(QIcon(QPixmap::fromImage(DotPicture(colour))));
    // Stored only after the comparison, so the next Initialize compares against this colour.
    ShiftColor = colour;
}

} // namespace Roster
