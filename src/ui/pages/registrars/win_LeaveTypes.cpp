/*
 * Shows the LeaveTypes table as an editable two-column list with a trash-icon column and writes
 * every change to the document database as it happens. Each list row carries its Type_ID as the
 * row tag, which is how edits and deletes find their database row. A cell edit runs an UPDATE, the
 * icon column confirms and then deletes, and New inserts a row and opens it for editing. Each
 * successful write marks the document as changed. Done, or Escape through reject, closes the
 * window and has the opener refill its leave-type box.
 */
#include "ui/pages/registrars/win_LeaveTypes.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/base/Pictures.h"
#include "core/document/Database.h"
#include "core/model/ReferenceData.h"
#include "ui/controls/Anchors.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/MaskedIcon.h"
#include "ui/pages/registrars/cc_Registrars.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>

win_LeaveTypes::win_LeaveTypes(cc_Registrars* opener, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mOpener(opener) {
    setObjectName(QStringLiteral("win_LeaveTypes"));
    setWindowTitle(QStringLiteral("Edit Leave Types"));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // The fixed 400 by 200 size is the same size the Anchors in CreateControls take as their
    // design size.
    setFixedSize(400, 200);
    CreateControls();
    // This must come after CreateControls, because it fills the list box that CreateControls
    // creates and opens.
    RefreshListbox();
}

void win_LeaveTypes::CreateControls() {
    auto* anchors = new Anchors(this, QSize(400, 200));
    mLeaveTypesListbox = new EditableListBox(this);
    mLeaveTypesListbox->setObjectName(QStringLiteral("LeaveTypesListbox"));
    mLeaveTypesListbox->setColumnCount(3);
    mLeaveTypesListbox->setHorizontalHeaderLabels({"Leave Name", "Short Name", " "});
    mLeaveTypesListbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mLeaveTypesListbox->setSortingEnabled(false);
    QHeaderView* header = mLeaveTypesListbox->horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    // Column 2 holds only the 20-pixel trash icon, so it keeps a fixed width while the two name
    // columns share the rest of the width.
    mLeaveTypesListbox->setColumnWidth(2, 20);
    // Only the two name columns take edits, so CellAction only ever writes LeaveName or
    // LeaveShortName.
    mLeaveTypesListbox->EditableColumns = QStringLiteral("0,1");
    // The third entry gives column 2 a built-in button named "invisible", which is the name that
    // LeaveTypesListbox_ButtonPressed checks for.
    mLeaveTypesListbox->BuiltInButtonColumns = QStringLiteral(",,invisible");
    anchors->Place(mLeaveTypesListbox, 10, 10, 380, 150, Anchors::L | Anchors::T | Anchors::R | Anchors::B);

    mNewTutorRecordTypePushButton = new QPushButton(QStringLiteral("New"), this);
    mNewTutorRecordTypePushButton->setObjectName(QStringLiteral("NewTutorRecordTypePushButton"));
    mNewTutorRecordTypePushButton->setDefault(true);
    anchors->Place(mNewTutorRecordTypePushButton, 220, 170, 80, 20, Anchors::R | Anchors::B);
    mClosePushButton = new QPushButton(QStringLiteral("Done"), this);
    mClosePushButton->setObjectName(QStringLiteral("ClosePushButton"));
    mClosePushButton->setAutoDefault(false);
    anchors->Place(mClosePushButton, 310, 170, 80, 20, Anchors::R | Anchors::B);
    setTabOrder(mLeaveTypesListbox, mNewTutorRecordTypePushButton);
    setTabOrder(mNewTutorRecordTypePushButton, mClosePushButton);

    // The list box is opened before its paint callback and its signals are attached.
    mLeaveTypesListbox->Open();
    mLeaveTypesListbox->PostCellBackgroundPaint = [this](QPainter& g, const QSize& cell, int row,
                                                         int column) {
        return LeaveTypesListbox_PostCellBackgroundPaint(g, cell, row, column);
    };
    connect(mLeaveTypesListbox, &EditableListBox::CellAction, this,
            &win_LeaveTypes::LeaveTypesListbox_CellAction);
    connect(mLeaveTypesListbox, &EditableListBox::ButtonPressed, this,
            &win_LeaveTypes::LeaveTypesListbox_ButtonPressed);
    connect(mNewTutorRecordTypePushButton, &QPushButton::clicked, this,
            &win_LeaveTypes::NewTutorRecordTypePushButton_Pressed);
    connect(mClosePushButton, &QPushButton::clicked, this, &win_LeaveTypes::ClosePushButton_Pressed);
}

void win_LeaveTypes::RefreshListbox() {
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT Type_ID, LeaveName, LeaveShortName ") +
        QStringLiteral("FROM LeaveTypes WHERE TRUE ") + QStringLiteral("ORDER BY Type_ID"));
    // The list is cleared first, so that calling this again replaces the rows instead of adding
    // them a second time.
    mLeaveTypesListbox->RemoveAllRows();
    for (const auto& row : rows.rows) {
        const int at = mLeaveTypesListbox->AddRow({row[1].StringValue(), row[2].StringValue()});
        // The tag keeps Type_ID because the displayed text can change, and every later write looks
        // the row up by this id.
        mLeaveTypesListbox->SetRowTag(at, Variant(row[0].IntegerValue()));
    }
}

bool win_LeaveTypes::IsDeletableRow(int row) const {
    return row > 0 && row < mLeaveTypesListbox->RowCount();
}

