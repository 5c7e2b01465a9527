// The application object: start-up, the document events, the menu commands it owns, recent files, the end
// of the run and the handling of errors that no handler caught.
#pragma once

#include "core/report/UnhandledError.h"
#include "ui/app/AppServices.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class MainMenuBar;
class App : public QObject, public AppServices {
    Q_OBJECT
public:
    App();
    ~App() override;

    // The one application object; NilObjectException before it exists.
    static App* Instance();
    static bool Exists();

    static QString VeskPublicKey();
    // The maker's name given to error reports.
    static QString CompanyName();

    // Native paths of recently opened documents, most recent first.
    QStringList RecentFiles;

    // The program's folder in the user's application-data folder, created on first read and then kept.
    QString PrefFolder() override;
    void SetPrefFolder(const QString& folder) { mPrefFolder = folder; }

    MainMenuBar& MenuBar() override { return *mMenuBar; }

    // Everything after the application object exists: the Open event, the main window, then the documents
    // on the command line or a new document.
    void Startup(const QStringList& arguments);

    void Event_Open();
    void Event_NewDocument();
    // Replaces the open document with the file's, after asking about unsaved changes. False when the
    // document was kept.
    bool Event_OpenDocument(const QString& file);
    void Event_Close();
    bool Event_UnhandledException(const std::exception_ptr& error);

    bool AboutItem_Action();
    bool FileOpen_Action();
    bool OpenRecentClear_Action();
    bool OpenRecentItem_Action(const QString& path);

    void AddToRecentFiles(const QString& path, bool updateList);
    void PopulateRecentFiles();

    void SetActiveApp();
    void CheckPostVeskUpdate();
    void InitializePreferences();

    // Ends the run: the main window's closing (which may ask to save and so stop the quit), then the Close
    // event, then the event loop's end with the code.
    void Quit(int exitCode = 0);
    bool HasEnded() const { return mEnded; }
    // True while a quit is closing the main window.
    bool Quitting() const override { return mQuitting; }
    int ExitCode() const { return mExitCode; }
    // What ends the event loop; tests replace it.
    std::function<void(int)> Quitter;

    // Runs the call; an exception that escapes it goes to Event_UnhandledException (or, before the
    // application object exists, straight to the report). False when the call failed.
    static bool RunGuarded(const std::function<void()>& call) { return ::RunGuarded(call); }
    void UnhandledException(const std::exception_ptr& error) override;

    // Top-left corner that centres a window of that size over the main window's frame; each coordinate
    // is truncated toward zero.
    static QPoint CentredOver(const QRect& mainWindow, const QSize& window);

public slots:
    // The main window has closed: the run ends.
    void MainWindowClosed() override;

private:
    void ApplicationAddMenuHandlers();
    void LateStartup();

    std::unique_ptr<MainMenuBar> mMenuBar;
    QString mPrefFolder;
    QStringList mArguments;
    bool mEnded = false;
    bool mQuitting = false;
    int mExitCode = 0;
};
