// The Public Holidays page's layout, its year popup and list, New, delete and the service check.
#include "ui/pages/terms/cc_PublicHolidays.h"

#include "core/base/Clock.h"
#include "core/document/Database.h"
#include "core/holidays/PublicHolidayLookup.h"
#include "core/model/ReferenceData.h"
#include "ui/controls/Anchors.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/GlobalWidgets.h"
#include "ui/controls/PageHost.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/win_DatePicker.h"
#include "ui/pages/terms/ListColumns.h"
#include "ui/pages/terms/ModalURLConnectionWindow.h"
#include "ui/pages/terms/PageWidgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// A function-local static shared by every page. It stays empty until SetRunnerFactoryForTesting
// fills it, and SearchForPublicHolidays treats empty as "use the default sheet".
cc_PublicHolidays::RunnerFactory& Factory() {
    static cc_PublicHolidays::RunnerFactory factory;
    return factory;
}

} // namespace

// The year popup is filled, with the current year selected, before the first refresh, because
// RefreshListbox reads the selected year.
cc_PublicHolidays::cc_PublicHolidays(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cc_PublicHolidays"));
    resize(1100, 550);
    CreateControls();
    pum_Year_Open();
    Event_Open();
}

cc_PublicHolidays::~cc_PublicHolidays() {
    // Dropped on destruction as well as on close, so either way of leaving the page clears the
    // held holidays.
    Roster::DropPublicHolidayDict();
}

void cc_PublicHolidays::closeEvent(QCloseEvent* event) {
    // Whatever reads the holidays next reads them as edited here.
    Roster::DropPublicHolidayDict();
    QWidget::closeEvent(event);
}

void cc_PublicHolidays::SetRunnerFactoryForTesting(RunnerFactory factory) {
    Factory() = std::move(factory);
}

void cc_PublicHolidays::CreateControls() {
    // Created with the same 1100 by 550 design size that the page is resized to.
    Anchors* anchors = new Anchors(this, QSize(1100, 550));
    using A = Anchors;
    const int topRight = A::T | A::R;

    mList = new EditableListBox(this);
    mList->setObjectName(QStringLiteral("lb_List"));
    // Date gets 140 pixels, the trash button column gets 20, and Name takes the rest.
    ListColumns::Setup(mList, {"Date", "Name", " "}, QStringLiteral("140,*,20"));
    // Only the third column has a button, the trash. ConfirmTrash is set on the list.
    mList->BuiltInButtonColumns = QStringLiteral(",,trash");
    mList->ConfirmTrash = true;
    mList->Open();
    anchors->Place(mList, 20, 74, 400, 424, A::L | A::T | A::R | A::B);

    anchors->Place(PageWidgets::Label(this, QStringLiteral("lbl_TitleList"),
                                      QStringLiteral("Public Holiday List"), true),
                   20, 20, 130, 20, A::L | A::T);
    mTitleSingle =
        PageWidgets::Label(this, QStringLiteral("lbl_TitleSingle"), QStringLiteral("Public Holiday"), true);
    anchors->Place(mTitleSingle, 440, 20, 288, 20, topRight);
    anchors->Place(PageWidgets::Label(this, QStringLiteral("lbl_Field1"), QStringLiteral("Date")), 440, 52,
                   82, 20, topRight);
    mDate = new ProgramTextField(this);
    mDate->setObjectName(QStringLiteral("tf_SQLDate"));
    // Read-only: the date is changed only through the calendar button's picked date or clear.
    mDate->setReadOnly(true);
    mDate->setEnabled(false);
    anchors->Place(mDate, 440, 74, 200, 22, topRight);
    anchors->Place(PageWidgets::Label(this, QStringLiteral("lbl_Field2"), QStringLiteral("Name")), 440, 108,
                   71, 20, topRight);
    mName = new ProgramTextField(this);
    mName->setObjectName(QStringLiteral("tf_Name"));
    mName->setEnabled(false);
    anchors->Place(mName, 440, 130, 200, 22, topRight);
    mDateButton = new CalendarChooserButton(this);
    mDateButton->setObjectName(QStringLiteral("ccb_PubHolDate"));
    mDateButton->setEnabled(false);
    mDateButton->setFocusPolicy(Qt::NoFocus);
    anchors->Place(mDateButton, 640, 74, 25, 22, topRight);
    mNew = new QPushButton(QStringLiteral("New"), this);
    mNew->setObjectName(QStringLiteral("btn_New"));
    mNew->setAutoDefault(false);
    anchors->Place(mNew, 340, 510, 80, 20, A::R | A::B);
    mYear = new ProgramPopupMenu(this);
    mYear->setObjectName(QStringLiteral("pum_Year"));
    anchors->Place(mYear, 151, 20, 100, 20, A::L | A::T);
    mSearch = new QPushButton(QStringLiteral("Check for Pub Hol"), this);
    mSearch->setObjectName(QStringLiteral("btn_SearchPubHol"));
    mSearch->setToolTip(QStringLiteral("Search online for public holiday list"));
    mSearch->setAutoDefault(false);
    anchors->Place(mSearch, 20, 510, 130, 20, A::L | A::B);

    connect(mList, &EditableListBox::ChangeTriggered, this, &cc_PublicHolidays::lb_List_ChangeTriggered);
    connect(mList, &EditableListBox::ButtonPressed, this, &cc_PublicHolidays::lb_List_ButtonPressed);
    connect(mDate, &ProgramTextField::TextChange, this, &cc_PublicHolidays::tf_SQLDate_TextChange);
    connect(mName, &ProgramTextField::TextChange, this, &cc_PublicHolidays::tf_Name_TextChange);
    connect(mDateButton, &CalendarChooserButton::PostClick, this,
            [this] { mDateButton->SetupDatePicker(Clock::Today(), false); });
    connect(mDateButton, &CalendarChooserButton::ReceivedDate, this,
            &cc_PublicHolidays::ccb_PubHolDate_ReceivedDate);
    connect(mDateButton, &CalendarChooserButton::ReceivedClear, this,
            &cc_PublicHolidays::ccb_PubHolDate_ReceivedClear);
    connect(mNew, &QPushButton::clicked, this, &cc_PublicHolidays::AddNew);
    // Choosing another year refills the list for that year.
    connect(mYear, &ProgramPopupMenu::ChangeTriggered, this, &cc_PublicHolidays::RefreshListbox);
    connect(mSearch, &QPushButton::clicked, this, &cc_PublicHolidays::SearchForPublicHolidays);
}

