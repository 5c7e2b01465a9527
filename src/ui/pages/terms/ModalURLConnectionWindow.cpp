/*
 * Runs one WebRequest under a fixed-size dialog that holds a progress wheel, a status line and a
 * Cancel button. RequestData sets the status text and starts the request. It runs the dialog
 * modally only if the request has not already finished, and returns the request's content once the
 * dialog has closed. The request's Finished signal accepts the dialog. Cancel, or Escape, tells
 * the request to cancel. done abandons the request on every way out. ModalSheetRequestRunner makes
 * a fresh dialog for each request.
 */
#include "ui/pages/terms/ModalURLConnectionWindow.h"

#include "ui/pages/terms/ProgressWheel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

ModalURLConnectionWindow::ModalURLConnectionWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint), mWheel(new ProgressWheel(this)),
      mConnection(new WebRequest(this)), mStatusLabel(new QLabel(QStringLiteral("StatusLabel"), this)),
      mCancelPushButton(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("ModalURLConnectionWindow"));
    setWindowTitle(QString());
    setFixedSize(400, 100);
    // With a parent, only that window is blocked; without one, the whole application is.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    mWheel->setObjectName(QStringLiteral("URLConnectionProgressWheel"));
    mWheel->setGeometry(20, 20, 16, 16);
    mStatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    mStatusLabel->setGeometry(46, 16, 336, 20);
    mCancelPushButton->setObjectName(QStringLiteral("CancelPushButton"));
    mCancelPushButton->setGeometry(300, 60, 80, 20);
    // Neither default nor auto-default, so Enter never presses Cancel.
    mCancelPushButton->setAutoDefault(false);
    mCancelPushButton->setDefault(false);
    connect(mCancelPushButton, &QPushButton::clicked, this,
            &ModalURLConnectionWindow::CancelPushButton_Action);
    // accept goes through done below, which ends exec.
    connect(mConnection, &WebRequest::Finished, this, &QDialog::accept);
}

HTTPContent ModalURLConnectionWindow::RequestData(const QString& method, const QString& parameters,
                                                  const QString& url, const QString& statusText) {
    mStatusLabel->setText(statusText);
    // An unknown method sends nothing: the sheet waits for Cancel.
    mConnection->Start(method, parameters, url);
    // When Start has already finished the request, the dialog is never shown and the content is
    // returned straight away.
    if (!mConnection->IsFinished())
        exec();
    // Read after the dialog has closed, however it closed.
    return mConnection->ReturnContent();
}

void ModalURLConnectionWindow::CancelPushButton_Action() {
    // Only the request is told to cancel here; the dialog is not closed by this method.
    mConnection->Cancel();
}

void ModalURLConnectionWindow::done(int result) {
    // However the sheet closes, the request under way is abandoned, so nothing reaches a closed sheet.
    mConnection->Abandon();
    QDialog::done(result);
}

void ModalURLConnectionWindow::keyPressEvent(QKeyEvent* event) {
    // Escape clicks the Cancel button instead of using QDialog's default reject. That way it
    // follows the same path as pressing Cancel.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        mCancelPushButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

HTTPContent ModalSheetRequestRunner::RequestData(const QString& method, const QString& parameters,
                                                 const QString& url, const QString& statusText) {
    // A stack dialog parented to the runner's window, created for this one request and destroyed
    // when it returns.
    ModalURLConnectionWindow sheet(mWindow);
    return sheet.RequestData(method, parameters, url, statusText);
}
