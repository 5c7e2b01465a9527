/*
 * Supplies the button's default look and event flow. Mouse press, release, enter and leave set
 * ButtonState and repaint at once. paintEvent runs PaintButton, which calls the background,
 * border, caption and icon steps in that order. A release over the button and Return or Enter emit
 * PostClick, and enter and leave emit their own signals after repainting.
 */
#include "ui/controls/CanvasButton.h"

#include "core/base/Global.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CanvasButton::CanvasButton(QWidget* parent) : QWidget(parent) {}

qint64 CanvasButton::SetCount() const {
    // An unnamed button belongs to no control array.
    if (objectName().isEmpty())
        return 1;
    QWidget* top = window();
    // The window counts when it carries the name, then every named descendant whose own window is
    // this one. Widgets inside a nested top-level window are left out, and the button itself is
    // found among the descendants.
    qint64 count = top->objectName() == objectName() ? 1 : 0;
    for (QWidget* w : top->findChildren<QWidget*>(objectName()))
        count += w->window() == top ? 1 : 0;
    return count;
}

int CanvasButton::CaptionFontSize() const {
    return 12;
}

void CanvasButton::StrokeFrame(QPainter& g) const {
    g.setBrush(Qt::NoBrush);
    // The 0.5 offset puts a one-pixel pen on pixel centres, and width and height minus one keep
    // the right and bottom lines inside the widget.
    g.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

void CanvasButton::DrawBackground(QPainter& g) {
    // The default background only strokes the frame, with whatever pen the painter holds when it
    // is called.
    StrokeFrame(g);
}

void CanvasButton::DrawBorder(QPainter& g) {
    g.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    StrokeFrame(g);
}

void CanvasButton::DrawCaption(QPainter& g) {
    // The colour is the active caption colour when the button reports itself active, otherwise
    // blue on hover and black in any other state; the base class is never active.
    QColor colour = GetActiveState() ? GetActiveCaptionColor() : SetCaptionColor(ButtonState);
    if (CaptionText.isEmpty())
        return;
    Module_Global::CentreWrapText(g, width(), height(), CaptionText, CaptionFontSize(), colour, false, 2);
}

void CanvasButton::DrawIcon(QPainter&) {}

QColor CanvasButton::GetActiveCaptionColor() const {
    return QColor(0x00, 0x00, 0xFF);
}

QColor CanvasButton::GetActiveColor() const {
    return QColor(0x00, 0x00, 0xFF);
}

bool CanvasButton::GetActiveState() const {
    return false;
}

bool CanvasButton::MouseOverControl(qreal x, qreal y) const {
    return x >= 0 && x <= width() && y >= 0 && y <= height();
}

void CanvasButton::PaintButton(QPainter& g) {
    DrawBackground(g);
    DrawBorder(g);
    DrawCaption(g);
    DrawIcon(g);
}

QColor CanvasButton::SetCaptionColor(ButtonStates state) const {
    return state == Hover ? QColor(0x00, 0x00, 0xFF) : QColor(0x00, 0x00, 0x00);
}

void CanvasButton::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Return is recognised by key code, or by text that starts with a line feed or carriage
    // return, for keys whose code differs.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                           (!text.isEmpty() && (text[0] == QChar(10) || text[0] == QChar(13)));
    if (!returnKey) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    emit PostClick();
}

void CanvasButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    ButtonState = Pressed;
    // repaint draws at once instead of waiting for the event loop, so the pressed look shows
    // immediately.
    repaint();
}

void CanvasButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A release outside the bounds leaves ButtonState at Pressed and emits nothing, until the next
    // enter or leave resets it.
    if (!MouseOverControl(event->position().x(), event->position().y()))
        return;
    ButtonState = Hover;
    repaint();
    // The owner's handler may delete this button: nothing of it is used after the event.
    emit PostClick();
}

void CanvasButton::enterEvent(QEnterEvent*) {
    ButtonState = Hover;
    repaint();
    emit PostMouseEnter();
}

void CanvasButton::leaveEvent(QEvent*) {
    ButtonState = Normal;
    repaint();
    emit PostMouseExit();
}

void CanvasButton::paintEvent(QPaintEvent*) {
    QPainter g(this);
    PaintButton(g);
}