void win_LeaveTypes::LeaveTypesListbox_CellAction(int row, int column) {
    if (column != 0 && column != 1)
        return;
    // Column 0 maps to LeaveName and column 1 to LeaveShortName, so the field name joined into the
    // SQL is always one of these two fixed strings.
    const QString field = column == 0 ? QStringLiteral("LeaveName") : QStringLiteral("LeaveShortName");
    const Variant typeID(mLeaveTypesListbox->RowTag(row).IntegerValue());
    SQLiteDatabase& db = Module_Database::DB();
    try {
        db.ExecuteSQL(QStringLiteral("UPDATE LeaveTypes SET ") + field +
                          QStringLiteral("  =  ? WHERE Type_ID = ?"),
                      {Variant(mLeaveTypesListbox->CellText(row, column)), typeID});
    } catch (const DatabaseException& error) {
        Module_ErrorHandling::LogReport(error, QString());
        MsgBox(QStringLiteral("An error occurred. ") + error.Message());
        // The cell goes back to what the document holds.
        const RowSet stored = db.SelectSQL(QStringLiteral("SELECT ") + field +
                                               QStringLiteral(" FROM LeaveTypes WHERE Type_ID = ?"),
                                           {typeID});
        // If the row can no longer be read back, the cell keeps the text the user typed.
        if (!stored.IsEmpty())
            mLeaveTypesListbox->SetCellText(row, column, stored.rows.front()[0].StringValue());
        return;
    }
    // The change flag is only set when the UPDATE succeeds.
    Module_Database::SetChanged(true);
}

bool win_LeaveTypes::LeaveTypesListbox_PostCellBackgroundPaint(QPainter& g, const QSize& cell, int row,
                                                               int column) {
    if (column != 2 || !IsDeletableRow(row))
        return false;
    // For a cell 20 pixels high the icon is 16 by 16, drawn at y 2; in a 20-pixel-wide column its
    // x is (20 - 16) / 2 = 2, so it sits centred.
    const int side = cell.height() - 4;
    if (side <= 0)
        return false;
    const bool hovered = mLeaveTypesListbox->HoverRow() == row && mLeaveTypesListbox->HoverColumn() == 2;
    // The icon turns red while the mouse is over this icon cell and is black otherwise.
    const QColor fill = hovered ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x00, 0x00);
    g.drawImage(QPointF((cell.width() - side) / 2, 2),
                MaskedIcon::Make(QSize(side, side), devicePixelRatioF(), fill, Pictures::icontrashcan()));
    return true;
}

void win_LeaveTypes::LeaveTypesListbox_ButtonPressed(const QString& name, int row, int) {
    // Any other button, or row 0, is ignored, and that matches the rows on which the paint
    // callback draws no icon.
    if (name != QLatin1String("invisible") || !IsDeletableRow(row))
        return;
    const Variant typeID(mLeaveTypesListbox->RowTag(row).IntegerValue());
    Dialogs::AlertRequest question;
    question.icon = Dialogs::Icon::Caution;
    question.message = QStringLiteral("Are you sure you want to delete leave type '") +
                       mLeaveTypesListbox->CellText(row, 0) + QStringLiteral("'?");
    question.actionCaption = QStringLiteral("Delete");
    question.cancelCaption = QStringLiteral("Cancel");
    // Only the Delete choice goes on; Cancel or closing the alert leaves everything as it was.
    if (Dialogs::Instance().Alert(question) != Dialogs::Action)
        return;
    try {
        SQLiteDatabase& db = Module_Database::DB();
        Transaction transaction(db);
        db.ExecuteSQL(QStringLiteral("DELETE FROM LeaveTypes WHERE Type_ID = ?"), {typeID});
        transaction.Commit();
    } catch (const DatabaseException& error) {
        Module_ErrorHandling::LogReport(error, QString());
        MsgBox(QStringLiteral("Error. Could not complete action."));
        return;
    }
    // The list row is only removed after the DELETE has been committed, so the list and the table
    // stay in step when the delete fails.
    mLeaveTypesListbox->RemoveRow(row);
    Module_Database::SetChanged(true);
}

void win_LeaveTypes::NewTutorRecordTypePushButton_Pressed() {
    qint64 typeID = 0;
    try {
        SQLiteDatabase& db = Module_Database::DB();
        db.ExecuteSQL(QStringLiteral("INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES (?, ?)"),
                      {Variant(QStringLiteral("New Leave")), Variant(QStringLiteral("Leave"))});
        // LastRowID gives the Type_ID of the row just inserted, and it becomes the new list row's
        // tag.
        typeID = db.LastRowID();
    } catch (const DatabaseException& error) {
        MsgBox(QStringLiteral("An error occurred. ") + error.Message());
        return;
    }
    Module_Database::SetChanged(true);
    const int row = mLeaveTypesListbox->AddRow({QStringLiteral("New Leave"), QStringLiteral("Leave")});
    mLeaveTypesListbox->SetRowTag(row, Variant(typeID));
    // Cell 0 is opened for editing straight away, so the default name "New Leave" can be replaced
    // at once.
    mLeaveTypesListbox->EditCell(row, 0);
}

void win_LeaveTypes::ClosePushButton_Pressed() {
    // The base class is called directly, because calling reject() here would run the override
    // again and recurse without end.
    QDialog::reject();
    // The window is modal, so the page that opened it is still the page shown unless it has been closed.
    if (mOpener && mOpener->isVisible()) {
        // The dictionary is dropped before the combobox is refilled, so the refill does not work
        // from the leave types held before the edits.
        Roster::DropLeaveTypeDict();
        mOpener->RefreshLeaveTypesCombobox();
    }
}

void win_LeaveTypes::reject() {
    ClosePushButton_Pressed();
}
