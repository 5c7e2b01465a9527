// The selected registrar's leave: the list with its lengths, the new-leave form and its checks, deleting
// leave, and the leave-type box.
#include "TestRegistry.h"

#include "RegistrarsPageSupport.h"
#include "core/base/Clock.h"
#include "core/base/Global.h"
#include "ui/controls/ProgramComboBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/win_DatePicker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace RegistrarsTest;

namespace {

// Leave for registrar 1 covering an empty start, a start not in year-month-day form, an end before
// its start and a span over the end of February, plus one row for registrar 2 and none for
// registrar 3.
QStringList LeaveFixture() {
    QStringList statements = SixRegistrars();
    statements << "INSERT INTO Leave (Leave_ID, Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES "
                  "(10, 1, 'Annual Leave', '2026-03-02', '2026-03-06'), "
                  "(11, 1, 'Study Leave', '2026-01-15', '2026-01-15'), "
                  "(12, 1, 'ADO', '2026-05-10', '2026-05-08'), "
                  "(13, 1, 'Exam Leave', '', '2026-02-01'), "
                  "(14, 1, 'RDO', '02/03/2026', '2026-07-01'), "
                  "(15, 1, 'Secondment', '2026-02-27', '2026-03-02'), "
                  "(16, 2, 'Annual Leave', '2026-01-01', '2026-01-02')";
    return statements;
}

// Formats a date the way the page does, so expected cells follow Module_Global::MediumDate rather
// than a fixed format.
QString Shown(int y, int m, int d) {
    return Module_Global::MediumDate(QDate(y, m, d));
}

// The first four cells of a leave row: start, end, length in days and type; column 4 holds the
// delete button clicked in deleteAsksFirst.
QStringList LeaveRow(EditableListBox* list, int row) {
    QStringList cells;
    for (int c = 0; c < 4; ++c)
        cells << list->CellText(row, c);
    return cells;
}

// Each stored leave row: registrar, start, end and type.
QList<QStringList> StoredLeave(qint64 regID) {
    QList<QStringList> rows;
    // The registrar id is bound as a parameter, and each value is turned into text, so the
    // registrar id compares as "1".
    const RowSet set = Module_Database::DB().SelectSQL(
        "SELECT Reg_fID, StartSQLDate, EndSQLDate, Type FROM Leave WHERE Reg_fID = ? ORDER BY Leave_ID",
        {Variant(regID)});
    for (const auto& row : set.rows)
        rows << QStringList{row[0].StringValue(), row[1].StringValue(), row[2].StringValue(),
                            row[3].StringValue()};
    return rows;
}

// The first day of the month that the button's picker shows.
QDate ShownMonth(CalendarChooserButton* button) {
    win_DatePicker* picker = button->DatePicker();
    // An empty date when the button has no picker, which fails any comparison with a real month.
    if (!picker)
        return {};
    // The month popup's row index is zero-based, so index 7 means August; the year comes from the
    // selected row's value.
    return QDate(picker->YearPopup()->SelectedRowValue().toInt(),
                 picker->MonthPopup()->SelectedRowIndex() + 1, 1);
}

} // namespace

class TestRegistrarLeave : public QObject {
    Q_OBJECT

private slots:
    // Fixes the clock on a June morning so an empty date field opens its picker on a known month;
    // cleanup clears it with a null date-time.
    void init() { Clock::SetNow(QDateTime(QDate(2026, 6, 15), QTime(9, 30))); }
    void cleanup() { Clock::SetNow(QDateTime()); }

