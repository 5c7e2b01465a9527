// The Public Holidays page's editor: fills itself from the selected holiday and writes each change at once.
#include "ui/pages/terms/cc_PublicHolidays.h"

#include "core/base/Alerts.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/win_DatePicker.h"
#include "ui/pages/terms/PageWidgets.h"

#include <QLabel>

// Enables or disables the date field, the name field and the calendar button together. When asked
// to clear, it empties both fields through SetValueOnly, the same call RefreshSingleSelection uses
// to fill them.
void cc_PublicHolidays::ToggleControls(bool enable, bool clear) {
    mDate->setEnabled(enable);
    mName->setEnabled(enable);
    mDateButton->setEnabled(enable);
    if (clear) {
        mDate->SetValueOnly(QString());
        mName->SetValueOnly(QString());
    }
}

void cc_PublicHolidays::RefreshSingleSelection() {
    const int row = mList->ListIndex();
    // -1 means no row is selected: the editors are disabled and emptied, and the title says so.
    if (row == -1) {
        ToggleControls(false, true);
        mTitleSingle->setText(QStringLiteral("No Selection"));
        return;
    }
    ToggleControls(true, false);
    // The row's tag gives the key into mSourceDict, whose record holds the stored date text. The
    // field shows that text's display form.
    const Dictionary record = mSourceDict.Value(mList->RowTag(row).IntegerValue()).DictionaryValue();
    const QString date = PageWidgets::DateCellText(record.Value("SQLDate").StringValue());
    const QString name = record.Value("Name").StringValue();
    mTitleSingle->setText(name);
    mDate->SetValueOnly(date);
    mName->SetValueOnly(name);
}

void cc_PublicHolidays::UpdateRecordInfo(const QString& field, const Variant& value) {
    const int row = mList->ListIndex();
    if (row == -1)
        return;
    const qint64 id = mList->RowTag(row).IntegerValue();
    // The cached record changes only when the write succeeded, so mSourceDict keeps matching the
    // database.
    if (PageWidgets::WriteRecordField(TableName(), PrimaryKeyName(), id, field, value))
        mSourceDict.Value(id).DictionaryValue().Set(field, value);
}

void cc_PublicHolidays::tf_Name_TextChange() {
    UpdateRecordInfo(QStringLiteral("Name"), mName->text());
    const int row = mList->ListIndex();
    if (row != -1)
        mList->SetCellText(row, 1, mName->text());
}

void cc_PublicHolidays::tf_SQLDate_TextChange() {
    QString value;
    if (!mDate->text().isEmpty()) {
        // A date just picked is used as it is. Otherwise the field's text is parsed. mPicked is
        // reset before the validity check, so a stale pick never reaches a later edit.
        const QDate date = mPicked ? *mPicked : PageWidgets::ReadFieldDate(mDate->text());
        mPicked.reset();
        if (!date.isValid())
            return;
        value = Module_Global::SQLDate(date);
    }
    // An empty field writes an empty SQLDate. The holiday then counts as undated and is listed
    // under every year.
    UpdateRecordInfo(QStringLiteral("SQLDate"), value);
    const int row = mList->ListIndex();
    if (row != -1)
        mList->SetCellText(row, 0, mDate->text());
}

void cc_PublicHolidays::ccb_PubHolDate_ReceivedDate(const QDate& d) {
    // mPicked is set only around setText, so a TextChange handled during that call stores d
    // exactly. It is reset afterwards in case no change was handled.
    mPicked = d;
    mDate->setText(Module_Global::MediumDate(d));
    mPicked.reset();
}

void cc_PublicHolidays::ccb_PubHolDate_ReceivedClear() {
    // Emptying the field goes through tf_SQLDate_TextChange's empty-text path, which clears the
    // stored date.
    mDate->setText(QString());
}
