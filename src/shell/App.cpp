/*
 * The application object, registered in gApp while it lives. Startup sets the identity record,
 * reports how the last update ended, loads preferences, creates the main window, and opens the
 * command-line documents or a new in-memory one. Each step runs through RunGuarded, so one failing
 * step is reported and the next still runs. Quitting goes from Quit to the main window's close to
 * MainWindowClosed, which runs Event_Close once, saving recent files and then releasing any
 * prepared update, and finally calls Quitter.
 */
#include "shell/App.h"

#include "shell/Clock.h"
#include "shell/Database.h"
#include "shell/Dialogs.h"
#include "shell/Exceptions.h"
#include "shell/FileTypes.h"
#include "shell/Global.h"
#include "shell/Json.h"
#include "shell/MainMenuBar.h"
#include "shell/MainWindow.h"
#include "shell/Preferences.h"
#include "shell/SegmentedButton.h"
#include "shell/win_About.h"
#include "update/VeskCommandLine.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>

namespace {
// Only the App that is currently alive; cleared in its destructor.
App* gApp = nullptr;
} // namespace

App::App() {
    gApp = this;
    mArguments = QCoreApplication::arguments();
    mMenuBar = std::make_unique<MainMenuBar>();
    // Ends the event loop by default. mExitCode reaches it through MainWindowClosed.
    Quitter = [](int code) { QCoreApplication::exit(code); };
    _ApplicationAddMenuHandlers();
}

// Clears gApp only if it still points here, so a newer App stays registered.
App::~App() {
    delete MainWindow::Existing();
    if (gApp == this)
        gApp = nullptr;
}

// Throws instead of returning null, unlike Exists.
App* App::Instance() {
    if (!gApp)
        throw NilObjectException(QStringLiteral("The application object does not exist"));
    return gApp;
}

bool App::Exists() {
    return gApp != nullptr;
}

QString App::VeskPublicKey() {
    // The public half of the key pair that signs the update information.
    return QStringLiteral(
        "30820120300D06092A864886F70D01010105000382010D00308201080282010100D55FC34A560B08BE18AA0991EC2ED2"
        "BADC64900FAA549267312AA38BFF73F72A458D8C833AC088616C32BC2BC4609DFCDF9218ECEFC8C1F8F8BEB35A894CAF"
        "8E8BB6F476D5D779E2C2119FEC537EEA9CCBA28D081EE55134214BEE326885799FF19CF0A5D243C1A37B469399441BA4"
        "87F4123DF03A4C92809CD51E301F8EDC7972C7BD24E33A9627C892B6F2A165AAD6D99BC0C87B84AB2FBE883BFF297B11"
        "FF58AE333DA5EC3C4D401960B5E9276A77C4A935B3A653F8CE75E4B32E66E07C10745F11B5EEAF10D7D96F1356495166"
        "A9D47D8E99FA5DE368BBA319BA6C7433ADF5D0921F33BF1D9BF57A1015C8870B4ACD08E0C96438CD3A2747B3361B4CCD"
        "61020103");
}

QString App::CompanyName() {
    return QStringLiteral("Plenmoor Software");
}

// Computed on first use and cached. It needs the identity record that SetActiveApp installs.
QString App::PrefFolder() {
    if (mPrefFolder.isEmpty())
        mPrefFolder = Module_Preferences::PrefFolder(Module_Global::ActiveApp().Name);
    return mPrefFolder;
}

void App::_ApplicationAddMenuHandlers() {
    mMenuBar->AttachHandler(QStringLiteral("AboutItem"), this, [this] { return _AboutItem_Action(); });
    mMenuBar->AttachHandler(QStringLiteral("FileOpen"), this, [this] { return _FileOpen_Action(); });
    mMenuBar->AttachHandler(QStringLiteral("OpenRecentClear"), this,
                            [this] { return _OpenRecentClear_Action(); });
    // Quit does nothing while a quit or an end is already under way.
    mMenuBar->AttachHandler(QStringLiteral("FileQuit"), this, [this] {
        Quit(0);
        return true;
    });
}

