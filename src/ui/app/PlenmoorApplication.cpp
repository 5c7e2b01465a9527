/*
 * Routes every event through GuardedNotify, which runs the base QApplication::notify inside
 * RunGuarded; when RunGuarded returns false, the event is reported as handled whatever the
 * receiver did with it.
 */
#include "ui/app/PlenmoorApplication.h"

#include "ui/app/AppServices.h"

PlenmoorApplication::PlenmoorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PlenmoorApplication::notify(QObject* receiver, QEvent* event) {
    return GuardedNotify(this, receiver, event);
}

bool PlenmoorApplication::GuardedNotify(QApplication* application, QObject* receiver, QEvent* event) {
    bool handled = false;
    if (!RunGuarded([&] { handled = application->QApplication::notify(receiver, event); }))
        return true;
    return handled;
}