void cc_PublicHolidays::pum_Year_Open() {
    const int current = Clock::Now().date().year();
    // Years run from 2020 through next year. In 2025 the rows are 2020 to 2026, and index 5, which
    // is 2025, is selected.
    for (int year = 2020; year <= current + 1; ++year) {
        mYear->AddRow(QString::number(year));
        if (year == current)
            mYear->setCurrentIndex(mYear->count() - 1);
    }
}

void cc_PublicHolidays::Event_Open() {
    RefreshListbox();
}

void cc_PublicHolidays::RefreshListbox() {
    mList->RemoveAllRows();
    // The selected row's value is read as a number, then truncated to an integer year.
    const qint64 y = static_cast<qint64>(mYear->SelectedRowValue().toDouble());
    // The bounds are bare numbers: SQLDate is TEXT, so the rows compare with them as text, which takes every
    // date of the year; undated rows (NULL or empty) are listed under every year.
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT ") + PrimaryKeyName() + QStringLiteral(", ") +
        QStringLiteral("SQLDate, Name ") + QStringLiteral("FROM ") + TableName() + QStringLiteral(" ") +
        QStringLiteral("WHERE ((SQLDate > ") + QString::number(y) + QStringLiteral(" AND SQLDate < ") +
        QString::number(y + 1) + QStringLiteral(") ") + QStringLiteral("OR IFNULL(SQLDate, '') = '') ") +
        QStringLiteral("ORDER BY SQLDate"));
    // Rebuilt on each refresh and keyed by id, so it holds only the rows now listed. It keeps the
    // stored date text, not the display text.
    mSourceDict = Dictionary();
    for (qsizetype i = 0; i < rows.RowCount(); ++i) {
        const qint64 id = rows.Value(i, PrimaryKeyName()).IntegerValue();
        const QString date = rows.Value(i, QStringLiteral("SQLDate")).StringValue();
        const QString name = rows.Value(i, QStringLiteral("Name")).StringValue();
        // The list shows the display form of the date, while the record keeps the stored SQL text.
        const int row = mList->AddRow({PageWidgets::DateCellText(date), name});
        // The row tag carries the record's key. Selection, editing and delete all go through it.
        mList->SetRowTag(row, id);
        Dictionary record;
        record.Set("SQLDate", date);
        record.Set("Name", name);
        mSourceDict.Set(id, record);
    }
}

void cc_PublicHolidays::AddNew() {
    SQLiteDatabase& db = Module_Database::DB();
    // Only Name is given, so the new row is undated and appears whatever year is selected.
    db.ExecuteSQL(QStringLiteral("INSERT INTO ") + TableName() + QStringLiteral("(Name) ") +
                  QStringLiteral("VALUES('New Holiday')"));
    // Read straight after the insert, before any other statement runs on this connection.
    const qint64 id = db.LastRowID();
    Module_Database::SetChanged(true);
    RefreshListbox();
    // The inserted row, wherever the other undated holidays put it.
    for (int row = 0; row < mList->RowCount(); ++row) {
        if (mList->RowTag(row).IntegerValue() == id) {
            mList->SetListIndex(row);
            break;
        }
    }
    // Focus goes to the name field, since that is what a new holiday needs first.
    Module_Global::FocusForTyping(mName);
}

void cc_PublicHolidays::lb_List_ChangeTriggered() {
    RefreshSingleSelection();
}

void cc_PublicHolidays::lb_List_ButtonPressed(const QString& name, int row, int) {
    // Any button other than the trash is ignored, and the column argument is not used.
    if (name.compare(QStringLiteral("trash"), Qt::CaseInsensitive) != 0)
        return;
    const qint64 id = mList->RowTag(row).IntegerValue();
    PageWidgets::DeleteRecord(TableName(), PrimaryKeyName(), id);
    RefreshListbox();
    // The selection is cleared explicitly, so the editor ends up showing no selection.
    mList->SetListIndex(-1);
}

void cc_PublicHolidays::SearchForPublicHolidays() {
    // Prefers the host's window; without a current host, the page's own top-level window is used.
    QWidget* host = PageHost::Current() ? PageHost::Current()->HostWindow() : window();
    std::unique_ptr<WebRequestRunner> runner =
        Factory() ? Factory()(host) : std::make_unique<ModalSheetRequestRunner>(host);
    const PublicHolidayLookup::Outcome outcome =
        PublicHolidayLookup::SearchForPublicHolidays([this] { return mYear->SelectedRowValue(); }, *runner);
    // Refilled only when the lookup inserted rows; otherwise the list and its selection are left
    // as they were.
    if (outcome.inserted > 0)
        RefreshListbox();
}