void App::Startup(const QStringList& arguments) {
    mArguments = arguments;
    // Event_Open comes first because the identity, preferences and update notice come before any
    // window or document.
    RunGuarded([this] { Event_Open(); });
    RunGuarded([this] { _LateStartup(); });
    const QStringList documents = Vesk::DocumentArguments(arguments);
    if (documents.isEmpty()) {
        RunGuarded([this] { Event_NewDocument(); });
    } else {
        for (const QString& document : documents) {
            // A quit during an earlier open stops the remaining documents.
            if (mEnded)
                break;
            // Capturing by reference is fine because RunGuarded calls the lambda before this
            // iteration ends.
            RunGuarded([this, &document] { Event_OpenDocument(document); });
        }
    }
    // Without a document there is nothing to work on, and nothing to save.
    if (!mEnded && !Module_Database::HasDocument())
        Quit(0);
}

void App::_LateStartup() {
    MainWindow::Instance();
}

void App::Event_Open() {
    SetActiveApp();
    CheckPostVeskUpdate();
    InitializePreferences();
    PopulateRecentFiles();
}

void App::SetActiveApp() {
    AppClass app;
    app.Name = QStringLiteral("Plenmoor");
    app.DatabaseFilename = QStringLiteral("PlenmoorDatabase.db");
    app.VeskUpdateURL = QStringLiteral("https://updates.plenmoor.org/plenmoor/PlenmoorVeskVersions.html");
    app.SupportEmail = QStringLiteral("support@plenmoor.org");
    Module_Global::SetActiveApp(app);
    if (QAction* about = mMenuBar->Item(QStringLiteral("AboutItem")))
        about->setText(QStringLiteral("About ") + app.Name);
}

