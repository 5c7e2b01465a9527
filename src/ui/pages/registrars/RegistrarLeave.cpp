// The selected registrar's leave: the list with each leave's length, the new-leave form with its date
// pickers and leave-type box, deletion, and the opening of the leave types window.
#include "ui/pages/registrars/cc_Registrars.h"

#include "core/base/Alerts.h"
#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "core/model/ReferenceData.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/NavButton.h"
#include "ui/controls/ProgramComboBox.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/win_DatePicker.h"
#include "ui/pages/registrars/win_LeaveTypes.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {

// The date as the leave list and the form show it; empty for no date.
QString DateText(const QDate& date) {
    // An invalid date, such as one FromSQLDate could not read, shows as empty.
    return date.isValid() ? Module_Global::MediumDate(date) : QString();
}

} // namespace

void cc_Registrars::RefreshLeaveListbox() {
    // The new-leave form is hidden and emptied on every refresh, including after a save or a
    // deletion.
    ToggleNewLeaveControls(false, true);
    m_lb_Leave->RemoveAllRows();
    // -1 means no registrar is selected, and the list then stays empty.
    if (mSelectedID == -1)
        return;
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT Leave_ID, Type, StartSQLDate, EndSQLDate ") +
            QStringLiteral("FROM Leave WHERE Reg_fID = ? ") + QStringLiteral("ORDER BY StartSQLDate"),
        {Variant(mSelectedID)});
    // Repainting is held off while the rows are added.
    m_lb_Leave->setUpdatesEnabled(false);
    for (const auto& row : rows.rows) {
        // A stored date that is not SQL date text counts as missing rather than stopping the list.
        const QDate start = Module_Global::FromSQLDate(row[2].StringValue());
        const QDate end = Module_Global::FromSQLDate(row[3].StringValue());
        // The length counts both ends: start and end on the same day gives 0 + 1 = 1, and a Monday
        // to the following Friday gives 4 + 1 = 5. With either date missing, the length is 0.
        const qint64 duration = start.isValid() && end.isValid() ? Module_Global::DaysTo(start, end) + 1 : 0;
        const int at = m_lb_Leave->AddRow(
            {DateText(start), DateText(end), QString::number(duration), row[1].StringValue()});
        // This Leave_ID tag is what a Trash press deletes by.
        m_lb_Leave->SetRowTag(at, Variant(row[0].IntegerValue()));
    }
    m_lb_Leave->setUpdatesEnabled(true);
}

void cc_Registrars::ToggleNewLeaveControls(bool visible, bool clear) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_lbl_TitleNewLeave, m_lbl_StartDate, m_lbl_EndDate, m_lbl_Type, m_tf_StartDate, m_tf_EndDate,
             m_ccb_StartDate, m_ccb_EndDate, m_cb_Type, m_btn_SaveLeave, m_btn_LeaveTypes})
        control->setVisible(visible);
    // Clearing resets both shown texts and both picked dates; the leave type box is left as it is.
    if (clear) {
        m_tf_StartDate->SetValueOnly(QString());
        m_tf_EndDate->SetValueOnly(QString());
        mStartDate = QDate();
        mEndDate = QDate();
    }
}

void cc_Registrars::AddNewLeave() {
    ToggleNewLeaveControls(true, false);
}

void cc_Registrars::InsertNewLeave() {
    if (mSelectedID == -1)
        return;
    // Both the text and the picked date are checked, so a field that shows text but has no picked
    // date behind it is refused.
    if (m_tf_StartDate->text().isEmpty() || !mStartDate.isValid() || m_tf_EndDate->text().isEmpty() ||
        !mEndDate.isValid()) {
        MsgBox(QStringLiteral("Please fill in all fields"));
        return;
    }
    // Equal dates pass, as a one-day leave.
    if (mEndDate < mStartDate) {
        MsgBox(QStringLiteral("The end date is before the start date."));
        return;
    }
    try {
        // The dates are the ones picked, never read back from their display text.
        Module_Database::DB().ExecuteSQL(
            QStringLiteral("INSERT INTO Leave (Reg_fID, StartSQLDate, EndSQLDate, Type) VALUES (?, ?, ?, ?)"),
            {Variant(mSelectedID), Variant(Module_Global::SQLDate(mStartDate)),
             Variant(Module_Global::SQLDate(mEndDate)), Variant(m_cb_Type->currentText())});
    } catch (const DatabaseException& error) {
        Module_ErrorHandling::LogReport(error, QString());
        // The form stays filled in, so the user can try again once told.
        MsgBox(QStringLiteral("An error occurred. ") + error.Message());
        return;
    }
    Module_Database::SetChanged(true);
    ToggleNewLeaveControls(false, true);
    RefreshLeaveListbox();
}

