// The Terms page's layout, its list, New and delete.
#include "ui/pages/terms/cc_Terms.h"

#include "core/base/Clock.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "ui/controls/Anchors.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/win_DatePicker.h"
#include "ui/pages/terms/ListColumns.h"
#include "ui/pages/terms/PageWidgets.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The date fields, popups and calendar buttons all start disabled.
ProgramTextField* DateField(QWidget* page, const QString& name) {
    auto* field = new ProgramTextField(page);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setEnabled(false);
    return field;
}

ProgramPopupMenu* Popup(QWidget* page, const QString& name) {
    auto* popup = new ProgramPopupMenu(page);
    popup->setObjectName(name);
    popup->setEnabled(false);
    return popup;
}

CalendarChooserButton* CalendarButton(QWidget* page, const QString& name) {
    auto* button = new CalendarChooserButton(page);
    button->setObjectName(name);
    button->setEnabled(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// Both popups are filled before the first refresh.
cc_Terms::cc_Terms(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cc_Terms"));
    resize(1100, 550);
    CreateControls();
    pum_Year_Open();
    pum_TermNo_Open();
    Event_Open();
}

void cc_Terms::CreateControls() {
    Anchors* anchors = new Anchors(this, QSize(1100, 550));
    using A = Anchors;
    const int topRight = A::T | A::R;

    mList = new EditableListBox(this);
    mList->setObjectName(QStringLiteral("lb_List"));
    ListColumns::Setup(mList, {"Year", "Term", "Start", "End", "Weeks", " "},
                       QStringLiteral("60,50,*,*,50,20"));
    // Only the sixth column has a button, the trash.
    mList->BuiltInButtonColumns = QStringLiteral(",,,,,trash");
    mList->ConfirmTrash = true;
    mList->Open();
    anchors->Place(mList, 20, 74, 400, 424, A::L | A::T | A::R | A::B);

    mTitleList = PageWidgets::Label(this, QStringLiteral("lbl_TitleList"), QStringLiteral("Term List"), true);
    anchors->Place(mTitleList, 20, 20, 288, 20, A::L | A::T);
    mTitleSingle = PageWidgets::Label(this, QStringLiteral("lbl_TitleSingle"), QStringLiteral("Term"), true);
    anchors->Place(mTitleSingle, 440, 20, 288, 20, topRight);
    anchors->Place(PageWidgets::Label(this, QStringLiteral("lbl_Field1"), QStringLiteral("Start Date")), 440,
                   123, 82, 20, topRight);
    mStartDate = DateField(this, QStringLiteral("tf_StartDate"));
    anchors->Place(mStartDate, 440, 145, 200, 22, topRight);
    anchors->Place(PageWidgets::Label(this, QStringLiteral("lbl_Field2"), QStringLiteral("End Date")), 440,
                   201, 71, 20, topRight);
    mEndDate = DateField(this, QStringLiteral("tf_EndDate"));
    anchors->Place(mEndDate, 440, 223, 200, 22, topRight);
    anchors->Place(PageWidgets::Label(this, QStringLiteral("lbl_pum1"), QStringLiteral("Year")), 440, 52, 54,
                   20, topRight);
    mYear = Popup(this, QStringLiteral("pum_Year"));
    anchors->Place(mYear, 440, 74, 88, 20, topRight);
    anchors->Place(PageWidgets::Label(this, QStringLiteral("lbl_pum2"), QStringLiteral("Term No")), 541, 52,
                   61, 20, topRight);
    mTermNo = Popup(this, QStringLiteral("pum_TermNo"));
    anchors->Place(mTermNo, 541, 74, 88, 20, topRight);
    mStartButton = CalendarButton(this, QStringLiteral("ccb_StartDate"));
    anchors->Place(mStartButton, 640, 145, 25, 22, topRight);
    mEndButton = CalendarButton(this, QStringLiteral("ccb_EndDate"));
    anchors->Place(mEndButton, 640, 223, 25, 22, topRight);
    mNew = new QPushButton(QStringLiteral("New"), this);
    mNew->setObjectName(QStringLiteral("btn_New"));
    mNew->setAutoDefault(false);
    anchors->Place(mNew, 340, 510, 80, 20, A::R | A::B);

    connect(mList, &EditableListBox::ChangeTriggered, this, &cc_Terms::lb_List_ChangeTriggered);
    connect(mList, &EditableListBox::ButtonPressed, this, &cc_Terms::lb_List_ButtonPressed);
    connect(mStartDate, &ProgramTextField::TextChange, this,
            [this] { DateChanged(mStartDate, QStringLiteral("StartDate"), 2); });
    connect(mEndDate, &ProgramTextField::TextChange, this,
            [this] { DateChanged(mEndDate, QStringLiteral("EndDate"), 3); });
    connect(mYear, &ProgramPopupMenu::ChangeTriggered, this,
            [this] { PopupChanged(mYear, QStringLiteral("Year"), 0); });
    connect(mTermNo, &ProgramPopupMenu::ChangeTriggered, this,
            [this] { PopupChanged(mTermNo, QStringLiteral("TermNo"), 1); });
    connect(mStartButton, &CalendarChooserButton::PostClick, this,
            [this] { mStartButton->SetupDatePicker(Clock::Today(), false); });
    connect(mStartButton, &CalendarChooserButton::ReceivedDate, this, [this](const QDate& d) {
        // The start and end pickers share DateReceived. Each passes its own field, number and
        // advisory text.
        DateReceived(mStartDate, d, 2, QStringLiteral("Advisory: Selected start date is not a Monday"));
    });
    // Clearing either picker goes through DateCleared with that picker's own field.
    connect(mStartButton, &CalendarChooserButton::ReceivedClear, this, [this] { DateCleared(mStartDate); });
    connect(mEndButton, &CalendarChooserButton::ReceivedClear, this, [this] { DateCleared(mEndDate); });
    connect(mEndButton, &CalendarChooserButton::ReceivedDate, this, [this](const QDate& d) {
        DateReceived(mEndDate, d, 1, QStringLiteral("Advisory: Selected end date is not a Sunday"));
    });
    connect(mEndButton, &CalendarChooserButton::PostClick, this,
            [this] { mEndButton->SetupDatePicker(Clock::Today(), false); });
    connect(mNew, &QPushButton::clicked, this, &cc_Terms::AddNew);
}

void cc_Terms::Event_Open() {
    // -1 leaves no row selected when the page opens.
    RefreshListbox(-1);
}

void cc_Terms::RefreshListbox(qint64 selectRow) {
    mList->RemoveAllRows();
    // WHERE TRUE takes every term, whatever year is chosen. Ordering by key puts the newest key
    // last, which is what AddNew falls back on.
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT ") + PrimaryKeyName() + QStringLiteral(", ") +
        QStringLiteral("Year, TermNo, StartDate, EndDate ") + QStringLiteral("FROM ") + TableName() +
        QStringLiteral(" ") + QStringLiteral("WHERE TRUE ") + QStringLiteral("ORDER BY ") + PrimaryKeyName());
    mSourceDict = Dictionary();
    for (qsizetype i = 0; i < rows.RowCount(); ++i) {
        const qint64 id = rows.Value(i, PrimaryKeyName()).IntegerValue();
        const qint64 year = rows.Value(i, QStringLiteral("Year")).IntegerValue();
        const qint64 termNo = rows.Value(i, QStringLiteral("TermNo")).IntegerValue();
        const QString start = rows.Value(i, QStringLiteral("StartDate")).StringValue();
        const QString end = rows.Value(i, QStringLiteral("EndDate")).StringValue();
        // Weeks are counted only when both dates read as valid. A Monday start and the Sunday 13
        // days later give 13 / 7 = 1, since the division truncates.
        const QDate startDate = Module_Global::FromSQLDate(start);
        const QDate endDate = Module_Global::FromSQLDate(end);

        // Year and term fill the first two cells. The date cells are set separately in their
        // display form.
        const int row = mList->AddRow({QString::number(year), QString::number(termNo)});
        mList->SetCellText(row, 2, PageWidgets::DateCellText(start));
        mList->SetCellText(row, 3, PageWidgets::DateCellText(end));
        mList->SetRowTag(row, id);
        // Whole weeks of calendar days: a change of clock time between the dates does not count.
        if (startDate.isValid() && endDate.isValid())
            mList->SetCellText(row, 4, QString::number(Module_Global::DaysTo(startDate, endDate) / 7));

        // The record keeps the numeric year and term and the stored date text, not the list's
        // display text.
        Dictionary record;
        record.Set("Year", year);
        record.Set("TermNo", termNo);
        record.Set("StartDate", start);
        record.Set("EndDate", end);
        mSourceDict.Set(id, record);
    }
    // Any value other than -1 is used as a list row index after the refill.
    if (selectRow != -1)
        mList->SetListIndex(static_cast<int>(selectRow));
}

void cc_Terms::AddNew() {
    SQLiteDatabase& db = Module_Database::DB();
    // A new term gets this year, term 1 and no dates.
    db.ExecuteSQL(QStringLiteral("INSERT INTO ") + TableName() + QStringLiteral("(Year, TermNo) ") +
                  QStringLiteral("VALUES(") + QString::number(Clock::Now().date().year()) +
                  QStringLiteral(", 1)"));
    const qint64 id = db.LastRowID();
    Module_Database::SetChanged(true);
    RefreshListbox(-1);
    // The new term is the last row by its key; found by the key all the same.
    int row = mList->LastRowIndex();
    for (int i = 0; i < mList->RowCount(); ++i) {
        if (mList->RowTag(i).IntegerValue() == id)
            row = i;
    }
    mList->SetListIndex(row);
    // Focus goes to the year popup, the first editor in the form.
    mYear->setFocus();
}

void cc_Terms::lb_List_ChangeTriggered() {
    RefreshSingleSelection();
}

void cc_Terms::lb_List_ButtonPressed(const QString& name, int row, int) {
    // Any button other than the trash is ignored, and the column argument is not used.
    if (name.compare(QStringLiteral("trash"), Qt::CaseInsensitive) != 0)
        return;
    const qint64 id = mList->RowTag(row).IntegerValue();
    PageWidgets::DeleteRecord(TableName(), PrimaryKeyName(), id);
    RefreshListbox(-1);
    // The selection is cleared explicitly after the refill.
    mList->SetListIndex(-1);
}