void App::CheckPostVeskUpdate() {
    // Uses the arguments given to Startup rather than QCoreApplication's. A success message wins,
    // and the fail marker is then not checked.
    const QString commandLine = mArguments.join(QLatin1Char(' '));
    QString fromVersion;
    Vesk::BitTypes bits = Vesk::BitTypes::Unknown;
    if (Vesk::DidLastUpdateSucceed(commandLine, fromVersion, bits)) {
        // Example: "--vesk-success 1.2.3" gives "You have successfully updated from version
        // 1.2.3."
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
    // If the in-memory database fails, the program quits with code 0, since nothing can be shown.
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
    // Example: a relative "term.db" becomes the absolute native path in the current folder.
    const QString file = QDir::toNativeSeparators(QFileInfo(document).absoluteFilePath());
    if (Module_Database::HasDocument()) {
        MainWindow* window = MainWindow::Existing();
        // Event_CancelClose answers true when the user keeps the current document, and then
        // nothing is opened.
        if (window && window->Event_CancelClose(false))
            return false;
    }
    if (!Module_Database::OpenMainDatabase(file)) {
        // The open document, if any, stays as it was.
        MsgBox(QStringLiteral("Could not connect to MainDatabase"));
        return false;
    }
    MainWindow* window = MainWindow::Instance();
    window->NavigationSegmentedButton()->SetSelectedSegmentIndex(0);
    window->GoToPage(Module_Navigation::Layouts::Registrars);
    // Records the database's own file name, not the argument as given.
    AddToRecentFiles(Module_Database::MainDatabaseFile(), true);
    return true;
}

void App::Event_Close() {
    VariantArray files;
    for (const QString& path : RecentFiles)
        files.Append(path);
    Module_Preferences::Prefs* prefs = Module_Preferences::Preferences();
    // Throws before saving and before the update is released; MainWindowClosed's RunGuarded
    // reports it.
    if (!prefs)
        throw NilObjectException(QStringLiteral("The preferences are not loaded"));
    prefs->Set(QStringLiteral("RecentFiles"), Json::Generate(Variant(files)));
    if (!prefs->Save())
        MsgBox(QStringLiteral("Unable to save preferences"));
    // Releasing a prepared install starts the update script, so it comes after the preferences are saved.
    UpdateInitiater.reset();
}

bool App::Event_UnhandledException(const std::exception_ptr& error) {
    UnhandledError::Occurrence occurrence = UnhandledError::Describe(error);
    // The company name never depends on the identity record, so it is filled even for early
    // errors.
    occurrence.sCompanyName = CompanyName();
    // An error before the identity record exists is reported without its fields.
    if (Module_Global::HasActiveApp()) {
        occurrence.sProductName = Module_Global::ActiveApp().Name;
        occurrence.sEmailAddress = Module_Global::ActiveApp().SupportEmail;
    }
    occurrence.dtOccurred = Clock::Now();
    UnhandledError::Report(occurrence);
    // Always answers true, so the error counts as reported.
    return true;
}

void App::ReportUnhandled(const std::exception_ptr& error) {
    // The alert runs an event loop of its own. An error that comes back with every event (a paint or a
    // timer that fails each time) would open alert inside alert without end, so while one report is on
    // screen the next errors only go to the log.
    static bool reporting = false;
    if (reporting) {
        const UnhandledError::Occurrence occurrence = UnhandledError::Describe(error);
        qCritical().noquote() << "Unhandled error during an error report:" << occurrence.TypeName
                              << occurrence.Message;
        return;
    }
    reporting = true;
    // Resets the flag on every way out, including the early return and a caught failure.
    const auto done = qScopeGuard([] { reporting = false; });
    try {
        // With an App, its handler adds the product and support address; without one, only the
        // company is filled.
        if (gApp) {
            gApp->Event_UnhandledException(error);
            return;
        }
        UnhandledError::Occurrence occurrence = UnhandledError::Describe(error);
        occurrence.sCompanyName = CompanyName();
        occurrence.dtOccurred = Clock::Now();
        UnhandledError::Report(occurrence);
    } catch (const std::exception& e) {
        // The report itself failed; the program goes on as after a report.
        qCritical().noquote() << "The error report failed:" << e.what();
    } catch (...) {
        qCritical().noquote() << "The error report failed.";
    }
}

bool App::RunGuarded(const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (...) {
        // Exceptions of any type are caught, and the caller only sees false.
        ReportUnhandled(std::current_exception());
        return false;
    }
}

QPoint App::CentredOver(const QRect& mainWindow, const QSize& window) {
    // Example: main window at (100,50) with size 800×600 and a 300×201 window: top 50+399/2 =
    // 249.5 and left 100+250 = 350, which gives (350,249). std::trunc cuts toward zero, so -0.5
    // becomes 0.
    const double top = mainWindow.top() + (mainWindow.height() - window.height()) / 2.0;
    const double left = mainWindow.left() + (mainWindow.width() - window.width()) / 2.0;
    return QPoint(static_cast<int>(std::trunc(left)), static_cast<int>(std::trunc(top)));
}

bool App::_AboutItem_Action() {
    win_About* about = win_About::Instance();
    MainWindow* window = MainWindow::Instance();
    const QSize size = about->geometry().size();
    // Keeps the about window's size and only moves it.
    about->setGeometry(QRect(CentredOver(window->geometry(), size), size));
    about->raise();
    about->activateWindow();
    return true;
}

bool App::_FileOpen_Action() {
    Dialogs::FileRequest request;
    request.prompt = QStringLiteral("Select a Plenmoor file");
    request.filters = {FileTypes1::PlenmoorDatabase().DialogFilter()};
    request.parent = MainWindow::Existing();
    const QString file = Dialogs::Instance().OpenFile(request);
    // An empty answer means the dialog was cancelled.
    if (!file.isEmpty())
        Event_OpenDocument(file);
    return true;
}

void App::Quit(int exitCode) {
    // Guards against re-entry while the window is closing, and against any quit after the end.
    if (mEnded || mQuitting)
        return;
    mExitCode = exitCode;
    // While this is set, a MainWindowClosed call made during close() returns at once, and the call
    // below then runs it once.
    mQuitting = true;
    MainWindow* window = MainWindow::Existing();
    // If the window refuses to close, the program keeps running, but the new exit code stays
    // recorded.
    const bool closed = !window || window->close();
    mQuitting = false;
    if (closed)
        MainWindowClosed();
}

void App::MainWindowClosed() {
    if (mEnded || mQuitting)
        return;
    // Set before Event_Close, so later calls return early. Quitter runs even when Event_Close
    // fails.
    mEnded = true;
    RunGuarded([this] { Event_Close(); });
    Quitter(mExitCode);
}
