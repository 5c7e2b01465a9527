// The Shifts page: the document's shift types in a list on the left, the selected one's editors on the
// right; every editor change is written to the document at once.
#pragma once

#include "core/base/Variant.h"
#include "ui/controls/ProgramCheckBox.h"

#include <QWidget>
#include <array>

class EditableListBox;
class ProgramPopupMenu;
class ProgramTextField;
class QLabel;
class QPushButton;

class cc_Shifts : public QWidget {
    Q_OBJECT
public:
    // One of the six level boxes; all share one handler and are told apart by their index.
    class ParticipantCheckBox : public ProgramCheckBox {
    public:
        ParticipantCheckBox(int index, const QString& caption, QWidget* parent);
        const int Index;
    };

    explicit cc_Shifts(QWidget* parent = nullptr);

    QString TableName() const { return QStringLiteral("Shifts"); }
    QString PrimaryKeyName() const { return QStringLiteral("Shift_ID"); }

    // The list code of a day mask: "WD", "WE", "PH", "NS", "Non-OT", or "" for any other value.
    static QString ShiftTypeToShortName(qint64 type);

    QLabel* lbl_TitleList() const { return mTitleList; }
    QLabel* lbl_TitleSingle() const { return mTitleSingle; }
    ProgramTextField* tf_Name() const { return mName; }
    ProgramTextField* tf_ShortName() const { return mShortName; }
    QPushButton* btn_New() const { return mNew; }
    ProgramTextField* tf_ShiftTime() const { return mShiftTime; }
    ProgramPopupMenu* pum_Type() const { return mType; }
    ProgramPopupMenu* pum_BlockStartDay() const { return mBlockStartDay; }
    ProgramPopupMenu* pum_Duration() const { return mDuration; }
    ProgramPopupMenu* pum_BlockDaysPre() const { return mBlockDaysPre; }
    ProgramPopupMenu* pum_BlockDaysPost() const { return mBlockDaysPost; }
    // index 0 is "All", 1 to 5 are "Reg 1" to "Reg 5".
    ParticipantCheckBox* chk_Participants(int index) const { return mParticipants.at(index); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    EditableListBox* lb_List() const { return mList; }

    void CreateControls();
    void Event_Open();
    void Event_Close();

    // List and record logic.
    void lb_List_ChangeTriggered();
    void lb_List_ButtonPressed(const QString& name, int row, int column);
    void btn_New_Action();
    void AddNew();
    void RefreshListbox();
    void RefreshSingleSelection();
    void ToggleControls(bool enable, bool clear);
    void ToggleParticipantCheckboxes(bool ticked);
    // Writes one column of the selected shift; true when the document took the value.
    bool UpdateRecordInfo(const QString& field, const Variant& value);
    Dictionary SelectedRecord() const;

    // Editors.
    void TextEditorChanged(ProgramTextField* field, const QString& column, int listColumn);
    void pum_Type_Open();
    void pum_Type_ChangeTriggered();
    void pum_BlockStartDay_Open();
    void pum_BlockStartDay_ChangeTriggered();
    void pum_Duration_Open();
    void pum_BlockDaysPre_Open();
    void pum_BlockDaysPost_Open();
    void NumberPopupChanged(ProgramPopupMenu* popup, const QString& column, int listColumn);
    void chk_Participants_Action(ParticipantCheckBox* box);
    // Puts a popup or the level boxes back on the stored value after the document refused a new one.
    void ShowStoredValue(ProgramPopupMenu* popup, const QString& column);
    void ShowParticipants(qint64 mask);

    Dictionary SourceDict;

    EditableListBox* mList = nullptr;
    QLabel* mTitleList = nullptr;
    QLabel* mTitleSingle = nullptr;
    ProgramTextField* mName = nullptr;
    ProgramTextField* mShortName = nullptr;
    QPushButton* mNew = nullptr;
    ProgramTextField* mShiftTime = nullptr;
    ProgramPopupMenu* mType = nullptr;
    ProgramPopupMenu* mBlockStartDay = nullptr;
    ProgramPopupMenu* mDuration = nullptr;
    ProgramPopupMenu* mBlockDaysPre = nullptr;
    ProgramPopupMenu* mBlockDaysPost = nullptr;
    std::array<ParticipantCheckBox*, 6> mParticipants{};
};
