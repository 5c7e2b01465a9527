// The Shifts page's editors: the popups' rows, the column each editor writes and the list cell it echoes,
// and the level boxes over the Participants mask.
#include "ui/pages/shifts/cc_Shifts.h"

#include "core/base/Global.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"

namespace {

// Mask with all five level bits set: bit 0 for Reg 1 up to bit 4 for Reg 5.
constexpr qint64 AllLevels = 31;

// Adds one row per number from first to last inclusive, each tagged with its own value, so 0 to 6
// gives seven rows.
void AddNumberRows(ProgramPopupMenu* popup, int first, int last) {
    for (int n = first; n <= last; ++n)
        popup->AddRow(QString::number(n), n);
}

} // namespace

void cc_Shifts::TextEditorChanged(ProgramTextField* field, const QString& column, int listColumn) {
    const QString text = field->text();
    // The list cell changes only after the document took the text; on failure the field keeps the
    // new text and the cell keeps the old one.
    if (UpdateRecordInfo(column, text))
        lb_List()->SetCellText(lb_List()->ListIndex(), listColumn, text);
}

void cc_Shifts::pum_Type_Open() {
    // These tags are the values stored in Type and must stay in step with the cases of
    // ShiftTypeToShortName.
    pum_Type()->AddRow(QStringLiteral("Weekday"), 496);
    pum_Type()->AddRow(QStringLiteral("Weekend"), 12);
    pum_Type()->AddRow(QStringLiteral("Public Holiday"), 2);
    pum_Type()->AddRow(QStringLiteral("Night Shift"), 510);
    pum_Type()->AddRow(QStringLiteral("Day Session (non-OT)"), 497);
}

void cc_Shifts::pum_Type_ChangeTriggered() {
    const int index = pum_Type()->SelectedRowIndex();
    if (index == -1)
        return;
    const qint64 type = pum_Type()->RowTag(index).IntegerValue();
    if (UpdateRecordInfo(QStringLiteral("Type"), type))
        lb_List()->SetCellText(lb_List()->ListIndex(), 0, ShiftTypeToShortName(type));
    else
        ShowStoredValue(pum_Type(), QStringLiteral("Type"));
}

void cc_Shifts::pum_BlockStartDay_Open() {
    pum_BlockStartDay()->AddRow(QStringLiteral("N/A"), 0);
    // Monday first and Sunday last, as a working week reads; the tags are the stored day numbers.
    for (int day = 2; day <= 7; ++day)
        pum_BlockStartDay()->AddRow(Module_Global::DayFromDayOfWeek(day), day);
    pum_BlockStartDay()->AddRow(Module_Global::DayFromDayOfWeek(1), 1);
}

void cc_Shifts::pum_BlockStartDay_ChangeTriggered() {
    const int index = pum_BlockStartDay()->SelectedRowIndex();
    if (index == -1) {
        // A cleared popup stores a null Start Day and blanks list column 6, rather than being
        // ignored as it would be in NumberPopupChanged.
        if (UpdateRecordInfo(QStringLiteral("BlockStartDay"), Variant()))
            lb_List()->SetCellText(lb_List()->ListIndex(), 6, QString());
        return;
    }
    NumberPopupChanged(pum_BlockStartDay(), QStringLiteral("BlockStartDay"), 6);
}

void cc_Shifts::pum_Duration_Open() {
    AddNumberRows(pum_Duration(), 1, 7);
}

void cc_Shifts::pum_BlockDaysPre_Open() {
    AddNumberRows(pum_BlockDaysPre(), 0, 6);
}

void cc_Shifts::pum_BlockDaysPost_Open() {
    AddNumberRows(pum_BlockDaysPost(), 0, 6);
}

void cc_Shifts::NumberPopupChanged(ProgramPopupMenu* popup, const QString& column, int listColumn) {
    const int index = popup->SelectedRowIndex();
    // With no popup selection, nothing is written.
    if (index == -1)
        return;
    if (UpdateRecordInfo(column, popup->RowTag(index).IntegerValue()))
        lb_List()->SetCellText(lb_List()->ListIndex(), listColumn, popup->SelectedRowValue());
    else
        ShowStoredValue(popup, column);
}

void cc_Shifts::ShowStoredValue(ProgramPopupMenu* popup, const QString& column) {
    if (lb_List()->ListIndex() == -1)
        return;
    // A column missing from the record reads through an empty Variant.
    popup->SelectRowTagValue(SelectedRecord().Lookup(column, Variant()).IntegerValue());
}

void cc_Shifts::chk_Participants_Action(ParticipantCheckBox* box) {
    if (lb_List()->ListIndex() == -1)
        return;
    const qint64 mask = SelectedRecord().Lookup(QStringLiteral("Participants"), Variant()).IntegerValue();
    const bool ticked = box->isChecked();
    qint64 updated;
    // Ticking All sets all five level bits and keeps any other bits; unticking it stores 0.
    if (box->Index == 0) {
        ToggleParticipantCheckboxes(ticked);
        updated = ticked ? (mask | AllLevels) : 0;
    } else {
        // Reg 3 has Index 3 and bit 4: with mask 11, ticking it stores 15 and leaves All unticked,
        // and ticking Reg 5 as well adds bit 16 for 31, which ticks All.
        const qint64 bit = qint64(1) << (box->Index - 1);
        // An unticked box stands for a cleared bit, whatever the mask held before.
        updated = ticked ? (mask | bit) : (mask & ~bit);
    }
    chk_Participants(0)->SetValueOnly(updated == AllLevels);
    if (!UpdateRecordInfo(QStringLiteral("Participants"), updated))
        ShowParticipants(mask);
}
