// Typing as the window system delivers it: each key goes to the window, which hands it to whichever of its
// widgets has the focus.
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

inline void TypeIntoWindow(QWidget* widget, const QString& text) {
    QWindow* window = widget->window()->windowHandle();
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}
