// The sheet under which one web request runs while the user waits: a turning wheel, a status line and a
// Cancel button (Escape presses it). RequestData returns the request's record once the sheet has closed.
#pragma once

#include "core/holidays/WebRequest.h"

#include <QDialog>

class ProgressWheel;
class QLabel;
class QPushButton;

class ModalURLConnectionWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModalURLConnectionWindow(QWidget* parent);

    // Sends the request, shows the sheet modally over its window and returns when it has closed.
    HTTPContent RequestData(const QString& method, const QString& parameters, const QString& url,
                            const QString& statusText);

    ProgressWheel* URLConnectionProgressWheel() const { return mWheel; }
    WebRequest* ModalURLConnection() const { return mConnection; }
    QLabel* StatusLabel() const { return mStatusLabel; }
    QPushButton* CancelPushButton() const { return mCancelPushButton; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CancelPushButton_Action();

    ProgressWheel* mWheel;
    WebRequest* mConnection;
    QLabel* mStatusLabel;
    QPushButton* mCancelPushButton;
};

// Runs each request under a sheet of its own over the given window.
class ModalSheetRequestRunner : public WebRequestRunner {
public:
    explicit ModalSheetRequestRunner(QWidget* window) : mWindow(window) {}
    HTTPContent RequestData(const QString& method, const QString& parameters, const QString& url,
                            const QString& statusText) override;

private:
    QWidget* mWindow;
};