    void theListShowsEachLeaveWithItsLength() {
        Page p(LeaveFixture());
        p.Select(1);
        EditableListBox* list = p->lb_Leave();
        // Ordered by the stored start text; a missing or unreadable date shows empty and counts 0 days.
        const QList<QStringList> expected = {
            {"", Shown(2026, 2, 1), "0", "Exam Leave"},
            {"", Shown(2026, 7, 1), "0", "RDO"},
            {Shown(2026, 1, 15), Shown(2026, 1, 15), "1", "Study Leave"},
            {Shown(2026, 2, 27), Shown(2026, 3, 2), "4", "Secondment"}, // across the end of February
            {Shown(2026, 3, 2), Shown(2026, 3, 6), "5", "Annual Leave"},
            {Shown(2026, 5, 10), Shown(2026, 5, 8), "-1", "ADO"},
        };
        // Lengths follow end minus start plus one day: 2 days left in February and 2 in March give
        // 4, a single day gives 1, and an end two days before its start gives -1.
        QCOMPARE(list->RowCount(), expected.size());
        for (int row = 0; row < expected.size(); ++row)
            QCOMPARE(LeaveRow(list, row), expected[row]);
        // Row 0's tag is Leave_ID 13, the record with the empty start, so empty start text sorts
        // first.
        QCOMPARE(list->RowTag(0).IntegerValue(), 13);
        // Registrar 2 lists only its own record, and registrar 3 lists none.
        p.Select(2);
        QCOMPARE(list->RowCount(), 1);
        QCOMPARE(list->RowTag(0).IntegerValue(), 16);
        p.Select(3);
        QCOMPARE(list->RowCount(), 0);
        // Clicking a leave row changes nothing else on the page.
        p.Select(1);
        // Row 2 is Study Leave; clicking it neither changes the registrar nor opens the new-leave
        // form.
        Page::Click(list, 2, 0);
        QCOMPARE(p->SelectedID(), 1);
        QVERIFY(!p->tf_StartDate()->isVisible());
    }

    void newLeave_data() {
        // Picks through the calendar buttons, in order: "s" start, "e" end, then a date or "clear".
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<QString>("type");       // typed into the box; empty: left as it opened
        QTest::addColumn<QStringList>("stored"); // empty: nothing stored
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("dur");
        // Picking only a start also fills the end with the same day, which saves as a one-day
        // leave.
        QTest::newRow("start alone gives a one-day leave")
            << QStringList{"s 2026-08-03"} << ""
            << QStringList{"1", "2026-08-03", "2026-08-03", "Annual Leave"} << ""
            << "1";
        // The end stays on the 12th when the start moves to the 20th, so Save finds the end before
        // the start.
        QTest::newRow("a later start leaves the end as it was, and the pair is refused")
            << QStringList{"s 2026-08-10", "e 2026-08-12", "s 2026-08-20"} << "" << QStringList{}
            << "The end date is before the start date."
            << "";
        QTest::newRow("an end before the start is refused")
            << QStringList{"s 2026-03-10", "e 2026-03-05"} << "" << QStringList{}
            << "The end date is before the start date."
            << "";
        // Dates compare by year as well, so a late December end is still before an early January
        // start in the following year.
        QTest::newRow("an end a year before the start is refused")
            << QStringList{"s 2027-01-02", "e 2026-12-31"} << "" << QStringList{}
            << "The end date is before the start date."
            << "";
        QTest::newRow("typed type stored as typed")
            << QStringList{"s 2026-09-01", "e 2026-09-04"} << "Conference"
            << QStringList{"1", "2026-09-01", "2026-09-04", "Conference"} << ""
            << "4";
        // From the start of 1950 to the start of 2051 is 101 years with 25 leap days, 101 × 365 +
        // 25 = 36890; the day before and the day after add 2, and counting both ends adds 1,
        // giving 36893.
        QTest::newRow("years of any century stay as picked")
            << QStringList{"s 1949-12-31", "e 2051-01-02"} << ""
            << QStringList{"1", "1949-12-31", "2051-01-02", "Annual Leave"} << ""
            << "36893";
        // Clearing either date after picking it leaves a field empty, which Save refuses.
        QTest::newRow("cleared end date is refused")
            << QStringList{"s 2026-08-03", "e clear"} << "" << QStringList{} << "Please fill in all fields"
            << "";
        QTest::newRow("cleared start date is refused")
            << QStringList{"s 2026-08-03", "s clear"} << "" << QStringList{} << "Please fill in all fields"
            << "";
        QTest::newRow("no dates are refused")
            << QStringList{} << "" << QStringList{} << "Please fill in all fields"
            << "";
    }

