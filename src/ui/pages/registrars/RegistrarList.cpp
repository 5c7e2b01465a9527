// The registrar list, the editor of the selected registrar with its write-through fields, and new and
// deleted registrars.
#include "ui/pages/registrars/cc_Registrars.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/document/Database.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/ProgramPopupMenu.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Runs a function with a flag raised, lowering it again however the function ends.
class RaisedFlag {
public:
    // Stores the flag's earlier value and restores that value rather than false, so a guard nested
    // inside another guard leaves the flag still raised when the inner one ends.
    explicit RaisedFlag(bool& flag) : mFlag(flag), mBefore(flag) { mFlag = true; }
    ~RaisedFlag() { mFlag = mBefore; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

private:
    // Refers to the caller's flag, here the page's mFillingEditor, which must outlive the guard.
    bool& mFlag;
    bool mBefore;
};

// Gives "Last, First" for both the list cell and the editor title; an empty first name yields
// "Smith, " here, which FillEditor avoids for the title only.
QString NameCell(const QString& lastName, const QString& firstName) {
    return lastName + QStringLiteral(", ") + firstName;
}

// Only marks that notes exist: any non-empty text, even a single space, shows "*", and empty notes
// show nothing.
QString NotesCell(const QString& notes) {
    return notes.isEmpty() ? QString() : QStringLiteral("*");
}

// Expects a row from a SELECT listing these seven columns in this order; Reg_ID in column 0 is not
// copied because callers use it as the mRegDict key.
cc_Registrars::RegistrarRecord RecordFromRow(const std::vector<Variant>& row) {
    // Columns: Reg_ID, LastName, FirstName, ShortName, Level, Transition, Notes.
    cc_Registrars::RegistrarRecord record;
    record.LastName = row[1].StringValue();
    record.FirstName = row[2].StringValue();
    record.ShortName = row[3].StringValue();
    record.Level = row[4].IntegerValue();
    record.Transition = row[5].StringValue();
    record.Notes = row[6].StringValue();
    return record;
}

// Rewrites the four visible cells of an existing row, with the level as a plain number; the fifth
// column holds the trash button and is left alone.
void ShowRecordInRow(EditableListBox* list, int row, const cc_Registrars::RegistrarRecord& record) {
    list->SetCellText(row, 0, NameCell(record.LastName, record.FirstName));
    list->SetCellText(row, 1, QString::number(record.Level));
    list->SetCellText(row, 2, record.Transition);
    list->SetCellText(row, 3, NotesCell(record.Notes));
}

} // namespace

// Rebuilds the list and the record cache from scratch; the cache is built in a local and moved
// into mRegDict only after every row is added.
void cc_Registrars::RefreshRegistrarListbox() {
    m_lb_Registrars->RemoveAllRows();
    // Highest level first, then by name, so final-year registrars head the list.
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT Reg_ID, LastName, FirstName, ShortName, Level, Transition, Notes ") +
        QStringLiteral("FROM Registrars WHERE TRUE ") +
        QStringLiteral("ORDER BY Level DESC, LastName, FirstName"));
    QHash<qint64, RegistrarRecord> dict;
    dict.reserve(static_cast<qsizetype>(rows.rows.size()));
    // The rows arrive in the database's order, which the list keeps.
    m_lb_Registrars->setUpdatesEnabled(false);
    for (const auto& row : rows.rows) {
        const qint64 regID = row[0].IntegerValue();
        const RegistrarRecord record = RecordFromRow(row);
        const int at = m_lb_Registrars->AddRow({NameCell(record.LastName, record.FirstName),
                                                QString::number(record.Level), record.Transition,
                                                NotesCell(record.Notes)});
        // The row tag carries Reg_ID; selection, trash and write-through all find the registrar
        // through it, never through the row's position.
        m_lb_Registrars->SetRowTag(at, Variant(regID));
        dict.insert(regID, record);
    }
    m_lb_Registrars->setUpdatesEnabled(true);
    mRegDict = std::move(dict);
    m_lbl_RegCount->setText(QStringLiteral("Total: ") + QString::number(rows.RowCount()));
}

// mSelectedID becomes -1 when nothing is selected, otherwise the selected row's Reg_ID.
void cc_Registrars::lb_Registrars_ChangeTriggered() {
    const int row = m_lb_Registrars->ListIndex();
    mSelectedID = row == -1 ? -1 : m_lb_Registrars->RowTag(row).IntegerValue();
    RefreshRegistrarSelection();
}

