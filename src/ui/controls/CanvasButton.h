// The owner-drawn button every custom button derives from: three mouse states, its own click, enter and
// exit events, and a paint template of four steps that subclasses replace one by one.
#pragma once

#include <QColor>
#include <QWidget>

class CanvasButton : public QWidget {
    Q_OBJECT
public:
    enum ButtonStates : qint64 { Normal = 0, Hover = 1, Pressed = 2 };

    explicit CanvasButton(QWidget* parent = nullptr);

    // The state the paint steps read. Owners may set it; nothing repaints until the next paint.
    ButtonStates ButtonState = Normal;
    // Assigning it does not repaint.
    QString CaptionText;
    // Free for the owner.
    QString ID;

    // How many widgets of the button's window share its object name (itself included).
    virtual qint64 SetCount() const;

signals:
    // A release over the button, or Return or Enter while it has the focus.
    void PostClick();
    void PostMouseEnter();
    void PostMouseExit();

protected:
    virtual int CaptionFontSize() const;
    virtual void DrawBackground(QPainter& g);
    virtual void DrawBorder(QPainter& g);
    virtual void DrawCaption(QPainter& g);
    virtual void DrawIcon(QPainter& g);
    virtual QColor GetActiveCaptionColor() const;
    virtual QColor GetActiveColor() const;
    virtual bool GetActiveState() const;
    // Edges count as inside.
    virtual bool MouseOverControl(qreal x, qreal y) const;
    virtual void PaintButton(QPainter& g);
    virtual QColor SetCaptionColor(ButtonStates state) const;

    // Strokes a one-point frame just inside the button's bounds with the painter's pen.
    void StrokeFrame(QPainter& g) const;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