    void newLeave() {
        QFETCH(QStringList, picks);
        QFETCH(QString, type);
        QFETCH(QStringList, stored);
        QFETCH(QString, message);
        QFETCH(QString, dur);
        Page p;
        ScriptedDialogsGuard dialogs;
        p.Select(1);
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        QVERIFY(p->tf_StartDate()->isVisible() && p->cb_Type()->isVisible() &&
                p->btn_SaveLeave()->isVisible());
        // The box opens on Annual Leave, the type that rows with an empty type column expect to be
        // stored.
        QCOMPARE(p->cb_Type()->currentText(), QStringLiteral("Annual Leave"));
        for (const QString& pick : picks) {
            // Each pick starts with s or e and a space, so mid(2) is the date text or the word
            // clear.
            CalendarChooserButton* button = pick.startsWith('s') ? p->ccb_StartDate() : p->ccb_EndDate();
            const QString what = pick.mid(2);
            if (what == "clear")
                button->SendClear();
            else
                button->SendDate(QDate::fromString(what, Qt::ISODate));
        }
        // Page::Type replaces the box's text by keys, as a user would.
        if (!type.isEmpty())
            Page::Type(p->cb_Type()->lineEdit(), type);
        QVERIFY(!Module_Database::Changed()); // nothing is written before Save
        // The shown texts are kept to check that a refused save leaves both fields as they were.
        const QString startShown = p->tf_StartDate()->text();
        const QString endShown = p->tf_EndDate()->text();
        QTest::mouseClick(p->btn_SaveLeave(), Qt::LeftButton);

        // A refused save shows exactly one message, writes nothing and leaves the list empty.
        if (!message.isEmpty()) {
            QCOMPARE(dialogs->Texts(), QStringList{message});
            QVERIFY(StoredLeave(1).isEmpty());
            QCOMPARE(p->lb_Leave()->RowCount(), 0);
            QVERIFY(p->btn_SaveLeave()->isVisible());
            QVERIFY(!Module_Database::Changed());
            // The form keeps what was picked, so the user can mend one date and save again.
            QCOMPARE(p->tf_StartDate()->text(), startShown);
            QCOMPARE(p->tf_EndDate()->text(), endShown);
            return;
        }
        QVERIFY(dialogs->shown().empty());
        // Stored values come back as text, so the registrar id reads "1" and both dates are stored
        // in ISO form as picked.
        QCOMPARE(StoredLeave(1), QList<QStringList>{stored});
        QVERIFY(Module_Database::Changed());
        QCOMPARE(p->lb_Leave()->RowCount(), 1);
        // The new row's length cell matches the expected day count.
        QCOMPARE(p->lb_Leave()->CellText(0, 2), dur);
        QCOMPARE(p->lb_Leave()->CellText(0, 3), stored[3]);
        // The form closes empty, and keeps the type for the next leave.
        QVERIFY(!p->tf_StartDate()->isVisible());
        // Reopening the form shows both fields were emptied while the type stays as saved.
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        QCOMPARE(p->tf_StartDate()->text(), QString());
        QCOMPARE(p->tf_EndDate()->text(), QString());
        QCOMPARE(p->cb_Type()->currentText(), stored[3]);
    }

    void theFieldsShowThePickedDatesAndOpenThePickerThere() {
        Page p;
        p.Select(1);
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        p->ccb_StartDate()->SendDate(QDate(2026, 8, 3));
        QCOMPARE(p->tf_StartDate()->text(), Shown(2026, 8, 3));
        // Picking a start fills the end with the same date.
        QCOMPARE(p->tf_EndDate()->text(), Shown(2026, 8, 3));
        QVERIFY(p->tf_StartDate()->isReadOnly());
        // The end picker opens at its own field's date; an empty field opens at today.
        QTest::mouseClick(p->ccb_EndDate(), Qt::LeftButton);
        // The end field shows an August date, so its picker opens on August.
        QCOMPARE(ShownMonth(p->ccb_EndDate()), QDate(2026, 8, 1));
        p->ccb_EndDate()->DatePicker()->Close();
        p->ccb_StartDate()->SendClear();
        QCOMPARE(p->tf_StartDate()->text(), QString());
        QTest::mouseClick(p->ccb_StartDate(), Qt::LeftButton);
        // With the start field empty, its picker opens on the clock's month, June, set in init.
        QCOMPARE(ShownMonth(p->ccb_StartDate()), QDate(2026, 6, 1));
        p->ccb_StartDate()->DatePicker()->Close();
    }

    void anotherRegistrarDiscardsTheForm() {
        Page p;
        ScriptedDialogsGuard dialogs;
        p.Select(1);
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        p->ccb_StartDate()->SendDate(QDate(2026, 8, 3));
        // Selecting registrar 2 closes the form; reopened it has no start, so Save is refused and
        // nothing is stored for registrar 2.
        p.Select(2);
        QVERIFY(!p->tf_StartDate()->isVisible());
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        QCOMPARE(p->tf_StartDate()->text(), QString());
        QTest::mouseClick(p->btn_SaveLeave(), Qt::LeftButton);
        QCOMPARE(dialogs->Texts(), QStringList{"Please fill in all fields"});
        QVERIFY(StoredLeave(2).isEmpty());
    }