// Works from the list's current selection rather than mSelectedID; the leave list is refreshed
// whether or not a registrar is selected.
void cc_Registrars::RefreshRegistrarSelection() {
    const int row = m_lb_Registrars->ListIndex();
    if (row == -1) {
        ToggleRegistrarControls(false);
        ClearEditor();
    } else {
        ToggleRegistrarControls(true);
        // QHash::value returns a default record (empty names, Level 0) for a Reg_ID missing from
        // the cache, which leaves the level menu without a row.
        FillEditor(mRegDict.value(m_lb_Registrars->RowTag(row).IntegerValue()));
    }
    RefreshLeaveListbox();
}

void cc_Registrars::ClearEditor() {
    // Raised so the setText calls below do not fire the text handlers and write empty values into
    // the document.
    RaisedFlag filling(mFillingEditor);
    m_lbl_TitleRegistrar->setText(QStringLiteral("No Selection"));
    m_tf_LastName->setText(QString());
    m_tf_FirstName->setText(QString());
    m_tf_ShortName->setText(QString());
    m_pum_level->SetListIndexOnly(-1);
    m_pum_Transition->SetListIndexOnly(-1);
    m_ta_Notes->setPlainText(QString());
}

void cc_Registrars::FillEditor(const RegistrarRecord& record) {
    RaisedFlag filling(mFillingEditor);
    // A registrar without a first name is titled by last name alone instead of "Smith, ".
    m_lbl_TitleRegistrar->setText(record.FirstName.isEmpty() ? record.LastName
                                                             : NameCell(record.LastName, record.FirstName));
    m_tf_LastName->setText(record.LastName);
    m_tf_FirstName->setText(record.FirstName);
    m_tf_ShortName->setText(record.ShortName);
    // A level this program never stores shows no row rather than failing the selection.
    const bool knownLevel = record.Level >= 1 && record.Level <= m_pum_level->count();
    // Level 3 with five menu rows gives index 2; Level 0 or 6 gives -1.
    m_pum_level->SetListIndexOnly(knownLevel ? record.Level - 1 : -1);
    // Any transition other than "start", including an empty one, shows as the second row, "Middle
    // of year".
    m_pum_Transition->SetListIndexOnly(record.Transition == QLatin1String("start") ? 0 : 1);
    m_ta_Notes->setPlainText(record.Notes);
}

// The new-leave button is enabled and disabled together with the editor fields, so leave can only
// be added for a selected registrar.
void cc_Registrars::ToggleRegistrarControls(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_tf_LastName, m_tf_FirstName, m_tf_ShortName, m_pum_level,
                                         m_pum_Transition, m_ta_Notes, m_btn_NewLeave})
        control->setEnabled(enabled);
}

// The field name is pasted into the SQL as a column name, so only the column names the handlers
// pass may reach it. After a successful write, only the affected cell and cached field are
// patched; nothing is queried again.
void cc_Registrars::UpdateRegistrarInfo(const QString& field, const Variant& value) {
    const int row = m_lb_Registrars->ListIndex();
    // With no selection there is no registrar to write to, and the change is dropped.
    if (row == -1)
        return;
    const qint64 regID = m_lb_Registrars->RowTag(row).IntegerValue();
    try {
        // The column name is one of the six the handlers pass; the value is bound.
        Module_Database::DB().ExecuteSQL(QStringLiteral("UPDATE Registrars SET ") + field +
                                             QStringLiteral(" = ? WHERE Reg_ID = ?"),
                                         {value, Variant(regID)});
    } catch (const DatabaseException& error) {
        Module_ErrorHandling::LogReport(error, QString());
        MsgBox(QStringLiteral("An error occurred. ") + error.Message());
        // The editor must not go on showing a value the document does not hold.
        ReloadRegistrarFromDocument(regID, row);
        return;
    }
    // The document is marked changed only after the write succeeded.
    Module_Database::SetChanged(true);

    // operator[] inserts a default record if the Reg_ID is not cached yet.
    RegistrarRecord& record = mRegDict[regID];
    if (field == QLatin1String("LastName")) {
        // Combines the new value with the cached other name part before the cache is updated.
        const QString name = NameCell(value.StringValue(), record.FirstName);
        m_lb_Registrars->SetCellText(row, 0, name);
        m_lbl_TitleRegistrar->setText(name);
        record.LastName = value.StringValue();
    } else if (field == QLatin1String("FirstName")) {
        const QString name = NameCell(record.LastName, value.StringValue());
        m_lb_Registrars->SetCellText(row, 0, name);
        m_lbl_TitleRegistrar->setText(name);
        record.FirstName = value.StringValue();
    } else if (field == QLatin1String("ShortName")) {
        // Short name has no list column, so only the cache changes.
        record.ShortName = value.StringValue();
    } else if (field == QLatin1String("Level")) {
        const qint64 level = value.IntegerValue();
        // Picking "5 (PF)" shows "PF" in the cell; "3 (AT1)" shows "3". A full refresh shows every
        // level as a number.
        m_lb_Registrars->SetCellText(row, 1, level == 5 ? QStringLiteral("PF") : QString::number(level));
        record.Level = level;
    } else if (field == QLatin1String("Transition")) {
        m_lb_Registrars->SetCellText(row, 2, value.StringValue());
        record.Transition = value.StringValue();
    } else if (field == QLatin1String("Notes")) {
        m_lb_Registrars->SetCellText(row, 3, NotesCell(value.StringValue()));
        record.Notes = value.StringValue();
    }
}

