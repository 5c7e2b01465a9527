/*
 * Carries out the Dialogs requests with QMessageBox and QFileDialog. Each dialog gets the window
 * of the request's parent widget as its parent, or the active window when the parent is not a
 * widget. Each dialog runs through exec, so every call returns only after the user has answered.
 */
#include "ui/app/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A parent that is null or not a widget falls back to whichever window is active, and that may
// itself be null.
QWidget* ParentWidget(QObject* parent) {
    if (auto* widget = qobject_cast<QWidget*>(parent))
        return widget->window();
    return QApplication::activeWindow();
}

QMessageBox::Icon ToIcon(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Stop:
        return QMessageBox::Critical;
    case Dialogs::Icon::Note:
        return QMessageBox::Information;
    case Dialogs::Icon::Caution:
        return QMessageBox::Warning;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Plain:
        return QMessageBox::NoIcon;
    // Default leaves the switch, so it and any value outside the enum get the information icon.
    case Dialogs::Icon::Default:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

int QtDialogs::Alert(const AlertRequest& request) {
    QMessageBox box(ParentWidget(request.parent));
    box.setIcon(ToIcon(request.icon));
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    // With a parent, only that window is blocked; without one, the whole application is.
    box.setWindowModality(request.parent ? Qt::WindowModal : Qt::ApplicationModal);
    QPushButton* action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
    QPushButton* alternate = nullptr;
    QPushButton* cancel = nullptr;
    // The action button is always added, even with an empty caption; the alternate and cancel
    // buttons exist only when their captions are not empty.
    if (!request.alternateCaption.isEmpty())
        alternate = box.addButton(request.alternateCaption, QMessageBox::DestructiveRole);
    if (!request.cancelCaption.isEmpty()) {
        cancel = box.addButton(request.cancelCaption, QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    }
    box.setDefaultButton(action);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == action)
        return Dialogs::Action;
    if (alternate && clicked == alternate)
        return Dialogs::Alternate;
    if (cancel && clicked == cancel)
        return Dialogs::Cancel;
    // A close that clicks none of the listed buttons yields None.
    return Dialogs::None;
}

void QtDialogs::Message(const QString& message, const QString& explanation, QObject* parent) {
    QMessageBox box(ParentWidget(parent));
    box.setIcon(QMessageBox::Information);
    box.setText(message);
    box.setInformativeText(explanation);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

QString QtDialogs::OpenFile(const FileRequest& request) {
    // Filters are joined with the double semicolon that QFileDialog expects between name filters;
    // an empty string comes back when the user cancels.
    return QFileDialog::getOpenFileName(ParentWidget(request.parent), request.prompt, request.initialFolder,
                                        request.filters.join(QStringLiteral(";;")));
}

QString QtDialogs::SaveFile(const FileRequest& request) {
    QFileDialog dialog(ParentWidget(request.parent), request.prompt, request.initialFolder,
                       request.filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The program asks itself before it replaces a file, once it knows the final name.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectFile(request.suggestedName);
    // Cancelling, or accepting with nothing selected, gives an empty string, the same as OpenFile.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
