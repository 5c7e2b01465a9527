// The Registrars page: the registrar list and its editor, the year advance, and the selected registrar's
// leave with the new-leave form.
#pragma once

#include "core/base/Variant.h"
#include "ui/pages/registrars/win_LeaveTypes.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>

class CalendarChooserButton;
class EditableListBox;
class IconNavButton;
class ProgramComboBox;
class ProgramPopupMenu;
class ProgramTextField;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class cc_Registrars : public QWidget {
    Q_OBJECT
public:
    // One registrar's row as the list shows it and the editor is filled from.
    struct RegistrarRecord {
        QString LastName;
        QString FirstName;
        QString ShortName;
        qint64 Level = 0;
        QString Transition;
        QString Notes;
    };

    explicit cc_Registrars(QWidget* parent = nullptr);
    ~cc_Registrars() override;

    // Refills the leave-type box from the leave types; the box keeps the text it shows.
    void RefreshLeaveTypesCombobox();

    qint64 SelectedID() const { return mSelectedID; }
    const QHash<qint64, RegistrarRecord>& RegDict() const { return mRegDict; }
    // The leave types window this page opened last, while it exists.
    win_LeaveTypes* LeaveTypesWindow() const { return mLeaveTypesWindow; }

    EditableListBox* lb_Registrars() const { return m_lb_Registrars; }
    QLabel* lbl_TitleRegistrar() const { return m_lbl_TitleRegistrar; }
    QLabel* lbl_LastName() const { return m_lbl_LastName; }
    QLineEdit* tf_LastName() const { return m_tf_LastName; }
    QLabel* lbl_Transition() const { return m_lbl_Transition; }
    QLabel* lbl_Notes() const { return m_lbl_Notes; }
    QLineEdit* tf_FirstName() const { return m_tf_FirstName; }
    ProgramPopupMenu* pum_level() const { return m_pum_level; }
    ProgramPopupMenu* pum_Transition() const { return m_pum_Transition; }
    QTextEdit* ta_Notes() const { return m_ta_Notes; }
    QPushButton* btn_NewRegistrar() const { return m_btn_NewRegistrar; }
    QLabel* lbl_TitleRegistrarList() const { return m_lbl_TitleRegistrarList; }
    QLabel* lbl_Level() const { return m_lbl_Level; }
    QLabel* lbl_FirstName() const { return m_lbl_FirstName; }
    QLabel* lbl_TitleLeave() const { return m_lbl_TitleLeave; }
    EditableListBox* lb_Leave() const { return m_lb_Leave; }
    QLabel* lbl_StartDate() const { return m_lbl_StartDate; }
    QLabel* lbl_EndDate() const { return m_lbl_EndDate; }
    ProgramTextField* tf_StartDate() const { return m_tf_StartDate; }
    CalendarChooserButton* ccb_StartDate() const { return m_ccb_StartDate; }
    CalendarChooserButton* ccb_EndDate() const { return m_ccb_EndDate; }
    ProgramTextField* tf_EndDate() const { return m_tf_EndDate; }
    ProgramComboBox* cb_Type() const { return m_cb_Type; }
    QLabel* lbl_Type() const { return m_lbl_Type; }
    QPushButton* btn_SaveLeave() const { return m_btn_SaveLeave; }
    QPushButton* btn_NewLeave() const { return m_btn_NewLeave; }
    QLabel* lbl_TitleNewLeave() const { return m_lbl_TitleNewLeave; }
    QLabel* lbl_ShortName() const { return m_lbl_ShortName; }
    QLineEdit* tf_ShortName() const { return m_tf_ShortName; }
    IconNavButton* btn_LeaveTypes() const { return m_btn_LeaveTypes; }

private:
    void CreateControls();
    void AttachHandlers();
    void Open();

    QPushButton* btn_LevelUp() const { return m_btn_LevelUp; }
    QLabel* lbl_RegCount() const { return m_lbl_RegCount; }

    // Registrar list and editor.
    void AddNewRegistrar();
    void RefreshRegistrarListbox();
    void RefreshRegistrarSelection();
    void ToggleRegistrarControls(bool enabled);
    void UpdateRegistrarInfo(const QString& field, const Variant& value);
    // Puts the record into the editor without writing anything back.
    void FillEditor(const RegistrarRecord& record);
    void ClearEditor();
    // After a failed write: the registrar's row as the document holds it, into the cache and the editor.
    void ReloadRegistrarFromDocument(qint64 regID, int row);
    void lb_Registrars_ChangeTriggered();
    void lb_Registrars_ButtonPressed(const QString& name, int row, int column);
    void pum_level_Open();
    void pum_Transition_Open();
    void btn_NewRegistrar_Action();

    // Year advance.
    void btn_LevelUp_Action();
    void LevelUp();

    // Leave list and new-leave form.
    void AddNewLeave();
    void InsertNewLeave();
    void RefreshLeaveListbox();
    void ToggleNewLeaveControls(bool visible, bool clear);
    void lb_Leave_ButtonPressed(const QString& name, int row, int column);
    void OpenDatePicker(CalendarChooserButton* button, const QDate& current);
    void ccb_StartDate_ReceivedDate(const QDate& date);
    void ccb_EndDate_ReceivedDate(const QDate& date);
    void cb_Type_Open();
    void btn_LeaveTypes_PostClick();

    qint64 mSelectedID = -1;
    QHash<qint64, RegistrarRecord> mRegDict;
    QPointer<win_LeaveTypes> mLeaveTypesWindow;
    // The dates picked into the form; the fields only show them.
    QDate mStartDate;
    QDate mEndDate;
    // True while code fills the editor: the text controls' change signals then write nothing.
    bool mFillingEditor = false;

    EditableListBox* m_lb_Registrars = nullptr;
    QLabel* m_lbl_TitleRegistrar = nullptr;
    QLabel* m_lbl_LastName = nullptr;
    QLineEdit* m_tf_LastName = nullptr;
    QLabel* m_lbl_Transition = nullptr;
    QLabel* m_lbl_Notes = nullptr;
    QLineEdit* m_tf_FirstName = nullptr;
    ProgramPopupMenu* m_pum_level = nullptr;
    ProgramPopupMenu* m_pum_Transition = nullptr;
    QTextEdit* m_ta_Notes = nullptr;
    QPushButton* m_btn_NewRegistrar = nullptr;
    QLabel* m_lbl_TitleRegistrarList = nullptr;
    QLabel* m_lbl_Level = nullptr;
    QLabel* m_lbl_FirstName = nullptr;
    QPushButton* m_btn_LevelUp = nullptr;
    QLabel* m_lbl_TitleLeave = nullptr;
    EditableListBox* m_lb_Leave = nullptr;
    QLabel* m_lbl_StartDate = nullptr;
    QLabel* m_lbl_EndDate = nullptr;
    ProgramTextField* m_tf_StartDate = nullptr;
    CalendarChooserButton* m_ccb_StartDate = nullptr;
    CalendarChooserButton* m_ccb_EndDate = nullptr;
    ProgramTextField* m_tf_EndDate = nullptr;
    ProgramComboBox* m_cb_Type = nullptr;
    QLabel* m_lbl_Type = nullptr;
    QPushButton* m_btn_SaveLeave = nullptr;
    QPushButton* m_btn_NewLeave = nullptr;
    QLabel* m_lbl_TitleNewLeave = nullptr;
    QLabel* m_lbl_RegCount = nullptr;
    QLabel* m_lbl_ShortName = nullptr;
    QLineEdit* m_tf_ShortName = nullptr;
    IconNavButton* m_btn_LeaveTypes = nullptr;
};
