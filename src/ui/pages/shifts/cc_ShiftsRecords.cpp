// The Shifts page's records: the list and its row cache, the editor fill, new, delete and the one-column
// write behind every editor.
#include "ui/pages/shifts/cc_Shifts.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "core/model/ReferenceData.h"
#include "core/model/ShiftRuleText.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/GlobalWidgets.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"

#include <QLabel>

// Maps the Type popup's tags to short codes for list column 0; for example 510 gives "NS", and any
// other value gives an empty cell.
QString cc_Shifts::ShiftTypeToShortName(qint64 type) {
    switch (type) {
    case 496:
        return QStringLiteral("WD");
    case 12:
        return QStringLiteral("WE");
    case 2:
        return QStringLiteral("PH");
    case 510:
        return QStringLiteral("NS");
    case 497:
        return QStringLiteral("Non-OT");
    default:
        return QString();
    }
}

void cc_Shifts::lb_List_ChangeTriggered() {
    RefreshSingleSelection();
}

void cc_Shifts::btn_New_Action() {
    AddNew();
}

// Reloads every shift in key order and shows one row per shift, tagged with its key. The shown
// columns plus Participants are cached in SourceDict under that key, which SelectedRecord and
// UpdateRecordInfo reach through the row tag.
void cc_Shifts::RefreshListbox() {
    // Emptied before the query, so that a failing query leaves an empty list rather than stale rows.
    lb_List()->RemoveAllRows();
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT ") + PrimaryKeyName() +
        QStringLiteral(", Name, ShortName, Type, ShiftTime, BlockStartDay, Duration, BlockDaysPre, "
                       "BlockDaysPost, Participants FROM ") +
        TableName() + QStringLiteral(" WHERE TRUE ORDER BY ") + PrimaryKeyName());
    // The cache is rebuilt from empty, so a deleted shift leaves no entry behind.
    SourceDict = Dictionary();
    lb_List()->setUpdatesEnabled(false);
    for (const auto& row : rows.rows) {
        const qint64 id = row[0].IntegerValue();
        const QString name = row[1].StringValue();
        const QString shortName = row[2].StringValue();
        const qint64 type = row[3].IntegerValue();
        const QString shiftTime = row[4].StringValue();
        const qint64 startDay = row[5].IntegerValue();
        const qint64 duration = row[6].IntegerValue();
        const qint64 daysPre = row[7].IntegerValue();
        const qint64 daysPost = row[8].IntegerValue();
        const qint64 participants = row[9].IntegerValue();
        // Eight cells for the eight titled columns; Start Day goes through DayFromDayOfWeek, as
        // the Start Day popup's rows do.
        const int added = lb_List()->AddRow({ShiftTypeToShortName(type), name, shortName, shiftTime,
                                             QString::number(daysPre), QString::number(daysPost),
                                             Module_Global::DayFromDayOfWeek(static_cast<int>(startDay)),
                                             QString::number(duration)});
        lb_List()->SetRowTag(added, id);
        Dictionary record;
        record.Set(QStringLiteral("Name"), name);
        record.Set(QStringLiteral("ShortName"), shortName);
        record.Set(QStringLiteral("Type"), type);
        record.Set(QStringLiteral("ShiftTime"), shiftTime);
        record.Set(QStringLiteral("BlockStartDay"), startDay);
        record.Set(QStringLiteral("Duration"), duration);
        record.Set(QStringLiteral("BlockDaysPre"), daysPre);
        record.Set(QStringLiteral("BlockDaysPost"), daysPost);
        record.Set(QStringLiteral("Participants"), participants);
        SourceDict.Set(id, record);
    }
    lb_List()->setUpdatesEnabled(true);
}

// Every caller in these files checks for no selection first; the row's tag is the key into
// SourceDict.
Dictionary cc_Shifts::SelectedRecord() const {
    const int row = lb_List()->ListIndex();
    return SourceDict.Value(lb_List()->RowTag(row)).DictionaryValue();
}

void cc_Shifts::RefreshSingleSelection() {
    // With no selection, every editor is disabled and cleared.
    if (lb_List()->ListIndex() == -1) {
        ToggleControls(false, true);
        lbl_TitleSingle()->setText(QStringLiteral("No Selection"));
        return;
    }
    // The editors are enabled without clearing, since each one is set just below.
    ToggleControls(true, false);
    const Dictionary record = SelectedRecord();
    auto text = [&](const char* key) {
        return record.Lookup(QString::fromLatin1(key), Variant()).StringValue();
    };
    auto number = [&](const char* key) {
        return record.Lookup(QString::fromLatin1(key), Variant()).IntegerValue();
    };
    const QString name = text("Name");
    // The title shows the shift's name.
    lbl_TitleSingle()->setText(name);
    // Assigning the index it already has would raise nothing here, so the silent selection is all it takes.
    pum_Type()->SelectRowTagValue(number("Type"));
    tf_Name()->SetValueOnly(name);
    tf_ShortName()->SetValueOnly(text("ShortName"));
    tf_ShiftTime()->SetValueOnly(text("ShiftTime"));
    pum_BlockDaysPre()->SelectRowTagValue(number("BlockDaysPre"));
    pum_BlockDaysPost()->SelectRowTagValue(number("BlockDaysPost"));
    pum_Duration()->SelectRowTagValue(number("Duration"));
    pum_BlockStartDay()->SelectRowTagValue(number("BlockStartDay"));
    ShowParticipants(number("Participants"));
}

