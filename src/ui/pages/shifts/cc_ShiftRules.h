// The Shift Rules page: the rules of one rule type in a list, the selected rule in popups that are written
// only by Save.
#pragma once

#include "core/base/Variant.h"

#include <QWidget>
#include <optional>

class EditableListBox;
class ProgramPopupMenu;
class QLabel;
class QPushButton;

class cc_ShiftRules : public QWidget {
    Q_OBJECT
public:
    explicit cc_ShiftRules(QWidget* parent = nullptr);

    QString TableName() const { return QStringLiteral("ShiftRules"); }
    QString PrimaryKeyName() const { return QStringLiteral("Rule_ID"); }

    // The Rule_ID shown in the editor; -1 while none is selected.
    qint64 SelectedID() const { return mSelectedID; }
    // The listed rules by Rule_ID; none before the first list refresh that read the table.
    const std::optional<Dictionary>& SourceDict() const { return mSourceDict; }

    QLabel* lbl_TitleList() const { return mTitleList; }
    QLabel* lbl_TitleSingle() const { return mTitleSingle; }
    QLabel* lbl_Shift1() const { return mShift1Label; }
    QLabel* lbl_MinSumLevel() const { return mMinSumLevelLabel; }
    QPushButton* btn_New() const { return mNew; }
    ProgramPopupMenu* pum_Type() const { return mType; }
    QLabel* lbl_Shift2() const { return mShift2Label; }
    ProgramPopupMenu* pum_Shift1() const { return mShift1; }
    ProgramPopupMenu* pum_Shift2() const { return mShift2; }
    ProgramPopupMenu* pum_MinSumLevel() const { return mMinSumLevel; }
    QPushButton* btn_Save() const { return mSave; }
    QLabel* lbl_Shift3() const { return mShift3Label; }
    ProgramPopupMenu* pum_Shift3() const { return mShift3; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    EditableListBox* lb_List() const { return mList; }
    QLabel* lbl_RuleExplanation() const { return mRuleExplanation; }

    void CreateControls();
    void Event_Open();
    void Event_Close();

    // Rule types, shift choices, new and delete.
    void pum_Type_Open();
    void pum_Type_ChangeTriggered();
    void pum_MinSumLevel_Open();
    void btn_New_Action();
    void btn_Save_Action();
    void lb_List_ChangeTriggered();
    void lb_List_ButtonPressed(const QString& name, int row, int column);
    void AddNew();
    void PopulateShiftPUM(int popup, qint64 type);
    QString SelectedTypeTag() const;

    // The list.
    void RefreshListbox();

    // The editor.
    void RefreshSingleSelection();
    void ToggleControls(bool enable, bool clear);
    void SaveRecord();

    qint64 mSelectedID = -1;
    std::optional<Dictionary> mSourceDict;

    EditableListBox* mList = nullptr;
    QLabel* mTitleList = nullptr;
    QLabel* mTitleSingle = nullptr;
    QLabel* mShift1Label = nullptr;
    QLabel* mMinSumLevelLabel = nullptr;
    QPushButton* mNew = nullptr;
    ProgramPopupMenu* mType = nullptr;
    QLabel* mShift2Label = nullptr;
    ProgramPopupMenu* mShift1 = nullptr;
    ProgramPopupMenu* mShift2 = nullptr;
    ProgramPopupMenu* mMinSumLevel = nullptr;
    QPushButton* mSave = nullptr;
    QLabel* mRuleExplanation = nullptr;
    QLabel* mShift3Label = nullptr;
    ProgramPopupMenu* mShift3 = nullptr;
};
