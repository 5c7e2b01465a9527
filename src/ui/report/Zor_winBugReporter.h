// The window in which the user describes an unexpected error and mails or saves the report.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class Zor_winBugReporter : public QDialog {
    Q_OBJECT
public:
    Zor_winBugReporter();

    QString sCompanyName;
    QString sEmailAddress;
    QString sProductName;
    QDateTime dtOccured;

    // Shows the window and returns once the user has mailed, saved or dropped the report.
    void askToSend(const QString& errorType, const QString& location, const QString& otherMessages,
                   const QString& stackText);

    QWidget* iconCanvas() const { return mIconCanvas; }
    QLabel* stMessage() const { return mMessage; }
    QLabel* stNote() const { return mNote; }
    QPlainTextEdit* userDescription() const { return mDescription; }
    QPushButton* btnCancel() const { return mCancel; }
    QPushButton* btnEmail() const { return mEmail; }
    QPushButton* btnSave() const { return mSave; }

    // Runs when the window is shown modally, before the user acts; tests drive the window from it.
    static void SetShownHookForTesting(std::function<void(Zor_winBugReporter*)> hook);

private:
    void CreateControls0();
    void btnCancel_Action();
    void btnEmail_Action();
    void btnSave_Action();
    // False when the user chose to go back to the description.
    bool GoOnWithoutDescription(const QString& goOnCaption);
    void SaveReport(const QString& text);

    bool bokayToSend = false;
    bool bSaveToFile = false;
    QWidget* mIconCanvas = nullptr;
    QLabel* mMessage = nullptr;
    QLabel* mNote = nullptr;
    QPlainTextEdit* mDescription = nullptr;
    QPushButton* mCancel = nullptr;
    QPushButton* mEmail = nullptr;
    QPushButton* mSave = nullptr;
};
