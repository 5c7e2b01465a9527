// The Terms page: the list of the document's terms with their length in weeks, and an editor that writes
// each change of the selected term at once.
#pragma once

#include "core/base/Variant.h"

#include <QDate>
#include <QWidget>
#include <optional>

class CalendarChooserButton;
class EditableListBox;
class ProgramPopupMenu;
class ProgramTextField;
class QLabel;
class QPushButton;

class cc_Terms : public QWidget {
    Q_OBJECT
public:
    explicit cc_Terms(QWidget* parent = nullptr);

    QString PrimaryKeyName() const { return QStringLiteral("Term_ID"); }
    // Term_ID to {"Year", "TermNo", "StartDate", "EndDate"} of each listed term.
    const Dictionary& SourceDict() const { return mSourceDict; }
    QString TableName() const { return QStringLiteral("Terms"); }

    // Refills the list and SourceDict from the table, then selects that row (-1: none).
    void RefreshListbox(qint64 selectRow);
    // Adds a term for the current year and selects it.
    void AddNew();
    // Fills the editor from the selected row, or empties and disables it.
    void RefreshSingleSelection();
    void ToggleControls(bool enable);
    // Writes one column of the selected term; a database error is logged and changes nothing.
    void UpdateRecordInfo(const QString& field, const Variant& value);

    EditableListBox* lb_List() const { return mList; }
    QLabel* lbl_TitleList() const { return mTitleList; }
    QLabel* lbl_TitleSingle() const { return mTitleSingle; }
    ProgramTextField* tf_StartDate() const { return mStartDate; }
    ProgramTextField* tf_EndDate() const { return mEndDate; }
    ProgramPopupMenu* pum_Year() const { return mYear; }
    ProgramPopupMenu* pum_TermNo() const { return mTermNo; }
    CalendarChooserButton* ccb_StartDate() const { return mStartButton; }
    CalendarChooserButton* ccb_EndDate() const { return mEndButton; }
    QPushButton* btn_New() const { return mNew; }

private:
    void CreateControls();
    void Event_Open();
    void lb_List_ChangeTriggered();
    void lb_List_ButtonPressed(const QString& name, int row, int column);
    void pum_Year_Open();
    void pum_TermNo_Open();
    void PopupChanged(ProgramPopupMenu* popup, const QString& field, int column);
    void DateChanged(ProgramTextField* field, const QString& column, int cell);
    void DateReceived(ProgramTextField* field, const QDate& d, int weekday, const QString& advisory);
    void DateCleared(ProgramTextField* field);

    Dictionary mSourceDict;
    // The day just chosen in a picker: the date field stores it as it is, never as re-read from its text.
    std::optional<QDate> mPicked;

    EditableListBox* mList = nullptr;
    QLabel* mTitleList = nullptr;
    QLabel* mTitleSingle = nullptr;
    ProgramTextField* mStartDate = nullptr;
    ProgramTextField* mEndDate = nullptr;
    ProgramPopupMenu* mYear = nullptr;
    ProgramPopupMenu* mTermNo = nullptr;
    CalendarChooserButton* mStartButton = nullptr;
    CalendarChooserButton* mEndButton = nullptr;
    QPushButton* mNew = nullptr;
};