void cc_Registrars::ReloadRegistrarFromDocument(qint64 regID, int row) {
    // The cached record is the fallback if the query fails or finds no row; an empty result leaves
    // the cache and the list row as they were.
    RegistrarRecord record = mRegDict.value(regID);
    try {
        const RowSet rows = Module_Database::DB().SelectSQL(
            QStringLiteral("SELECT Reg_ID, LastName, FirstName, ShortName, Level, Transition, Notes "
                           "FROM Registrars WHERE Reg_ID = ?"),
            {Variant(regID)});
        if (!rows.IsEmpty()) {
            record = RecordFromRow(rows.rows.front());
            mRegDict.insert(regID, record);
            ShowRecordInRow(m_lb_Registrars, row, record);
        }
    } catch (const DatabaseException& error) {
        // The cache still holds what the document held before the failed write.
        Module_ErrorHandling::LogReport(error, QString());
    }
    // Refills the editor only if the same row is still selected; FillEditor raises mFillingEditor,
    // so this refill writes nothing back.
    if (m_lb_Registrars->ListIndex() == row)
        FillEditor(record);
}

void cc_Registrars::lb_Registrars_ButtonPressed(const QString& name, int row, int) {
    // Only the trash button of an existing row deletes; the column argument is ignored.
    if (name != QLatin1String("trash") || row < 0 || row >= m_lb_Registrars->RowCount())
        return;
    const Variant regID(m_lb_Registrars->RowTag(row).IntegerValue());
    {
        // The registrar's leave goes with it: a later registrar may be given the same Reg_ID.
        SQLiteDatabase& db = Module_Database::DB();
        // Both deletes share one transaction, and Commit is reached only if both return.
        Transaction transaction(db);
        db.ExecuteSQL(QStringLiteral("DELETE FROM Leave WHERE Reg_fID = ?"), {regID});
        db.ExecuteSQL(QStringLiteral("DELETE FROM Registrars WHERE Reg_ID = ?"), {regID});
        transaction.Commit();
    }
    // The list is rebuilt first so the deleted row is gone, then nothing is selected.
    RefreshRegistrarListbox();
    m_lb_Registrars->SetListIndex(-1);
    Module_Database::SetChanged(true);
}

void cc_Registrars::pum_level_Open() {
    const char* const captions[] = {"1 (BTY1)", "2 (BTY2)", "3 (AT1)", "4 (AT2)", "5 (PF)"};
    // Each row's tag is its level, and row index = level - 1, which FillEditor relies on when it
    // maps a level to a row.
    for (int level = 1; level <= 5; ++level)
        m_pum_level->AddRow(QString::fromLatin1(captions[level - 1]), Variant(level));
}

void cc_Registrars::pum_Transition_Open() {
    // The tags "start" and "mid" are the values LevelUp queries; FillEditor maps "start" to row 0
    // and everything else to row 1, so this order matters.
    m_pum_Transition->AddRow(QStringLiteral("Start of year"), Variant(QStringLiteral("start")));
    m_pum_Transition->AddRow(QStringLiteral("Middle of year"), Variant(QStringLiteral("mid")));
}

void cc_Registrars::btn_NewRegistrar_Action() {
    AddNewRegistrar();
}

// Inserts a row filled with the table's column defaults, then rebuilds the list. The new row's
// position depends on the sort, so it is found by its tag, selected and scrolled into view; if it
// is not found, nothing is selected.
void cc_Registrars::AddNewRegistrar() {
    SQLiteDatabase& db = Module_Database::DB();
    db.ExecuteSQL(QStringLiteral("INSERT INTO Registrars DEFAULT VALUES"));
    const qint64 regID = db.LastRowID();
    RefreshRegistrarListbox();
    for (int row = 0; row < m_lb_Registrars->RowCount(); ++row) {
        if (m_lb_Registrars->RowTag(row).IntegerValue() == regID) {
            m_lb_Registrars->SetListIndex(row);
            m_lb_Registrars->scrollToItem(m_lb_Registrars->item(row, 0));
            break;
        }
    }
    // Focus goes to the last name, the first field a new registrar needs.
    m_tf_LastName->setFocus();
    Module_Database::SetChanged(true);
}
