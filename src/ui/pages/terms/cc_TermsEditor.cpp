// The Terms page's editor: fills itself from the selected term and writes each change of it at once.
#include "ui/pages/terms/cc_Terms.h"

#include "core/base/Alerts.h"
#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/win_DatePicker.h"
#include "ui/pages/terms/PageWidgets.h"

#include <QLabel>

namespace {

// The popup row of a value; none when the popup has no row for it, so that no other value shows.
qint64 RowOf(const ProgramPopupMenu* popup, qint64 value, qint64 first) {
    // Gives value minus first as the row, or -1 when that row is outside the popup. With first
    // 2020, the year 2023 gives row 3. A term whose year is still 0 gives -20, so it maps to -1.
    const qint64 row = value - first;
    return row >= 0 && row < popup->count() ? row : -1;
}

} // namespace

// Adds one row per year from 2020 through four years after the clock's year; a clock year of 2025
// gives ten rows, 2020 to 2029. Row index therefore equals year minus 2020, which RowOf relies on
// when it maps a stored year back to a row.
void cc_Terms::pum_Year_Open() {
    const int last = Clock::Now().date().year() + 4;
    for (int year = 2020; year <= last; ++year)
        mYear->AddRow(QString::number(year));
}

// Term numbers 1 to 4, so a row index is the term number minus 1, matching the base RowOf is given
// in RefreshSingleSelection.
void cc_Terms::pum_TermNo_Open() {
    for (int termNo = 1; termNo <= 4; ++termNo)
        mTermNo->AddRow(QString::number(termNo));
}

// Only the six editor controls change; the list and the New button keep their own state.
void cc_Terms::ToggleControls(bool enable) {
    mYear->setEnabled(enable);
    mTermNo->setEnabled(enable);
    mStartDate->setEnabled(enable);
    mEndDate->setEnabled(enable);
    mStartButton->setEnabled(enable);
    mEndButton->setEnabled(enable);
}

// With no list selection the editor is blanked and disabled; otherwise the record comes from the
// SourceDict cache, not from the table.
void cc_Terms::RefreshSingleSelection() {
    const int row = mList->ListIndex();
    if (row == -1) {
        ToggleControls(false);
        mTitleSingle->setText(QStringLiteral("No Selection"));
        mYear->SetListIndexOnly(-1);
        mTermNo->SetListIndexOnly(-1);
        mStartDate->SetValueOnly(QString());
        mEndDate->SetValueOnly(QString());
        return;
    }
    ToggleControls(true);
    // The row's tag holds the term's Term_ID, which is the key of mSourceDict.
    const Dictionary record = mSourceDict.Value(mList->RowTag(row).IntegerValue()).DictionaryValue();
    const qint64 year = record.Value("Year").IntegerValue();
    const qint64 termNo = record.Value("TermNo").IntegerValue();
    const QString start = PageWidgets::DateCellText(record.Value("StartDate").StringValue());
    const QString end = PageWidgets::DateCellText(record.Value("EndDate").StringValue());
    // A year or term number of 0 is titled "New Term" rather than built as "0 Term 0".
    if (year == 0 || termNo == 0)
        mTitleSingle->setText(QStringLiteral("New Term"));
    else
        mTitleSingle->setText(QString::number(year) + QStringLiteral(" Term ") + QString::number(termNo));
    // A value with no popup row leaves the popup without a selection instead of showing a
    // neighbouring value.
    mYear->SetListIndexOnly(RowOf(mYear, year, 2020));
    mTermNo->SetListIndexOnly(RowOf(mTermNo, termNo, 1));
    mStartDate->SetValueOnly(start);
    mEndDate->SetValueOnly(end);
}

// Without a selection there is no record to write. The cached record takes the value only after
// the database write reports success.
void cc_Terms::UpdateRecordInfo(const QString& field, const Variant& value) {
    const int row = mList->ListIndex();
    if (row == -1)
        return;
    const qint64 id = mList->RowTag(row).IntegerValue();
    if (PageWidgets::WriteRecordField(TableName(), PrimaryKeyName(), id, field, value))
        mSourceDict.Value(id).DictionaryValue().Set(field, value);
}

// The chosen row's text is read as a number and cut to an integer. That same integer is written to
// the record and shown in the list column.
void cc_Terms::PopupChanged(ProgramPopupMenu* popup, const QString& field, int column) {
    const qint64 value = static_cast<qint64>(popup->SelectedRowValue().toDouble());
    UpdateRecordInfo(field, value);
    const int row = mList->ListIndex();
    if (row != -1)
        mList->SetCellText(row, column, QString::number(value));
}

// Empty text writes an empty value, clearing the column. Otherwise the date becomes the SQL date
// form, or nothing is written if it is not valid.
void cc_Terms::DateChanged(ProgramTextField* field, const QString& column, int cell) {
    QString value;
    if (!field->text().isEmpty()) {
        // A day just set by the picker wins over parsing the field's text. mPicked is reset before
        // the validity check, so it serves one change only.
        const QDate date = mPicked ? *mPicked : PageWidgets::ReadFieldDate(field->text());
        mPicked.reset();
        if (!date.isValid())
            return;
        value = Module_Global::SQLDate(date);
    }
    UpdateRecordInfo(column, value);
    const int row = mList->ListIndex();
    if (row != -1)
        mList->SetCellText(row, cell, field->text());
}

// mPicked is held only while the text is set, so a DateChanged run by that text takes the exact
// day. A weekday other than the expected one only shows the advisory; the date stays. The list is
// then reloaded with the same row selected.
void cc_Terms::DateReceived(ProgramTextField* field, const QDate& d, int weekday, const QString& advisory) {
    mPicked = d;
    field->setText(Module_Global::MediumDate(d));
    mPicked.reset();
    if (Module_Global::DayOfWeek(d) != weekday)
        MsgBox(advisory);
    RefreshListbox(mList->ListIndex());
}

// Clearing the text goes through the same path as typing, then the list is reloaded with its
// selection kept.
void cc_Terms::DateCleared(ProgramTextField* field) {
    field->setText(QString());
    RefreshListbox(mList->ListIndex());
}
