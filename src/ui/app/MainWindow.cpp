/*
 * Builds the program's single main window: a content widget holding the navigation bar and the
 * current page, the shared menu bar, and the window title with its unsaved-changes mark. Instance
 * creates, registers and shows the window, then runs Event_Open, which makes the update checker
 * and starts at most one automatic update check a day. Pressing a segment of the bar maps its
 * caption to a layout and swaps the page through GoToPage, and a resize of the content resizes the
 * bar and then places the page below it. Closing goes through closeEvent, which keeps the window
 * open unless the prompt lets it go.
 */
#include "ui/app/MainWindow.h"

#include "core/base/Clock.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/Pictures.h"
#include "core/document/Database.h"
#include "core/document/Preferences.h"
#include "core/update/UpdateBuildSettings.h"
#include "core/update/UpdateCheckerHook.h"
#include "core/update/VeskLog.h"
#include "ui/app/AppServices.h"
#include "ui/app/MainMenuBar.h"
#include "ui/controls/SegmentedButton.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <cmath>

using Module_Navigation::Layouts;

namespace {

// The QPointer becomes null once the window is deleted, which WA_DeleteOnClose causes after an
// accepted close; mClosed covers the time between the close and that deletion.
QPointer<MainWindow>& TheMainWindow() {
    static QPointer<MainWindow> window;
    return window;
}

// The size of the content area, not counting the menu bar.
constexpr int kDesignWidth = 1100;
constexpr int kDesignHeight = 650;

} // namespace

// The window's content area: the navigation bar and, below it, the page, which fills the rest.
class MainWindow::Content : public QWidget {
public:
    explicit Content(MainWindow* window) : QWidget(window), mWindow(window) {}

protected:
    // The bar is sized first, so that the page is placed against the bar as it now stands.
    void resizeEvent(QResizeEvent*) override {
        mWindow->ResizeNavBar();
        mWindow->PlacePage();
    }

private:
    MainWindow* mWindow;
};

MainWindow* MainWindow::Instance() {
    if (MainWindow* open = Existing())
        return open;
    // Registered before show and Event_Open, so that Existing finds this window while those run.
    auto* window = new MainWindow;
    TheMainWindow() = window;
    window->show();
    window->Event_Open();
    return window;
}

MainWindow* MainWindow::Existing() {
    MainWindow* window = TheMainWindow();
    return window && !window->mClosed ? window : nullptr;
}

// Layout must come before CreateControls0, because the navigation bar is a child of mContent.
MainWindow::MainWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    PageHost::SetCurrent(this);
    Layout();
    CreateControls0();
    AddMenuHandlers();

    auto& notifier = Module_Database::Notifier();
    connect(&notifier, &Module_Database::DocumentNotifier::DocumentReplaced, this,
            &MainWindow::UpdateWindowTitle);
    connect(&notifier, &Module_Database::DocumentNotifier::MainDatabaseFileChanged, this,
            &MainWindow::UpdateWindowTitle);
    connect(&notifier, &Module_Database::DocumentNotifier::ChangedFlagChanged, this,
            &MainWindow::setWindowModified);
    // The notifier signals only report later changes, so a document that is already open sets the
    // title and the mark here.
    if (Module_Database::HasDocument()) {
        UpdateWindowTitle();
        setWindowModified(Module_Database::Changed());
    }
    connect(this, &MainWindow::Closed, this, [] {
        if (AppServices* services = AppServices::Current())
            services->MainWindowClosed();
    });
}

MainWindow::~MainWindow() {
    // The page is only scheduled for deletion here and is deleted later.
    ClosePage();
}

void MainWindow::Layout() {
    setObjectName(QStringLiteral("MainWindow"));
    MainMenuBar::Instance().AddTo(menuBar());
    mContent = new Content(this);
    mContent->setObjectName(QStringLiteral("MainWindowContent"));
    setCentralWidget(mContent);
    // The window cannot be made smaller than its opening size.
    mContent->setMinimumSize(kDesignWidth, kDesignHeight);
    setMaximumSize(32000, 32000);
    setWindowTitle(QStringLiteral("Plenmoor[*]"));
    // The window is given room for the menu bar on top of the design height, so the content starts
    // at 1100 by 650.
    resize(kDesignWidth, kDesignHeight + menuBar()->sizeHint().height());
}

