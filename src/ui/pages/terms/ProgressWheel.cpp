/*
 * Draws a 12-spoke wheel whose darkest spoke moves one place every 80 ms. The timer runs only
 * between show and hide. Each tick advances the step, wrapping at 12, and asks for a repaint.
 */
#include "ui/pages/terms/ProgressWheel.h"

#include <QPainter>

namespace {
constexpr int kSpokes = 12;
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
    mTimer.setInterval(80);
    connect(&mTimer, &QTimer::timeout, this, [this] {
        mStep = (mStep + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    g.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (mStep - i + kSpokes) % kSpokes;
        // Alpha falls with age. Age 0 gives 255, age 6 gives 255 - 100 = 155, and age 11 gives 255
        // - 183 = 72.
        QPen pen(QColor(0, 0, 0, 255 - age * 200 / kSpokes));
        pen.setWidthF(side / 8);
        pen.setCapStyle(Qt::RoundCap);
        g.setPen(pen);
        // Each spoke runs from a quarter of the side out to half the side, minus half the pen
        // width, so the round cap stays inside the widget.
        g.drawLine(QPointF(0, -side / 4), QPointF(0, -side / 2 + pen.widthF() / 2));
        // Rotations add up; after 12 spokes the painter has turned a full 360 degrees.
        g.rotate(360.0 / kSpokes);
    }
}

void ProgressWheel::showEvent(QShowEvent*) {
    mTimer.start();
}

void ProgressWheel::hideEvent(QHideEvent*) {
    mTimer.stop();
}
