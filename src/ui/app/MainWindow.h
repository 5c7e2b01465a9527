// The program's one document window: the navigation bar, the page on screen, the document's title and
// unsaved-changes mark, saving, and the prompt before the document goes.
#pragma once

#include "ui/app/Navigation.h"
#include "ui/controls/PageHost.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class SegmentedButton;
namespace Vesk {
class Checker;
}

class MainWindow : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    // The open main window, or a new one, which is shown and runs its Open event.
    static MainWindow* Instance();
    // The open main window, or null; never creates one.
    static MainWindow* Existing();

    ~MainWindow() override;

    SegmentedButton* NavigationSegmentedButton() const { return mNavigationSegmentedButton; }
    // The page on screen; null before the first page.
    QWidget* CurrentPage() const { return mCurrLayout; }
    Module_Navigation::Layouts SelectedLayout() const { return mSelectedLayout; }
    // The update checker; null while the update kit provides none.
    Vesk::Checker* Checker() const { return mChecker.get(); }

    // Closes the page on screen and shows a fresh page of that value.
    void GoToPage(Module_Navigation::Layouts layout);
    void ResizeNavBar();
    void VeskCheckForUpdate(bool userInitiated);

    // The document's life cycle.
    bool DoSave();
    bool DoSaveAs(bool setMainFile);
    void UpdateWindowTitle();
    // The document's title, "New Roster" or the file's name without the document extension.
    QString DocumentTitle() const { return mDocumentTitle; }
    // Asks about unsaved changes before the window closes; true stops the close.
    bool Event_CancelClose(bool appQuitting);
    // Asks about unsaved changes before the file's document replaces this one; true keeps this one.
    bool CancelOpen(const QString& otherFile);

    QAction* MenuItem(const QString& name) const override;
    void AttachMenuHandler(const QString& itemName, QObject* owner, std::function<bool()> handler) override;
    QWidget* HostWindow() override { return this; }

    bool FileSave_Action();
    bool FileSaveAs_Action();

signals:
    // The window has closed after its prompt let it.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainWindow();
    void Layout();
    void CreateControls0();
    void AddMenuHandlers();
    void Event_Open();
    void NavigationSegmentedButton_Pressed(int index);
    void Checker_ExecuteAsyncComplete();
    void ClosePage();
    void PlacePage();
    // Writes the document into its own file, asking first when someone else changed that file.
    bool SaveIntoOwnFile(const QString& file);
    // The question before the document goes, ended by what comes next; true keeps the document.
    bool KeepDocument(const QString& notSavedQuestion, const QString& changesEnding);

    class Content;
    Content* mContent = nullptr;
    SegmentedButton* mNavigationSegmentedButton = nullptr;
    QPointer<QWidget> mCurrLayout;
    Module_Navigation::Layouts mSelectedLayout = Module_Navigation::Layouts::Registrars;
    std::unique_ptr<Vesk::Checker> mChecker;
    QString mDocumentTitle;
    bool mClosed = false;
};