void MainWindow::CreateControls0() {
    mNavigationSegmentedButton = new SegmentedButton(mContent);
    mNavigationSegmentedButton->setObjectName(QStringLiteral("NavigationSegmentedButton"));
    // 10 + 1070 + 10 = 1100: the bar spans the design width with a margin of 10 on each side.
    mNavigationSegmentedButton->setGeometry(10, 5, 1070, 24);
    const char* const captions[] = {"Registrars", "Import",      "Terms",  "Public Holidays",
                                    "Shifts",     "Shift Rules", "Rosters"};
    for (const char* caption : captions)
        mNavigationSegmentedButton->AddSegment(QString::fromLatin1(caption), 152);
    mNavigationSegmentedButton->ResizeSegmentsToFit();
    connect(mNavigationSegmentedButton, &SegmentedButton::Pressed, this,
            [this](int index) { RunGuarded([this, index] { NavigationSegmentedButton_Pressed(index); }); });
}

void MainWindow::AddMenuHandlers() {
    MainMenuBar& bar = MainMenuBar::Instance();
    // These handlers are owned by this window, so the menu bar drops them when the window is
    // destroyed.
    bar.AttachHandler(QStringLiteral("FileSave"), this, [this] { return FileSave_Action(); });
    bar.AttachHandler(QStringLiteral("FileSaveAs"), this, [this] { return FileSaveAs_Action(); });
}

void MainWindow::Event_Open() {
    // The checker may be null, and every later use of it checks for that.
    mChecker =
        Vesk::MakeUpdateChecker(AppServices::Current() ? AppServices::Current()->PrefFolder() : QString(),
                                QStringLiteral("Vesk_Preferences"));
    if (mChecker) {
        mChecker->DefaultImage = Pictures::rainbowtamsel();
        mChecker->DefaultUseTransparency = true;
        connect(mChecker.get(), &Vesk::Checker::ExecuteAsyncComplete, this,
                &MainWindow::Checker_ExecuteAsyncComplete);
    }

    Module_Preferences::Prefs* prefs = Module_Preferences::Preferences();
    if (!prefs)
        throw NilObjectException(QStringLiteral("The preferences are not loaded"));
    const QString today = Module_Global::SQLDate(Clock::Today());
    // If nothing has been stored, the value is empty, any non-empty date compares greater, and the
    // check runs.
    const QString lastCheck = prefs->Get(QStringLiteral("LastUpdateCheck")).StringValue();
    // Compared as text: a stored date later than today (a clock set back) suppresses the check.
    if (QString::compare(today, lastCheck, Qt::CaseInsensitive) > 0) {
        prefs->Set(QStringLiteral("LastUpdateCheck"), today);
        // false means an automatic check that shows no error dialog.
        VeskCheckForUpdate(false);
    }
}

void MainWindow::VeskCheckForUpdate(bool userInitiated) {
    Vesk::Log(QStringLiteral("MainWindow.VeskCheckForUpdate"), QStringLiteral("Method started"));
    if (!mChecker)
        return;
    Vesk::CheckerSettings settings;
    settings.HonorIgnored = true;
    settings.Allow32bitTo64bitUpdates = false;
    settings.UpdateURL = Module_Global::ActiveApp().VeskUpdateURL;
    settings.AllowRedirection = true;
    settings.ServerPublicRSAKey = Vesk::ProgramPublicKey();
    // Error dialogs are allowed only when the user asked for the check; otherwise only the update
    // window may appear.
    settings.AllowedInteraction = Vesk::kAllowUpdateWindow | (userInitiated ? Vesk::kAllowErrorDialog : 0u);
    settings.AllowedStage = 0;
    mChecker->ExecuteAsync(settings);
}

void MainWindow::Checker_ExecuteAsyncComplete() {
    // What the user sees of a check comes from the checker itself.
}

