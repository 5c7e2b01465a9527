/*
 * Runs the application object's life: the constructor registers it as the single App and as the
 * current AppServices, installs the error-report opener, builds the menu bar and attaches its
 * handlers. Startup then runs the Open event, makes the main window and opens the command-line
 * documents or a new one, each step under RunGuarded so an exception is reported instead of ending
 * start-up. Opening a document goes through Module_Database and then shows the Registrars page.
 * Quit and MainWindowClosed share mEnded and mQuitting so the Close event runs once before Quitter
 * ends the loop.
 */
#include "ui/app/App.h"

#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/Json.h"
#include "core/document/Database.h"
#include "core/document/FileTypes.h"
#include "core/document/Preferences.h"
#include "core/platform/FileDialogFolder.h"
#include "core/update/UpdateBuildSettings.h"
#include "core/update/UpdateInitiater.h"
#include "core/update/VeskCommandLine.h"
#include "ui/app/MainMenuBar.h"
#include "ui/app/MainWindow.h"
#include "ui/app/win_About.h"
#include "ui/controls/SegmentedButton.h"
#include "ui/report/Zor_winBugReporter.h"
#include "ui/update/VeskUpdateWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>

namespace {
App* gApp = nullptr;
} // namespace

App::App() {
    gApp = this;
    // Registered before the menu bar is built, so AppServices::Current and MainMenuBar::Instance
    // already answer during the rest of construction.
    SetCurrent(this);
    // "Report Error" opens the report window; the main window is never its parent.
    UnhandledError::SetReportWindowOpener([](const UnhandledError::Occurrence& occurrence,
                                             const QString& errorType, const QString& location,
                                             const QString& otherMessages, const QString& stackText) {
        // One window per report, destroyed once it has closed.
        Zor_winBugReporter window;
        window.sCompanyName = occurrence.sCompanyName;
        window.sProductName = occurrence.sProductName;
        window.sEmailAddress = occurrence.sEmailAddress;
        window.dtOccured = occurrence.dtOccurred;
        window.askToSend(errorType, location, otherMessages, stackText);
    });
    mArguments = QCoreApplication::arguments();
    mMenuBar = std::make_unique<MainMenuBar>();
    // Ends the Qt event loop with the code; MainWindowClosed calls it last.
    Quitter = [](int code) { QCoreApplication::exit(code); };
    ApplicationAddMenuHandlers();
    // The update window ends the run through Quit, so the main window still closes and the Close
    // event still runs.
    VeskUpdateWindow::InstallHooks([this] { Quit(0); });
}

App::~App() {
    UnhandledError::SetReportWindowOpener(nullptr);
    VeskUpdateWindow::RemoveHooks();
    if (VeskUpdateWindow* window = VeskUpdateWindow::Existing()) {
        window->close();
        delete window;
    }
    delete MainWindow::Existing();
    if (gApp == this)
        gApp = nullptr;
}

App* App::Instance() {
    if (!gApp)
        throw NilObjectException(QStringLiteral("The application object does not exist"));
    return gApp;
}

bool App::Exists() {
    return gApp != nullptr;
}

QString App::VeskPublicKey() {
    return Vesk::ProgramPublicKey();
}

QString App::CompanyName() {
    return UnhandledError::CompanyName();
}

QString App::PrefFolder() {
    // Worked out on the first call from the active app's name and then kept; an empty folder, or
    // none set through SetPrefFolder, is worked out again.
    if (mPrefFolder.isEmpty())
        mPrefFolder = Module_Preferences::PrefFolder(Module_Global::ActiveApp().Name);
    return mPrefFolder;
}

void App::ApplicationAddMenuHandlers() {
    // Each handler returns true, so MainMenuBar::Run stops at it and the focused widget is not
    // tried.
    mMenuBar->AttachHandler(QStringLiteral("AboutItem"), this, [this] { return AboutItem_Action(); });
    mMenuBar->AttachHandler(QStringLiteral("FileOpen"), this, [this] { return FileOpen_Action(); });
    mMenuBar->AttachHandler(QStringLiteral("OpenRecentClear"), this,
                            [this] { return OpenRecentClear_Action(); });
    mMenuBar->AttachHandler(QStringLiteral("FileQuit"), this, [this] {
        Quit(0);
        return true;
    });
}

