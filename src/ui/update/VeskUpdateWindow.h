// The update window: shows the offered versions newest first with their notes and picture, lets the user
// skip one or postpone, downloads, verifies and unpacks the chosen one, and hands the prepared installer
// to the program, which installs it as it quits.
#pragma once

#include "core/update/UpdateChecker.h"
#include "core/update/UpdateDownload.h"

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;

class VeskUpdateWindow : public QWidget {
    Q_OBJECT
public:
    using Stage = Vesk::UpdateStage;

    // The open update window, or a new one, shown at once in ChoosingUpdate.
    static VeskUpdateWindow* Instance();
    // The open update window, or null.
    static VeskUpdateWindow* Existing();
    // Lets the update checker open the window, and sets what quits the program (the window quits it to
    // install, and when a required update is cancelled).
    static void InstallHooks(std::function<void()> quit);
    static void RemoveHooks();
    // What opens a link in the user's browser; tests replace it.
    static std::function<void(const QUrl&)>& UrlOpener();

    ~VeskUpdateWindow() override;

    virtual void Cancel();
    // Takes the offers (at least one), newest first, into the version popup and shows the first.
    virtual void ChooseUpdate(Vesk::UpdateChecker* checker, std::vector<Vesk::UpdateInformationPtr> offers);

    // The name in the headline; "this application" while none is set.
    QString AppName();
    void SetAppName(const QString& name) { mAppName = name; }
    Vesk::UpdateInformationPtr SelectedUpdate() const { return mDownload.SelectedUpdate; }
    Vesk::BinaryInformationPtr SelectedBinary() const { return mDownload.SelectedBinary; }
    Vesk::UpdateInformationPtr CurrentUpdate() const { return mCurrentUpdate; }
    Stage CurrentStage() const { return mDownload.CurrentStage; }
    QImage BackgroundImage() const { return mBackgroundImage; }
    QString RelativeToFolderItem() const { return mRelativeToFolderItem; }
    Vesk::UpdateDownload& Download() { return mDownload; }
    // The progress bar's numbers as set: maximum in whole megabytes (-1 once complete), value in megabytes.
    int ProgressMaximum() const { return mProgressMaximum; }
    double ProgressValue() const { return mProgressValue; }

    QPushButton* btnSkipVersion() const { return mSkipVersion; }
    QTextBrowser* hvNotes() const { return mNotes; }
    QPushButton* btnOK() const { return mOK; }
    QPushButton* btnCancel() const { return mCancel; }
    QLabel* lblMain() const { return mMain; }
    QLabel* lblSecondary() const { return mSecondary; }
    QLabel* lblInstallMessage() const { return mInstallMessage; }
    QProgressBar* pbProgress() const { return mProgress; }
    QLabel* lblVersions() const { return mVersions; }
    QComboBox* pumUpdates() const { return mUpdates; }
    QLabel* lblProgress() const { return mProgressText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    VeskUpdateWindow();
    void CreateControls();
    void Event_Open();

    void SetCurrentUpdate(const Vesk::UpdateInformationPtr& update);
    void SetBackgroundImage(const QImage& image);
    void DisplayVersionInfo(const Vesk::UpdateInformationPtr& update);
    void ChangeBackgroudImage(const Vesk::UpdateInformationPtr& update);
    void CurrentUpdate_ImageReceived(Vesk::UpdateInformation* sender);
    void CurrentUpdate_ReleaseNotesReceived(Vesk::UpdateInformation* sender);
    void SelectFirstRow();
    void pumUpdates_Change();
    void btnSkipVersion_Action();
    bool hvNotes_CancelLoad(const QUrl& url);
    void hvNewWindow_CancelLoad(const QUrl& url);

    void HandleOKButton();
    void StartDownload();
    void GetReadyToQuit();
    void ShowError(const QString& message);
    void SetProgressBar(int maximum, double value);
    void QuitProgram();

    Vesk::UpdateDownload mDownload;
    QPointer<Vesk::UpdateChecker> mChecker;
    std::vector<Vesk::UpdateInformationPtr> mRows;
    Vesk::UpdateInformationPtr mCurrentUpdate;
    QMetaObject::Connection mImageConnection;
    QMetaObject::Connection mNotesConnection;
    QString mAppName;
    QImage mBackgroundImage;
    QString mRelativeToFolderItem;
    // The notes' links that ask for a window of their own: they open in the browser.
    QSet<QUrl> mNewWindowLinks;
    bool mLoading = false;
    int mProgressMaximum = 100;
    double mProgressValue = 0;

    QPushButton* mSkipVersion = nullptr;
    QTextBrowser* mNotes = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    QLabel* mMain = nullptr;
    QLabel* mSecondary = nullptr;
    QLabel* mReleaseNotesLabel = nullptr;
    QLabel* mInstallMessage = nullptr;
    QProgressBar* mProgress = nullptr;
    QTextBrowser* mNewWindow = nullptr;
    QLabel* mVersions = nullptr;
    QComboBox* mUpdates = nullptr;
    QLabel* mProgressText = nullptr;
};
