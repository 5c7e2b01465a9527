// The window in which the user renames, adds and deletes leave types; each change is written at once.
#pragma once

#include <QDialog>
#include <QPointer>

class EditableListBox;
class QPushButton;
class cc_Registrars;

class win_LeaveTypes : public QDialog {
    Q_OBJECT
public:
    // The opener's leave-type box is refilled on Done while the opener is the page shown.
    win_LeaveTypes(cc_Registrars* opener, QWidget* parent);

    // Reloads the list from the document in Type_ID order; selects nothing.
    void RefreshListbox();

    EditableListBox* LeaveTypesListbox() const { return mLeaveTypesListbox; }
    QPushButton* NewTutorRecordTypePushButton() const { return mNewTutorRecordTypePushButton; }
    QPushButton* ClosePushButton() const { return mClosePushButton; }

public slots:
    // Escape counts as Done.
    void reject() override;

private:
    void CreateControls();
    void LeaveTypesListbox_CellAction(int row, int column);
    bool LeaveTypesListbox_PostCellBackgroundPaint(QPainter& g, const QSize& cell, int row, int column);
    void LeaveTypesListbox_ButtonPressed(const QString& name, int row, int column);
    void NewTutorRecordTypePushButton_Pressed();
    void ClosePushButton_Pressed();
    // The first row is the one leave type that can never be deleted.
    bool IsDeletableRow(int row) const;

    QPointer<cc_Registrars> mOpener;
    EditableListBox* mLeaveTypesListbox = nullptr;
    QPushButton* mNewTutorRecordTypePushButton = nullptr;
    QPushButton* mClosePushButton = nullptr;
};