void cc_Registrars::lb_Leave_ButtonPressed(const QString& name, int row, int) {
    // Only the button named Trash, matched in any case, deletes, and only on an existing row;
    // other buttons and rows do nothing.
    if (name.compare(QLatin1String("Trash"), Qt::CaseInsensitive) != 0 || row < 0 ||
        row >= m_lb_Leave->RowCount())
        return;
    Module_Database::DB().ExecuteSQL(QStringLiteral("DELETE FROM Leave WHERE Leave_ID = ?"),
                                     {Variant(m_lb_Leave->RowTag(row).IntegerValue())});
    // The list is rebuilt from the database, and then no row is left selected.
    RefreshLeaveListbox();
    m_lb_Leave->SetListIndex(-1);
    Module_Database::SetChanged(true);
}

void cc_Registrars::OpenDatePicker(CalendarChooserButton* button, const QDate& current) {
    // The picker opens on the date already picked for this field, or on today's date when there is
    // none.
    button->SetupDatePicker(current.isValid() ? current : Clock::Today(), true);
}

void cc_Registrars::ccb_StartDate_ReceivedDate(const QDate& date) {
    mStartDate = date;
    m_tf_StartDate->setText(DateText(date));
    // The end date follows the start only while the end field is empty, so one pick sets a one-day
    // leave. A start picked after an existing end is left for InsertNewLeave to refuse.
    if (m_tf_EndDate->text().isEmpty()) {
        mEndDate = date;
        m_tf_EndDate->setText(DateText(date));
    }
}

void cc_Registrars::ccb_EndDate_ReceivedDate(const QDate& date) {
    mEndDate = date;
    m_tf_EndDate->setText(DateText(date));
}

void cc_Registrars::cb_Type_Open() {
    for (const auto& entry : Roster::LeaveTypeDict())
        m_cb_Type->AddRow(entry.first.StringValue());
    // The box is filled from the leave type keys and opens with "Annual Leave" as its text.
    m_cb_Type->setEditText(QStringLiteral("Annual Leave"));
}

void cc_Registrars::RefreshLeaveTypesCombobox() {
    // Emptying an editable box empties its text too; the type being entered must survive.
    const QString typed = m_cb_Type->currentText();
    m_cb_Type->RemoveAllRows();
    for (const auto& entry : Roster::LeaveTypeDict())
        m_cb_Type->AddRow(entry.first.StringValue());
    // The text is put back only when refilling changed it.
    if (m_cb_Type->currentText() != typed)
        m_cb_Type->setEditText(typed);
}

void cc_Registrars::btn_LeaveTypes_PostClick() {
    // Only one leave types window is open at a time: an earlier one is closed and then deleted
    // once control returns to the event loop.
    if (mLeaveTypesWindow) {
        mLeaveTypesWindow->close();
        mLeaveTypesWindow->deleteLater();
        mLeaveTypesWindow = nullptr;
    }
    QWidget* host = window();
    const QRect frame = host->geometry();
    auto* leaveTypes = new win_LeaveTypes(this, host);
    mLeaveTypesWindow = leaveTypes;
    // The window is centred on this widget's top-level window. A frame 1200 px wide at left 100
    // and a window 400 px wide give (1200 - 400) / 2 + 100 = 500 for the left edge; trunc drops
    // any half pixel.
    const int top = static_cast<int>(std::trunc((frame.height() - leaveTypes->height()) / 2.0 + frame.top()));
    const int left = static_cast<int>(std::trunc((frame.width() - leaveTypes->width()) / 2.0 + frame.left()));
    leaveTypes->move(left, top);
    leaveTypes->show();
}