void App::Startup(const QStringList& arguments) {
    mArguments = arguments;
    // Order matters: Event_Open sets the active app and loads the preferences before the main
    // window exists, and a failed step does not stop the next.
    RunGuarded([this] { Event_Open(); });
    RunGuarded([this] { LateStartup(); });
    const QStringList documents = Vesk::DocumentArguments(arguments);
    if (documents.isEmpty()) {
        RunGuarded([this] { Event_NewDocument(); });
    } else {
        for (const QString& document : documents) {
            // Once MainWindowClosed has ended the run, no further document is opened.
            if (mEnded)
                break;
            RunGuarded([this, &document] { Event_OpenDocument(document); });
        }
    }
    // Without a document there is nothing to work on, and nothing to save.
    if (!mEnded && !Module_Database::HasDocument())
        Quit(0);
}

void App::LateStartup() {
    MainWindow::Instance();
}

void App::Event_Open() {
    // Active app first: InitializePreferences uses its name, and PopulateRecentFiles throws unless
    // the preferences are loaded.
    SetActiveApp();
    CheckPostVeskUpdate();
    InitializePreferences();
    PopulateRecentFiles();
}

void App::SetActiveApp() {
    AppClass app;
    app.Name = QStringLiteral("Plenmoor");
    app.DatabaseFilename = QStringLiteral("PlenmoorDatabase.db");
    app.VeskUpdateURL = Vesk::ProgramUpdateURL();
    app.SupportEmail = QStringLiteral("support@plenmoor.org");
    Module_Global::SetActiveApp(app);
    if (QAction* about = mMenuBar->Item(QStringLiteral("AboutItem")))
        about->setText(QStringLiteral("About ") + app.Name);
}

void App::CheckPostVeskUpdate() {
    const QString commandLine = mArguments.join(QLatin1Char(' '));
    QString fromVersion;
    Vesk::BitTypes bits = Vesk::BitTypes::Unknown;
    if (Vesk::DidLastUpdateSucceed(commandLine, fromVersion, bits)) {
        // For fromVersion "1.1" and a 64-bit old build the text is "You have successfully updated
        // from version 1.1."
        QString message = QStringLiteral("You have successfully updated from version ") + fromVersion;
        // This program is a 64-bit build; only a replaced 32-bit build is worth a note.
        if (bits == Vesk::BitTypes::Bits32)
            message += QStringLiteral(" ") + QStringLiteral(" (32-bit)");
        message += QLatin1Char('.');
        Dialogs::AlertRequest dialog;
        dialog.message = message;
        dialog.actionCaption = QStringLiteral("Cool!");
        Dialogs::Instance().Alert(dialog);
        return;
    }
    if (Vesk::DidLastUpdateFail(commandLine))
        MsgBox(QStringLiteral("The last update failed. Please try again."));
}

void App::InitializePreferences() {
    Module_Preferences::InitializePreferences(Module_Global::ActiveApp().Name);
}

void App::Event_NewDocument() {
    // An empty name asks for a database in memory; without it there is no document, so the run
    // ends.
    if (!Module_Database::OpenMainDatabaseInMemory(QString())) {
        MsgBox(QStringLiteral("Could not connect to MainDatabase in memory"));
        Quit(0);
        return;
    }
    MainWindow* window = MainWindow::Instance();
    window->NavigationSegmentedButton()->SetSelectedSegmentIndex(0);
    window->GoToPage(Module_Navigation::Layouts::Registrars);
}

bool App::Event_OpenDocument(const QString& document) {
    // Absolute native path, so a relative argument and the same file chosen in a dialog give the
    // same recent-files entry.
    const QString file = QDir::toNativeSeparators(QFileInfo(document).absoluteFilePath());
    if (Module_Database::HasDocument()) {
        MainWindow* window = MainWindow::Existing();
        // True from CancelOpen keeps the current document and opens nothing.
        if (window && window->CancelOpen(file))
            return false;
    }
    bool opened = false;
    try {
        opened = Module_Database::OpenMainDatabase(file);
    } catch (const Module_Database::OpenRefusedException& e) {
        // Its words say why, instead of the message for any other failed open.
        MsgBox(e.Message());
        return false;
    }
    if (!opened) {
        // The open document, if any, stays as it was.
        MsgBox(QStringLiteral("Could not connect to MainDatabase"));
        return false;
    }
    MainWindow* window = MainWindow::Instance();
    window->NavigationSegmentedButton()->SetSelectedSegmentIndex(0);
    window->GoToPage(Module_Navigation::Layouts::Registrars);
    // Records the database's own file name, and true moves it to the front of RecentFiles too.
    AddToRecentFiles(Module_Database::MainDatabaseFile(), true);
    return true;
}