// Box 0 follows the full mask 31; boxes 1 to 5 follow the bits 1, 2, 4, 8 and 16.
void cc_Shifts::ShowParticipants(qint64 mask) {
    chk_Participants(0)->SetValueOnly(Roster::IsParticipant(31, mask));
    for (int n = 1; n <= 5; ++n)
        chk_Participants(n)->SetValueOnly(Roster::IsParticipant(qint64(1) << (n - 1), mask));
}

// Enables or disables every editor except pum_BlockDaysPre and, when clear is set, empties the
// popups, the text fields and the level boxes.
void cc_Shifts::ToggleControls(bool enable, bool clear) {
    // The days blocked before a block are shown but never edited here: the roster does not use them.
    for (QWidget* editor : {static_cast<QWidget*>(pum_BlockDaysPost()),
                            static_cast<QWidget*>(pum_BlockStartDay()), static_cast<QWidget*>(pum_Duration()),
                            static_cast<QWidget*>(pum_Type()), static_cast<QWidget*>(tf_Name()),
                            static_cast<QWidget*>(tf_ShortName()), static_cast<QWidget*>(tf_ShiftTime())})
        editor->setEnabled(enable);
    for (int index = 0; index < 6; ++index)
        chk_Participants(index)->setEnabled(enable);
    if (!clear)
        return;
    for (ProgramPopupMenu* popup :
         {pum_BlockDaysPost(), pum_BlockDaysPre(), pum_BlockStartDay(), pum_Duration(), pum_Type()})
        popup->SetListIndexOnly(-1);
    for (ProgramTextField* field : {tf_Name(), tf_ShortName(), tf_ShiftTime()})
        field->SetValueOnly(QString());
    ToggleParticipantCheckboxes(false);
}

// Sets all six boxes, All included, to one state.
void cc_Shifts::ToggleParticipantCheckboxes(bool ticked) {
    for (int index = 0; index < 6; ++index)
        chk_Participants(index)->SetValueOnly(ticked);
}

// Writes one column of the selected shift, found by its key. The column name is joined into the
// SQL, so callers pass only fixed column names, while the value and key are bound. With no
// selection it returns false.
bool cc_Shifts::UpdateRecordInfo(const QString& field, const Variant& value) {
    const int row = lb_List()->ListIndex();
    if (row == -1)
        return false;
    const Variant id = lb_List()->RowTag(row);
    try {
        Module_Database::DB().ExecuteSQL(QStringLiteral("UPDATE ") + TableName() + QStringLiteral(" SET ") +
                                             field + QStringLiteral(" = ? WHERE ") + PrimaryKeyName() +
                                             QStringLiteral(" = ?"),
                                         {value, id});
    } catch (const DatabaseException& error) {
        // The editor keeps what was entered, but nothing may look stored that is not.
        MsgBox(QStringLiteral("An error occurred. ") + error.Message());
        return false;
    }
    // Only a successful write marks the document changed and reaches SourceDict.
    Module_Database::SetChanged(true);
    SourceDict.Value(id).DictionaryValue().Set(field, value);
    return true;
}

void cc_Shifts::AddNew() {
    // Only Name is given, so every other column takes the table's default.
    Module_Database::DB().ExecuteSQL(QStringLiteral("INSERT INTO ") + TableName() +
                                     QStringLiteral("(Name) VALUES('New Shift')"));
    RefreshListbox();
    // The list runs in key order and a new shift takes the highest key.
    lb_List()->SetListIndex(lb_List()->LastRowIndex());
    // The name field takes the focus so that the new name can be typed at once.
    Module_Global::FocusForTyping(tf_Name());
    Module_Database::SetChanged(true);
}

void cc_Shifts::lb_List_ButtonPressed(const QString& name, int row, int) {
    // Only the trash button on a real row deletes; other buttons and negative rows are ignored.
    if (name.compare(QStringLiteral("trash"), Qt::CaseInsensitive) != 0 || row < 0)
        return;
    // The shift is deleted by its key before the list is rebuilt, and nothing is selected
    // afterwards.
    Roster::DeleteShiftWithRules(lb_List()->RowTag(row).IntegerValue());
    RefreshListbox();
    lb_List()->SetListIndex(-1);
    Module_Database::SetChanged(true);
}