// The caption is matched as text without regard to case, so the order of the table does not
// matter; a caption with no match opens Registrars.
void MainWindow::NavigationSegmentedButton_Pressed(int index) {
    const QString caption = mNavigationSegmentedButton->SegmentCaption(index);
    static const struct {
        const char* caption;
        Layouts layout;
    } kPages[] = {{"Import", Layouts::Import},  {"Registrars", Layouts::Registrars},
                  {"Terms", Layouts::Terms},    {"Public Holidays", Layouts::PublicHolidays},
                  {"Shifts", Layouts::Shifts},  {"Shift Rules", Layouts::ShiftRules},
                  {"Rosters", Layouts::Rosters}};
    Layouts layout = Layouts::Registrars;
    for (const auto& page : kPages) {
        if (caption.compare(QLatin1String(page.caption), Qt::CaseInsensitive) == 0) {
            layout = page.layout;
            break;
        }
    }
    GoToPage(layout);
}

void MainWindow::ClosePage() {
    if (!mCurrLayout)
        return;
    QWidget* page = mCurrLayout;
    // Cleared before closing, so that code running during the close finds no current page.
    mCurrLayout = nullptr;
    // The page drops its caches in its close path, before the next page is built; it is deleted later so
    // that a page may navigate from one of its own handlers.
    page->close();
    page->hide();
    page->deleteLater();
}

void MainWindow::GoToPage(Layouts layout) {
    // The old page closes before the new one is created, and the page is parented and placed
    // before it is shown.
    ClosePage();
    QWidget* page = Module_Navigation::CreatePage(layout);
    page->setParent(mContent);
    mCurrLayout = page;
    mSelectedLayout = layout;
    PlacePage();
    page->show();
}

void MainWindow::PlacePage() {
    if (!mCurrLayout || !mNavigationSegmentedButton)
        return;
    // With the bar at y 5 and 24 high, the page starts at 29 and takes the rest of the content
    // height.
    const int top = mNavigationSegmentedButton->y() + mNavigationSegmentedButton->height();
    mCurrLayout->setGeometry(0, top, mContent->width(), mContent->height() - top);
}

void MainWindow::ResizeNavBar() {
    if (!mNavigationSegmentedButton)
        return;
    const int count = mNavigationSegmentedButton->SegmentCount();
    // Returning here also keeps the division below from dividing by zero.
    if (count == 0)
        return;
    const double left = mNavigationSegmentedButton->x();
    // With content 1100 wide, left 10 and 7 segments, (1100 - 20) / 7 - 2 = 152.28, which is
    // truncated to 152.
    const int width = static_cast<int>(std::trunc((mContent->width() - 2 * left) / count - 2));
    for (int i = count - 1; i >= 0; --i)
        mNavigationSegmentedButton->SetSegmentWidth(i, width);
    mNavigationSegmentedButton->ResizeSegmentsToFit();
}

QAction* MainWindow::MenuItem(const QString& name) const {
    AppServices* services = AppServices::Current();
    // This is null when there are no application services.
    return services ? services->MenuBar().Item(name) : nullptr;
}

void MainWindow::AttachMenuHandler(const QString& itemName, QObject* owner, std::function<bool()> handler) {
    if (AppServices* services = AppServices::Current())
        services->MenuBar().AttachHandler(itemName, owner, std::move(handler));
}

bool MainWindow::FileSave_Action() {
    DoSave();
    // true only tells the menu bar that the command was handled; a failed save is reported by
    // DoSave itself.
    return true;
}

bool MainWindow::FileSaveAs_Action() {
    DoSaveAs(false);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Ignored until the prompt lets it go, so an error in the prompt keeps the window open.
    event->ignore();
    // stop starts out true, so a failure inside RunGuarded also keeps the window open.
    bool stop = true;
    const bool quitting = AppServices::Current() && AppServices::Current()->Quitting();
    if (!RunGuarded([&] { stop = Event_CancelClose(quitting); }) || stop)
        return;
    event->accept();
    // mClosed is set before Closed is emitted, so that Existing already returns null to the
    // receivers of Closed.
    mClosed = true;
    emit Closed();
}