void App::Event_Close() {
    // Releasing a prepared install starts the update script, so it is the last step, after the preferences
    // are saved, and it comes even when saving them failed.
    const auto releaseUpdate = qScopeGuard([] { Vesk::ReleasePendingUpdate(); });
    VariantArray files;
    // Stored as a JSON array in RecentFiles order, most recent first, which PopulateRecentFiles
    // reads back.
    for (const QString& path : RecentFiles)
        files.Append(path);
    Module_Preferences::Prefs* prefs = Module_Preferences::Preferences();
    if (!prefs)
        throw NilObjectException(QStringLiteral("The preferences are not loaded"));
    prefs->Set(QStringLiteral("RecentFiles"), Json::Generate(Variant(files)));
    if (!prefs->Save())
        MsgBox(QStringLiteral("Unable to save preferences"));
}

bool App::Event_UnhandledException(const std::exception_ptr& error) {
    UnhandledError::Occurrence occurrence = UnhandledError::Describe(error);
    occurrence.sCompanyName = CompanyName();
    // An error before the identity record exists is reported without its fields.
    if (Module_Global::HasActiveApp()) {
        occurrence.sProductName = Module_Global::ActiveApp().Name;
        occurrence.sEmailAddress = Module_Global::ActiveApp().SupportEmail;
    }
    occurrence.dtOccurred = Clock::Now();
    UnhandledError::Report(occurrence);
    return true;
}

QPoint App::CentredOver(const QRect& mainWindow, const QSize& window) {
    // E.g. main window at (100,50), 800x600, and a 300x200 window: left 100+250=350, top
    // 50+200=250. A larger window gives a negative offset: (200-301)/2=-50.5 truncates to -50, not
    // -51.
    const double top = mainWindow.top() + (mainWindow.height() - window.height()) / 2.0;
    const double left = mainWindow.left() + (mainWindow.width() - window.width()) / 2.0;
    return QPoint(static_cast<int>(std::trunc(left)), static_cast<int>(std::trunc(top)));
}

bool App::AboutItem_Action() {
    win_About* about = win_About::Instance();
    MainWindow* window = MainWindow::Instance();
    const QSize size = about->geometry().size();
    about->setGeometry(QRect(CentredOver(window->geometry(), size), size));
    about->raise();
    about->activateWindow();
    return true;
}

bool App::FileOpen_Action() {
    Dialogs::FileRequest request;
    request.prompt = QStringLiteral("Select a Plenmoor file");
    request.initialFolder = FileDialogFolder::StartFolder();
    request.filters = {FileTypes1::PlenmoorDatabase().DialogFilter()};
    request.parent = MainWindow::Existing();
    const QString file = Dialogs::Instance().OpenFile(request);
    if (!file.isEmpty())
        Event_OpenDocument(file);
    return true;
}

void App::Quit(int exitCode) {
    // Re-entry during a quit, or after the run ended, does nothing.
    if (mEnded || mQuitting)
        return;
    mExitCode = exitCode;
    // While set, a MainWindowClosed sent by the window's own close returns at once, so the Close
    // event runs only from the call below.
    mQuitting = true;
    MainWindow* window = MainWindow::Existing();
    // close() is false when the main window refuses, which stops the quit; no window at all counts
    // as closed.
    const bool closed = !window || window->close();
    mQuitting = false;
    if (closed)
        MainWindowClosed();
}

void App::MainWindowClosed() {
    if (mEnded || mQuitting)
        return;
    // Set before the Close event so a second call, from any path, returns early.
    mEnded = true;
    RunGuarded([this] { Event_Close(); });
    // Runs even when Event_Close threw, since RunGuarded reported it and returned.
    Quitter(mExitCode);
}

void App::UnhandledException(const std::exception_ptr& error) {
    Event_UnhandledException(error);
}