    void aFailedSaveIsShownAndKeepsTheForm() {
        QStringList statements = SixRegistrars();
        statements
            << "CREATE TRIGGER no_leave BEFORE INSERT ON Leave BEGIN SELECT RAISE(ABORT, 'locked'); END";
        Page p(statements);
        ScriptedDialogsGuard dialogs;
        p.Select(1);
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        p->ccb_StartDate()->SendDate(QDate(2026, 8, 3));
        QTest::mouseClick(p->btn_SaveLeave(), Qt::LeftButton);
        QCOMPARE(dialogs->Texts(), QStringList{"An error occurred. locked"});
        QVERIFY(p->btn_SaveLeave()->isVisible());
        QCOMPARE(p->tf_StartDate()->text(), Shown(2026, 8, 3));
        QVERIFY(!Module_Database::Changed());
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("cancel") << int(Dialogs::Cancel);
        QTest::newRow("proceed") << int(Dialogs::Action);
    }

    void deleteAsksFirst() {
        QFETCH(int, answer);
        Page p(LeaveFixture());
        ScriptedDialogsGuard dialogs;
        p.Select(1);
        // The form is opened first so the check after a delete can see it close.
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        dialogs->NextAlert(answer);
        // Row 2 is Study Leave, Leave_ID 11, given the start-text order seen in the list test.
        Page::Click(p->lb_Leave(), 2, 4); // "Study Leave"
        QCOMPARE(dialogs->Texts(), QStringList{"Are you sure you want to delete this record?"});
        const bool gone = answer == Dialogs::Action;
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Leave WHERE Leave_ID = 11").toInt(), gone ? 0 : 1);
        // Seven leave records in all; registrar 1's list drops from six rows to five.
        QCOMPARE(Scalar("SELECT COUNT(*) FROM Leave").toInt(), gone ? 6 : 7);
        QCOMPARE(p->lb_Leave()->RowCount(), gone ? 5 : 6);
        QCOMPARE(Module_Database::Changed(), gone);
        if (gone) {
            // After a delete no leave row is selected, the form is closed and the registrar stays
            // selected.
            QCOMPARE(p->lb_Leave()->ListIndex(), -1);
            QVERIFY(!p->tf_StartDate()->isVisible());
            QCOMPARE(p->SelectedID(), 1);
        }
    }

    void theTypeBoxListsLeaveNamesOnceAndKeepsItsText() {
        QStringList statements = SixRegistrars();
        // A name that differs from a stock one only in letter case.
        statements << "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('annual leave', 'AL')";
        Page p(statements);
        ProgramComboBox* box = p->cb_Type();
        QStringList rows;
        for (int i = 0; i < box->count(); ++i)
            rows << box->itemText(i);
        // The box lists seven names, so the lower-case duplicate is not listed again.
        QCOMPARE(rows, QStringList({"Annual Leave", "Maternity Leave", "Study Leave", "Exam Leave", "ADO",
                                    "RDO", "Secondment"}));
        p.Select(1);
        QTest::mouseClick(p->btn_NewLeave(), Qt::LeftButton);
        Page::Type(box->lineEdit(), QStringLiteral("Conference"));
        Fixtures::Exec(
            {"DELETE FROM LeaveTypes WHERE LeaveName = 'ADO'",
             "INSERT INTO LeaveTypes (LeaveName, LeaveShortName) VALUES ('Parental Leave', 'Par L')"});
        // The cached dictionary is dropped so the refill reads the changed table.
        Roster::DropLeaveTypeDict();
        p->RefreshLeaveTypesCombobox();
        // Removing ADO and adding Parental Leave keep the count at seven, with the new name last.
        QCOMPARE(box->count(), 7);
        QCOMPARE(box->itemText(6), QStringLiteral("Parental Leave"));
        QCOMPARE(box->currentText(), QStringLiteral("Conference"));
        // A row picked from the list survives a refill too.
        box->setCurrentIndex(2);
        p->RefreshLeaveTypesCombobox();
        QCOMPARE(box->currentText(), QStringLiteral("Study Leave"));
    }
};

PLENMOOR_TEST(TestRegistrarLeave)
#include "TestRegistrarLeave.moc"
