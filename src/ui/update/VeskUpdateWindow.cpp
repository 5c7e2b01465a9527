/*
 * Shows offered updates newest first, with the chosen version's text, release notes and background
 * image, and runs one update through the stages choosing, downloading and ready to install.
 * InstallHooks registers callbacks with the update core, and its ChooseUpdate callback creates the
 * single window through Instance and fills the version popup. Each popup change rewires the window
 * to the selected update's signals, so an image or notes arriving later redraw only while that
 * update is still selected. OK starts the download and, once ready, starts the update and quits
 * through Quitter. Cancel stops the download, then quits for a required update or closes the
 * window, which deletes itself and its temporary items.
 */
#include "ui/update/VeskUpdateWindow.h"

#include "core/base/Dialogs.h"
#include "core/base/Global.h"
#include "core/update/UpdateWindowHook.h"
#include "core/update/VeskHelpers.h"
#include "core/update/VeskLocale.h"
#include "core/update/VeskLog.h"
#include "core/update/VeskVersion.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <algorithm>

namespace {
// The one window, or null when none is open. Both closeEvent and the destructor clear it, but only
// when it still points at that window.
VeskUpdateWindow* gWindow = nullptr;

// A replaceable quit action, quitting the application by default. InstallHooks and RemoveHooks set
// it.
std::function<void()>& Quitter() {
    static std::function<void()> quit = [] { QCoreApplication::quit(); };
    return quit;
}

// A pointSize of 0 or less keeps the application font's size; only the weight changes.
QFont SystemFont(bool bold, qreal pointSize = 0) {
    QFont font = QGuiApplication::font();
    font.setBold(bold);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

// Multi-line labels wrap and align to the top; single-line labels are centred vertically. Neither
// can be selected or clicked.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                  const QFont& font, bool multiLine) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setFont(font);
    label->setWordWrap(multiLine);
    label->setAlignment(Qt::AlignLeft | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setFont(SystemFont(false));
    return button;
}

// Links of the notes that ask for a window of their own (target="_blank" and kin).
QSet<QUrl> NewWindowLinks(const QString& html) {
    // Collects the href of each opening a tag whose target value begins with blank or new, with or
    // without an underscore. Tags lacking either a target or an href are skipped. For example,
    // target="_blank" href='x.html' adds x.html.
    static const QRegularExpression anchor(QStringLiteral("<a\\s[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression target(QStringLiteral("\\btarget\\s*=\\s*[\"']?_?(blank|new)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression href(
        QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QSet<QUrl> links;
    QRegularExpressionMatchIterator anchors = anchor.globalMatch(html);
    while (anchors.hasNext()) {
        const QString tag = anchors.next().captured(0);
        const QRegularExpressionMatch link = href.match(tag);
        if (!target.match(tag).hasMatch() || !link.hasMatch())
            continue;
        // The three groups hold the double-quoted, single-quoted and unquoted forms. Only the one
        // that took part in the match has a start of 0 or more, so exactly one URL is added per
        // tag.
        for (int i = 1; i <= 3; ++i) {
            if (link.capturedStart(i) >= 0)
                links.insert(QUrl(link.captured(i)));
        }
    }
    return links;
}
} // namespace

// Creates the window on first use; the constructor already shows it.
VeskUpdateWindow* VeskUpdateWindow::Instance() {
    if (!gWindow)
        gWindow = new VeskUpdateWindow();
    return gWindow;
}

// Unlike Instance, never creates a window.
VeskUpdateWindow* VeskUpdateWindow::Existing() {
    return gWindow;
}

// An empty quit function falls back to the default quit. IsOpen only asks whether the window
// exists, while ChooseUpdate goes through Instance and so creates and shows it when needed.
void VeskUpdateWindow::InstallHooks(std::function<void()> quit) {
    Quitter() = quit ? std::move(quit) : [] { QCoreApplication::quit(); };
    Vesk::UpdateWindowHooks hooks;
    hooks.IsOpen = [] { return Existing() != nullptr; };
    hooks.ChooseUpdate = [](Vesk::UpdateChecker& checker,
                            const std::vector<Vesk::UpdateInformationPtr>& offers) {
        Instance()->ChooseUpdate(&checker, offers);
    };
    Vesk::SetUpdateWindowHooks(std::move(hooks));
}

// Clears every hook in the update core and restores the default quit action.
void VeskUpdateWindow::RemoveHooks() {
    Vesk::SetUpdateWindowHooks({});
    Quitter() = [] { QCoreApplication::quit(); };
}

// A replaceable opener for links that ask for a new window. By default it opens them through the
// desktop's URL handler.
std::function<void(const QUrl&)>& VeskUpdateWindow::UrlOpener() {
    static std::function<void(const QUrl&)> open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

// Customize with only the title hint asks for a title bar without the usual window buttons.
VeskUpdateWindow::VeskUpdateWindow()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // Closing deletes the window, and the destructor then clears gWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("VeskUpdateWindow"));
    setWindowTitle(VeskLocale::kWindowTitle());
    setFixedSize(800, 600);
    CreateControls();
    Event_Open();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The program's quit closes the window too, so that its temporary items go.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &QWidget::close);
    show();
}

// Cuts the signal connections to the current update and releases it. gWindow is cleared only if it
// still names this window.
VeskUpdateWindow::~VeskUpdateWindow() {
    SetCurrentUpdate(nullptr);
    if (gWindow == this)
        gWindow = nullptr;
}

// Controls have fixed positions within the fixed 800 by 600 window.
void VeskUpdateWindow::CreateControls() {
    mSkipVersion = MakeButton(this, QStringLiteral("btnSkipVersion"), VeskLocale::kSkipVersionButton(),
                              QRect(209, 555, 130, 20));
    connect(mSkipVersion, &QPushButton::clicked, this, &VeskUpdateWindow::btnSkipVersion_Action);

    mNotes = new QTextBrowser(this);
    mNotes->setObjectName(QStringLiteral("hvNotes"));
    mNotes->setGeometry(209, 84, 571, 445);
    mNotes->setFrameShape(QFrame::NoFrame);
    // With link following off, a click only emits anchorClicked. Links from new-window tags go to
    // the external opener; every other link goes to hvNotes_CancelLoad, which refuses it.
    mNotes->setOpenLinks(false);
    mNotes->setOpenExternalLinks(false);
    connect(mNotes, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (mNewWindowLinks.contains(url))
            hvNewWindow_CancelLoad(url);
        else
            hvNotes_CancelLoad(url);
    });

    mOK = MakeButton(this, QStringLiteral("btnOK"), VeskLocale::kInstallButton(), QRect(655, 555, 125, 20));
    mOK->setDefault(true);
    connect(mOK, &QPushButton::clicked, this, &VeskUpdateWindow::HandleOKButton);
    mCancel = MakeButton(this, QStringLiteral("btnCancel"), VeskLocale::kRemindMeLaterButton(),
                         QRect(518, 555, 125, 20));
    connect(mCancel, &QPushButton::clicked, this, &VeskUpdateWindow::Cancel);

    mMain = MakeLabel(this, QStringLiteral("lblMain"), QStringLiteral("Untitled"), QRect(209, 14, 571, 20),
                      SystemFont(true), false);
    mSecondary = MakeLabel(this, QStringLiteral("lblSecondary"), QStringLiteral("Untitled"),
                           QRect(209, 39, 571, 25), SystemFont(false), true);
    // A bold font two points smaller than the system font, used for the small headings.
    QFont small = SystemFont(true);
    small.setPointSizeF(small.pointSizeF() - 2);
    mReleaseNotesLabel = MakeLabel(this, QStringLiteral("Label1"), VeskLocale::kReleaseNotesLabel(),
                                   QRect(209, 64, 571, 20), small, false);
    mInstallMessage = MakeLabel(this, QStringLiteral("lblInstallMessage"), VeskLocale::kDownloadingMessage(),
                                QRect(209, 555, 294, 30), SystemFont(false), true);
    mInstallMessage->hide();

    mProgress = new QProgressBar(this);
    mProgress->setObjectName(QStringLiteral("pbProgress"));
    mProgress->setGeometry(20, 554, 161, 20);
    mProgress->setTextVisible(false);
    // Starts the hidden bar empty at 0 of 100.
    SetProgressBar(100, 0);
    mProgress->hide();

    mNewWindow = new QTextBrowser(this);
    mNewWindow->setObjectName(QStringLiteral("hvNewWindow"));
    // The extra browser sits outside the window to the left and stays hidden.
    mNewWindow->setGeometry(-345, 119, 300, 200);
    mNewWindow->hide();

    mVersions = MakeLabel(this, QStringLiteral("lblVersions"), VeskLocale::kVersionsLabel(),
                          QRect(64, 64, 117, 20), small, false);
    mUpdates = new QComboBox(this);
    mUpdates->setObjectName(QStringLiteral("pumUpdates"));
    mUpdates->setGeometry(20, 86, 161, 20);
    // Each index change, whether from the user or from code, runs pumUpdates_Change unless signals
    // are blocked.
    connect(mUpdates, &QComboBox::currentIndexChanged, this, &VeskUpdateWindow::pumUpdates_Change);

    mProgressText = MakeLabel(this, QStringLiteral("lblProgress"), QString(), QRect(20, 572, 161, 20),
                              SystemFont(false, 10), false);
    mProgressText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    setTabOrder(mNotes, mOK);
    setTabOrder(mOK, mCancel);
    setTabOrder(mCancel, mSkipVersion);
    setTabOrder(mSkipVersion, mUpdates);

    // The download object reports progress, messages, errors and readiness through these signals;
    // the window only shows them.
    connect(&mDownload, &Vesk::UpdateDownload::ProgressBarChanged, this, &VeskUpdateWindow::SetProgressBar);
    connect(&mDownload, &Vesk::UpdateDownload::ProgressTextChanged, mProgressText, &QLabel::setText);
    connect(&mDownload, &Vesk::UpdateDownload::InstallMessage, mInstallMessage, &QLabel::setText);
    connect(&mDownload, &Vesk::UpdateDownload::ErrorShown, this, &VeskUpdateWindow::ShowError);
    connect(&mDownload, &Vesk::UpdateDownload::ReadyToInstall, this, &VeskUpdateWindow::GetReadyToQuit);
}

void VeskUpdateWindow::Event_Open() {
    // The Xs are replaced with a unique name. With auto-removal off, the file outlives the
    // QTemporaryFile at the end of this method. Its path serves as the notes' base URL, so
    // relative links resolve against the temporary folder.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/Vesk-notes-XXXXXX.html"));
    file.setAutoRemove(false);
    if (file.open()) {
        mRelativeToFolderItem = file.fileName();
        // The download object deletes the file when the window closes. If the file cannot be
        // opened, the path stays empty and nothing is listed.
        mDownload.DeleteOnClose << mRelativeToFolderItem;
    }
}

// A close from code is not spontaneous and goes through. Temporary items are removed and the
// update released before the base class accepts the close.
void VeskUpdateWindow::closeEvent(QCloseEvent* event) {
    // Only the window's own buttons and the program's quit close it, never the title bar.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    mDownload.DeleteItems();
    SetCurrentUpdate(nullptr);
    if (gWindow == this)
        gWindow = nullptr;
    QWidget::closeEvent(event);
}

// Return or Enter clicks OK, and Escape clicks Cancel, but only while that button is visible and
// enabled. Otherwise the key is handled normally.
void VeskUpdateWindow::keyPressEvent(QKeyEvent* event) {
    QPushButton* button = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        button = mOK;
    else if (event->key() == Qt::Key_Escape)
        button = mCancel;
    if (button && button->isVisible() && button->isEnabled()) {
        button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Falls back to the locale's generic name while no name has been set.
QString VeskUpdateWindow::AppName() {
    if (mAppName.isEmpty())
        mAppName = VeskLocale::kThisApplication();
    return mAppName;
}

void VeskUpdateWindow::SetBackgroundImage(const QImage& image) {
    mBackgroundImage = image;
    update();
}

// The old connections are cut first, so signals from a previously selected update never reach the
// window. A null update leaves nothing connected.
void VeskUpdateWindow::SetCurrentUpdate(const Vesk::UpdateInformationPtr& update) {
    disconnect(mImageConnection);
    disconnect(mNotesConnection);
    mCurrentUpdate = update;
    if (!update)
        return;
    Vesk::UpdateInformation* entry = update.get();
    // The lambdas hold the raw pointer, and the handlers compare it with the current update before
    // acting.
    mImageConnection = connect(entry, &Vesk::UpdateInformation::ImageReceived, this,
                               [this, entry] { CurrentUpdate_ImageReceived(entry); });
    mNotesConnection = connect(entry, &Vesk::UpdateInformation::ReleaseNotesReceived, this,
                               [this, entry] { CurrentUpdate_ReleaseNotesReceived(entry); });
}

// Offers are listed newest first by their numeric version. stable_sort keeps equal numbers in
// their given order: 3.1, 4.0 and another 3.1 list as 4.0, then the two 3.1 offers in their
// original order.
void VeskUpdateWindow::ChooseUpdate(Vesk::UpdateChecker* checker,
                                    std::vector<Vesk::UpdateInformationPtr> offers) {
    mChecker = checker;
    mDownload.CurrentStage = Stage::ChoosingUpdate;
    std::vector<std::pair<double, Vesk::UpdateInformationPtr>> ordered;
    for (const Vesk::UpdateInformationPtr& offer : offers)
        ordered.emplace_back(offer->VersionAsDouble(), offer);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    mRows.clear();
    {
        // With signals blocked, refilling the popup starts no display. The index is then set to -1
        // so the later change to 0 is real.
        const QSignalBlocker blocker(mUpdates);
        mUpdates->clear();
        for (const auto& [number, offer] : ordered) {
            mRows.push_back(offer);
            mUpdates->addItem(offer->Version);
        }
        mUpdates->setCurrentIndex(-1);
    }
    // Now unblocked, this change runs pumUpdates_Change once for row 0. With no offers the index
    // stays -1 and nothing is displayed.
    mUpdates->setCurrentIndex(0);
    // A single offer needs no chooser, so its label and popup are hidden.
    if (mRows.size() == 1) {
        mVersions->hide();
        mUpdates->hide();
    }
}

void VeskUpdateWindow::pumUpdates_Change() {
    // Connections are dropped before a new row is shown, so nothing from the old update arrives
    // during the display.
    SetCurrentUpdate(nullptr);
    const int row = mUpdates->currentIndex();
    if (row >= 0 && row < static_cast<int>(mRows.size())) {
        const Vesk::UpdateInformationPtr offer = mRows[static_cast<size_t>(row)];
        DisplayVersionInfo(offer);
        SetCurrentUpdate(offer);
    } else if (mUpdates->count() > 0) {
        mUpdates->setCurrentIndex(0);
    }
}

// The secondary text picks its one or multiple form by the popup's row count before the
// placeholders are filled in.
void VeskUpdateWindow::DisplayVersionInfo(const Vesk::UpdateInformationPtr& update) {
    mLoading = true;
    SetAppName(update->AppName);
    QString secondary =
        mUpdates->count() == 1 ? VeskLocale::kSecondaryNoticeOne() : VeskLocale::kSecondaryNoticeMultiple();
    secondary.replace(QStringLiteral("<<ThisVersion>>"), Vesk::AppVersionString());
    secondary.replace(QStringLiteral("<<NewVersion>>"), update->Version);
    mSecondary->setText(secondary);
    mMain->setText(VeskLocale::kMainNotice().replace(QStringLiteral("<<AppName>>"), AppName()));
    ChangeBackgroudImage(update);
    const QString notes = update->DisplayReleaseNotes();
    mNewWindowLinks = NewWindowLinks(notes);
    // mLoading was just set, so this call returns false and clears the flag. The notes are always
    // loaded here, and any later navigation is refused.
    if (!hvNotes_CancelLoad(QUrl::fromLocalFile(mRelativeToFolderItem))) {
        mNotes->document()->setBaseUrl(QUrl::fromLocalFile(mRelativeToFolderItem));
        mNotes->setHtml(notes);
    }
}

// Without an image of its own, the update takes the checker's default image and transparency
// setting. With no checker there is no image at all.
void VeskUpdateWindow::ChangeBackgroudImage(const Vesk::UpdateInformationPtr& update) {
    QImage picture = update->Image();
    bool transparent = update->UseTransparency;
    if (picture.isNull()) {
        picture = mChecker ? mChecker->DefaultImage : QImage();
        transparent = mChecker ? mChecker->DefaultUseTransparency : true;
    }
    // The transparent form is a copy drawn at half opacity onto a fully transparent canvas of the
    // same size.
    if (!picture.isNull() && transparent) {
        QImage faded(picture.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.5);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = faded;
    }
    SetBackgroundImage(picture);
}

// Ignores images from updates that are no longer selected.
void VeskUpdateWindow::CurrentUpdate_ImageReceived(Vesk::UpdateInformation* sender) {
    if (mCurrentUpdate && sender == mCurrentUpdate.get())
        ChangeBackgroudImage(mCurrentUpdate);
}

// Fresh notes redraw the whole display, text and image included, but only for the selected update.
void VeskUpdateWindow::CurrentUpdate_ReleaseNotesReceived(Vesk::UpdateInformation* sender) {
    if (mCurrentUpdate && sender == mCurrentUpdate.get())
        DisplayVersionInfo(mCurrentUpdate);
}

bool VeskUpdateWindow::hvNotes_CancelLoad(const QUrl&) {
    // The page the window loads itself goes through; every navigation from inside it is refused.
    const bool cancel = !mLoading;
    mLoading = false;
    return cancel;
}

void VeskUpdateWindow::hvNewWindow_CancelLoad(const QUrl& url) {
    UrlOpener()(url);
}

// The background image is stretched over the whole window, and a frame is then drawn around the
// notes.
void VeskUpdateWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!mBackgroundImage.isNull())
        painter.drawImage(rect(), mBackgroundImage, mBackgroundImage.rect());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    const QRect notes = mNotes->geometry();
    // A one-pixel pen covers one pixel more than the rectangle's size: this frame is notes + 2 wide.
    painter.drawRect(QRect(notes.left() - 1, notes.top() - 1, notes.width() + 1, notes.height() + 1));
}

// The current row is the offer being skipped; an out-of-range index does nothing.
void VeskUpdateWindow::btnSkipVersion_Action() {
    const int row = mUpdates->currentIndex();
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return;
    const Vesk::UpdateInformationPtr offer = mRows[static_cast<size_t>(row)];
    // An offer whose minimum required version is above the running version cannot be skipped. Only
    // the message is shown.
    if (!offer->MinimumRequiredVersion.isEmpty() && Vesk::VersionToDouble(offer->MinimumRequiredVersion) >
                                                        Vesk::VersionToDouble(Vesk::AppVersionString())) {
        MsgBox(VeskLocale::kCannotSkipVersionsMessage().replace(QStringLiteral("<<Version>>"),
                                                                offer->MinimumRequiredVersion));
        return;
    }
    if (mChecker)
        mChecker->IgnoreVersion(offer->Version);
    // Skipping the last offer ends the update: the selection is cleared, the core is told to
    // cancel, and the window closes.
    if (mUpdates->count() == 1) {
        mDownload.SelectedUpdate.reset();
        Vesk::CancelUpdate();
        close();
        return;
    }
    {
        // The row is removed with signals blocked, then the index is set from -1 to 0, so the next
        // offer is displayed exactly once.
        const QSignalBlocker blocker(mUpdates);
        mUpdates->removeItem(row);
        mRows.erase(mRows.begin() + row);
        mUpdates->setCurrentIndex(-1);
    }
    mUpdates->setCurrentIndex(0);
}

// Only two stages act: choosing starts the download, and ready-to-install quits. In any other
// stage a click does nothing.
void VeskUpdateWindow::HandleOKButton() {
    Vesk::Log(QStringLiteral("VeskUpdateWindow.HandleOKButton"), QStringLiteral("method start"));
    if (CurrentStage() == Stage::ChoosingUpdate)
        StartDownload();
    else if (CurrentStage() == Stage::ReadyToInstall)
        QuitProgram();
}

void VeskUpdateWindow::StartDownload() {
    // Selections are cleared first, so an early return leaves none behind.
    mDownload.SelectedUpdate.reset();
    mDownload.SelectedBinary.reset();
    const int row = mUpdates->currentIndex();
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return;
    const Vesk::UpdateInformationPtr offer = mRows[static_cast<size_t>(row)];
    const Vesk::BinaryInformationPtr binary = offer->PlatformBinarySameBitness();
    // Without a binary for this platform, nothing changes and the window stays in the choosing
    // stage.
    if (!binary)
        return;
    mDownload.SelectedUpdate = offer;
    mDownload.SelectedBinary = binary;

    mOK->setEnabled(false);
    mCancel->setText(VeskLocale::kStopButton());
    mSkipVersion->hide();
    mProgress->show();
    mInstallMessage->show();
    mUpdates->setEnabled(false);
    mDownload.CurrentStage = Stage::Downloading;

    // A dry run switches the window to its downloading look but downloads nothing.
    if (mChecker && mChecker->DryRun()) {
        mInstallMessage->setText(VeskLocale::kDryRunMessage());
        return;
    }
    if (!Vesk::XcopySupported()) {
        Cancel();
        return;
    }
    // If the app cannot be replaced, the user is told to rerun with administrator rights and the
    // update is cancelled.
    if (!mDownload.MayReplaceApp()) {
        Vesk::Log(QStringLiteral("VeskUpdateWindow.HandleOKButton"),
                  QStringLiteral("IsWriteableRecursive false"));
        const QString name =
            Module_Global::HasActiveApp() ? Module_Global::ActiveApp().Name : VeskLocale::kThisApplication();
        MsgBox(QStringLiteral("Error. No write permission. To update, please open ") + name +
               QStringLiteral(" ") +
               QStringLiteral("with an account with Administrator rights and recheck for updates."));
        Cancel();
        return;
    }
    mInstallMessage->setText(VeskLocale::kDownloadingMessage());
    mDownload.Start();
}

void VeskUpdateWindow::SetProgressBar(int maximum, double value) {
    mProgressMaximum = maximum;
    mProgressValue = value;
    // The bar counts thousandths of a megabyte; no announced size (or below one megabyte) shows as busy.
    if (maximum > 0) {
        mProgress->setRange(0, maximum * 1000);
        mProgress->setValue(std::min(maximum * 1000, static_cast<int>(value * 1000)));
    } else if (maximum == 0) {
        mProgress->setRange(0, 0);
    } else {
        // A negative maximum shows an empty bar, 0 of 1. For example, a maximum of 25 with 12.5
        // received gives a range of 0 to 25000 and a value of 12500, and values past the maximum
        // are held at it.
        mProgress->setRange(0, 1);
        mProgress->setValue(0);
    }
}

// OK becomes the quit button, and Cancel is shown with its plain caption in place of Stop.
void VeskUpdateWindow::GetReadyToQuit() {
    mOK->setEnabled(true);
    mOK->setText(VeskLocale::kQuitButton());
    mCancel->show();
    mCancel->setText(VeskLocale::kCancelButton());
    mProgress->hide();
    mInstallMessage->show();
    mInstallMessage->setText(VeskLocale::kReadyMessage());
}

// OK is disabled and Skip hidden; Cancel stays, relabelled, as the only way out.
void VeskUpdateWindow::ShowError(const QString& message) {
    mInstallMessage->show();
    mInstallMessage->setText(message);
    mProgress->hide();
    mOK->setEnabled(false);
    mCancel->setText(VeskLocale::kTryLaterButton());
    mSkipVersion->hide();
}

// Starts the update with the download's initiator, then quits through the replaceable Quitter.
void VeskUpdateWindow::QuitProgram() {
    Vesk::StartUpdate(mDownload.Initiater);
    // Every other window goes in front of this one before the program quits.
    lower();
    Quitter()();
}

// Stops any download before deciding between quitting and closing.
void VeskUpdateWindow::Cancel() {
    mDownload.Cancel();
    // A required update quits the program when the checker asks for that, except on a dry run.
    // Otherwise the window closes, and since that close is not spontaneous, closeEvent lets it
    // through.
    if (mChecker && mChecker->QuitOnCancelIfRequired && !mChecker->DryRun() &&
        mChecker->Result() == Vesk::UpdateChecker::RequiredUpdate) {
        Quitter()();
        return;
    }
    close();
}
