// The Qt application object: every event passes through it, so an exception that escapes a handler is
// caught here and reported instead of ending the program.
#pragma once

#include <QApplication>

class PlenmoorApplication : public QApplication {
    Q_OBJECT
public:
    PlenmoorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Delivers the event through the application's own notify; an exception that escapes the receiver's
    // handling is reported, and the event then counts as handled.
    static bool GuardedNotify(QApplication* application, QObject* receiver, QEvent* event);
};
