// What the main window and the menu bar need of the application, so that neither includes the application
// object (which creates them).
#pragma once

#include <QString>
#include <exception>
#include <functional>

class MainMenuBar;

class AppServices {
public:
    virtual ~AppServices();

    virtual MainMenuBar& MenuBar() = 0;
    // The program's folder in the user's application-data folder.
    virtual QString PrefFolder() = 0;
    // True while a quit is closing the main window.
    virtual bool Quitting() const = 0;
    // The main window has closed: the run ends.
    virtual void MainWindowClosed() = 0;
    // The application's handling of an exception that no handler caught.
    virtual void UnhandledException(const std::exception_ptr& error) = 0;

    // The running application's services, or null before the application object exists.
    static AppServices* Current();

protected:
    static void SetCurrent(AppServices* services);
};

// Runs the call; an exception that escapes it goes to the application's handling of unhandled errors (or,
// before the application object exists, straight to the report). False when the call failed.
bool RunGuarded(const std::function<void()>& call);
// The one place where an escaped exception is reported.
void ReportUnhandled(const std::exception_ptr& error);
