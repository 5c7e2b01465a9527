// The Terms page: the list with its week counts, the editor filled without writing, each edit written at
// once, picked dates with their advisories, New and delete.
#include "PageTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/base/Global.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/win_DatePicker.h"
#include "ui/pages/terms/cc_Terms.h"

#include <QLabel>
#include <QPushButton>

using PageTest::Document;
using Page = PageTest::Shown<cc_Terms>;

namespace {

// Reads every term in key order for PageTest::Rows. IFNULL writes NULL columns as the text 'NULL',
// so a NULL date and an empty date stay apart.
const QString kTerms =
    "SELECT Term_ID, IFNULL(Year, 'NULL'), IFNULL(TermNo, 'NULL'), IFNULL(StartDate, 'NULL'), "
    "IFNULL(EndDate, 'NULL') FROM Terms ORDER BY Term_ID";

// Gives the medium display text of a date, which is what the list and the editor show for a stored
// day.
QString Medium(int y, int m, int d) {
    return Module_Global::MediumDate(QDate(y, m, d));
}

// The editor as the user sees it.
QString Editor(cc_Terms& page) {
    // Joins the title, the Year and TermNo popups and the two date fields with "|". The sixth
    // field reads "enabled" only when both the Year popup and the end-date chooser are enabled,
    // for example "No Selection|||||disabled".
    return QStringList(
               {page.lbl_TitleSingle()->text(), page.pum_Year()->currentText(),
                page.pum_TermNo()->currentText(), page.tf_StartDate()->text(), page.tf_EndDate()->text(),
                page.pum_Year()->isEnabled() && page.ccb_EndDate()->isEnabled() ? "enabled" : "disabled"})
        .join('|');
}

} // namespace

class TestTermsPage : public QObject {
    Q_OBJECT

private slots:
    void listShowsTermsInKeyOrderWithWholeWeeks() {
        // Today is 2026-03-01. The rows are inserted out of key order, so the list order can be
        // checked against Term_ID.
        Document doc(QDate(2026, 3, 1),
                     {"INSERT INTO Terms(Term_ID, Year, TermNo, StartDate, EndDate) VALUES"
                      "(7, 2026, 1, '2026-02-02', '2026-04-12')," // ten calendar weeks, Monday to Sunday
                      "(3, 2026, 2, '2026-05-04', '2026-05-04')," // one day
                      "(5, 2026, 3, '2026-07-10', '2026-07-07')," // ends three days before it starts
                      "(6, 2026, 4, '2026-07-17', '2026-07-07')," // ten days before
                      "(8, 2027, 1, '2026-09-28', '2026-11-02')," // five weeks across a clock change
                      "(9, 2027, 2, '2027-01-04', NULL),"
                      "(10, 2027, 3, '', '2027-03-28'),"
                      "(11, 2027, 4, 'soon', '2027-06-27')," // not a date: shown, not lost
                      "(12, 2027, 4, '2027-02-01', '2027-02-28')"});
        Page shown;
        EditableListBox* list = shown.page.lb_List();
        // The list follows Term_ID, so the rows run 3, 5, 6, 7, 8, 9, 10, 11, 12.
        QCOMPARE(PageTest::Column(list, 0),
                 QStringList({"2026", "2026", "2026", "2026", "2027", "2027", "2027", "2027", "2027"}));
        QCOMPARE(PageTest::Column(list, 1), QStringList({"2", "3", "4", "1", "1", "2", "3", "4", "4"}));
        // Weeks is the day difference divided by 7, truncated toward zero. For key 3, 0 days give
        // 0. For key 5, -3 days give 0, and for key 6, -10 days give -1. For key 7, 69 days give
        // 9, and for key 8, 35 days give 5. For key 12, 27 days give 3. When either date is
        // missing, empty or unreadable, Weeks is empty.
        QCOMPARE(PageTest::Column(list, 4), QStringList({"0", "0", "-1", "9", "5", "", "", "", "3"}));
        // Skipping the first five rows leaves the odd dates. A text that is not a date, such as
        // "soon", is shown as it is stored.
        QCOMPARE(PageTest::Column(list, 2).mid(5),
                 QStringList({Medium(2027, 1, 4), "", "soon", Medium(2027, 2, 1)}));
        QCOMPARE(PageTest::Column(list, 3).mid(5),
                 QStringList({"", Medium(2027, 3, 28), Medium(2027, 6, 27), Medium(2027, 2, 28)}));
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString("Term"));
        // The cached row for key 9 reads its NULL end date as an empty string.
        QCOMPARE(shown.page.SourceDict().Count(), 9);
        QCOMPARE(shown.page.SourceDict().Value(9).DictionaryValue().Value("EndDate").StringValue(),
                 QString());
        QCOMPARE(list->horizontalHeaderItem(4)->text(), QString("Weeks"));
    }

    void selectingFillsTheEditorWithoutWriting_data() {
        // row is the value list inserted as the second term. editor is the expected Editor text
        // once that term is selected.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("editor");
        QTest::newRow("2020 term 4") << "2020, 4, '2020-10-05', '2020-12-20'"
                                     << "2020 Term 4|2020|4|" + Medium(2020, 10, 5) + "|" +
                                            Medium(2020, 12, 20) + "|enabled";
        // With no year, or with term number 0, the title becomes "New Term". Any value that the
        // popups lack is shown blank, as 2019, 2031 and 5 are, while the title still uses those
        // numbers.
        QTest::newRow("no year") << "NULL, 2, NULL, ''"
                                 << "New Term||2|||enabled";
        QTest::newRow("no term number") << "2026, 0, '', ''"
                                        << "New Term|2026||||enabled";
        QTest::newRow("year before the popup's rows") << "2019, 1, '', ''"
                                                      << "2019 Term 1||1|||enabled";
        QTest::newRow("year after the popup's rows") << "2031, 5, '', ''"
                                                     << "2031 Term 5|||||enabled";
    }

    void selectingFillsTheEditorWithoutWriting() {
        QFETCH(QString, row);
        QFETCH(QString, editor);
        // The 2027 term is inserted first and gets key 1, so it is list row 0 and the term under
        // test is row 1.
        Document doc(QDate(2026, 3, 1),
                     {"INSERT INTO Terms(Year, TermNo, StartDate, EndDate) VALUES(2027, 3, '2027-07-05', "
                      "'2027-09-26')",
                      "INSERT INTO Terms(Year, TermNo, StartDate, EndDate) VALUES(" + row + ")"});
        const QStringList before = PageTest::Rows(kTerms);
        Page shown;
        // The other term first, so that nothing of it may linger in the editor.
        PageTest::Click(shown.page.lb_List(), 0, 1);
        PageTest::Click(shown.page.lb_List(), 1, 1);
        QCOMPARE(Editor(shown.page), editor);
        QCOMPARE(PageTest::Rows(kTerms), before);
        QVERIFY(!Module_Database::Changed());

        // Losing the selection empties and disables the editor, again without a write.
        shown.page.lb_List()->SetListIndex(-1);
        QCOMPARE(Editor(shown.page), QString("No Selection|||||disabled"));
        QCOMPARE(PageTest::Rows(kTerms), before);
        QVERIFY(!Module_Database::Changed());
    }

    void popupsWriteAtOnceAndLeaveTheTitle() {
        // Both terms are 2026, with keys 1 and 2.
        Document doc(QDate(2026, 3, 1), {"INSERT INTO Terms(Year, TermNo) VALUES(2026, 1)",
                                         "INSERT INTO Terms(Year, TermNo) VALUES(2026, 2)"});
        Page shown;
        PageTest::Click(shown.page.lb_List(), 1, 0);
        shown.page.pum_Year()->setFocus();
        // Key Down moves the Year popup from 2026 to 2027, and TermNo index 3 is term 4. Each
        // change writes at once and updates the list cells and the cache, while the title keeps
        // "2026 Term 2".
        QTest::keyClick(shown.page.pum_Year(), Qt::Key_Down);
        shown.page.pum_TermNo()->setCurrentIndex(3);
        QCOMPARE(PageTest::Rows(kTerms), QStringList({"1|2026|1|NULL|NULL", "2|2027|4|NULL|NULL"}));
        QVERIFY(Module_Database::Changed());
        QCOMPARE(shown.page.lb_List()->CellText(1, 0), QString("2027"));
        QCOMPARE(shown.page.lb_List()->CellText(1, 1), QString("4"));
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString("2026 Term 2"));
        QCOMPARE(shown.page.SourceDict().Value(2).DictionaryValue().Value("Year").IntegerValue(), 2027);
    }

    void failedWriteShowsNothingAndKeepsTheFlag() {
        // The trigger aborts every UPDATE, so both the popup change and the date choice fail. No
        // alert is shown, and the Changed flag and the cached year stay as they were.
        Document doc(
            QDate(2026, 3, 1),
            {"INSERT INTO Terms(Year, TermNo) VALUES(2026, 1)",
             "CREATE TRIGGER NoEdit BEFORE UPDATE ON Terms BEGIN SELECT RAISE(ABORT, 'locked'); END"});
        ScriptedDialogsGuard dialogs;
        Page shown;
        PageTest::Click(shown.page.lb_List(), 0, 0);
        shown.page.pum_Year()->setCurrentIndex(2);
        shown.page.ccb_StartDate()->SendDate(QDate(2026, 2, 2));
        QCOMPARE(PageTest::Rows(kTerms), QStringList("1|2026|1|NULL|NULL"));
        QVERIFY(!Module_Database::Changed());
        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(shown.page.SourceDict().Value(1).DictionaryValue().Value("Year").IntegerValue(), 2026);
        // The rebuild after the date choice shows what is stored.
        QCOMPARE(shown.page.tf_StartDate()->text(), QString());
        QCOMPARE(shown.page.lb_List()->CellText(0, 0), QString("2026"));
    }

    void pickedDatesAreStoredWithTheirAdvisories_data() {
        // start chooses the start or end chooser. locale is a Qt locale name, and messages are the
        // advisory texts expected.
        QTest::addColumn<bool>("start");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        const QStringList notMonday("Advisory: Selected start date is not a Monday");
        const QStringList notSunday("Advisory: Selected end date is not a Sunday");
        QTest::newRow("start on a Monday") << true << QDate(2026, 2, 2) << "en_AU" << none;
        // The checks are fixed on Monday and Sunday whatever the locale's first weekday: a Sunday
        // start is flagged under en_US too. An end of 2026-01-25, a Sunday before the 2026-01-26
        // start, gets no advisory about order.
        QTest::newRow("start on a Tuesday") << true << QDate(2026, 2, 3) << "en_AU" << notMonday;
        QTest::newRow("start on a Sunday") << true << QDate(2026, 2, 8) << "en_US" << notMonday;
        QTest::newRow("end on a Sunday") << false << QDate(2026, 4, 12) << "de_DE" << none;
        QTest::newRow("end on a Saturday") << false << QDate(2026, 4, 11) << "en_AU" << notSunday;
        QTest::newRow("end before the start") << false << QDate(2026, 1, 25) << "en_AU" << none;
        // Locales whose date text does not read back by itself: the picked day is stored all the same.
        QTest::newRow("start, Chakma") << true << QDate(2026, 2, 2) << "ccp_BD" << none;
        QTest::newRow("end, Adlam") << false << QDate(2026, 4, 12) << "ff_Adlm_SN" << none;
    }

    void pickedDatesAreStoredWithTheirAdvisories() {
        QFETCH(bool, start);
        QFETCH(QDate, day);
        QFETCH(QString, locale);
        QFETCH(QStringList, messages);
        // An unknown name gives the C locale, which would leave the row testing nothing particular
        // to it.
        QVERIFY(QLocale(locale).name() != "C");
        Document doc(QDate(2026, 3, 1),
                     {"INSERT INTO Terms(Year, TermNo, StartDate, EndDate) VALUES(2025, 4, '', '')",
                      "INSERT INTO Terms(Year, TermNo, StartDate, EndDate) VALUES(2026, 1, '2026-01-26', "
                      "'2026-03-29')"},
                     QLocale(locale));
        ScriptedDialogsGuard dialogs;
        Page shown;
        // Row 1 is key 2, the 2026 term 1 running from 2026-01-26 to 2026-03-29.
        PageTest::Click(shown.page.lb_List(), 1, 0);
        CalendarChooserButton* button = start ? shown.page.ccb_StartDate() : shown.page.ccb_EndDate();
        button->SendDate(day);

        const QString stored = Module_Global::SQLDate(day);
        QCOMPARE(PageTest::Rows(kTerms).value(1),
                 start ? "2|2026|1|" + stored + "|2026-03-29" : "2|2026|1|2026-01-26|" + stored);
        QCOMPARE(dialogs->Texts(), messages);
        QVERIFY(Module_Database::Changed());
        // The list was rebuilt and the same term is selected, its Weeks and the editor up to date.
        QCOMPARE(shown.page.lb_List()->ListIndex(), 1);
        const QDate from = start ? day : QDate(2026, 1, 26);
        const QDate to = start ? QDate(2026, 3, 29) : day;
        // Weeks is recomputed the way the list does it. A start on Tuesday 2026-02-03 against the
        // 2026-03-29 end gives 54 days, so 7. An end before the start gives -1 day, so 0.
        QCOMPARE(shown.page.lb_List()->CellText(1, 4), QString::number(from.daysTo(to) / 7));
        QCOMPARE((start ? shown.page.tf_StartDate() : shown.page.tf_EndDate())->text(),
                 Module_Global::MediumDate(day));
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString("2026 Term 1"));
    }

    void clearStoresAnEmptyTextWithoutAdvisory() {
        Document doc(
            QDate(2026, 3, 1),
            {"INSERT INTO Terms(Year, TermNo, StartDate, EndDate) VALUES(2026, 1, '2026-01-27', NULL)"});
        ScriptedDialogsGuard dialogs;
        Page shown;
        PageTest::Click(shown.page.lb_List(), 0, 0);
        // Clearing stores an empty text, not NULL, shows no advisory, and keeps the selection. The
        // NULL end date is left untouched.
        shown.page.ccb_StartDate()->SendClear();
        QCOMPARE(PageTest::Rows(kTerms), QStringList("1|2026|1||NULL"));
        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(shown.page.lb_List()->CellText(0, 2), QString());
        QCOMPARE(shown.page.lb_List()->ListIndex(), 0);
    }

    void pickerOpensAtTodayWhateverTheFieldHolds() {
        Document doc(
            QDate(2026, 3, 1),
            {"INSERT INTO Terms(Year, TermNo, StartDate, EndDate) VALUES(2022, 1, '2022-01-31', '')"});
        Page shown;
        PageTest::Click(shown.page.lb_List(), 0, 0);
        // The click lands inside the chooser button and opens its picker.
        QTest::mouseClick(shown.page.ccb_StartDate(), Qt::LeftButton, {}, QPoint(12, 11));
        win_DatePicker* picker = shown.page.ccb_StartDate()->DatePicker();
        QVERIFY(picker);
        // The field holds 2022-01-31, yet the picker opens at today, March 2026, which is month
        // index 2 if January is index 0. Closing it without a choice writes nothing.
        QCOMPARE(picker->MonthPopup()->currentIndex(), 2);
        QCOMPARE(picker->YearPopup()->currentText(), QString("2026"));
        picker->Close();
        QVERIFY(!Module_Database::Changed());
    }

    void newAndDelete() {
        Document doc(QDate(2026, 3, 1));
        ScriptedDialogsGuard dialogs;
        Page shown;
        // With Terms empty, New inserts term 1 of today's year and selects it. It then moves focus
        // to the Year popup, and a second New selects row 1.
        QTest::mouseClick(shown.page.btn_New(), Qt::LeftButton);
        QCOMPARE(PageTest::Rows(kTerms), QStringList("1|2026|1|NULL|NULL"));
        QVERIFY(Module_Database::Changed());
        QCOMPARE(shown.page.lb_List()->ListIndex(), 0);
        QCOMPARE(Editor(shown.page), QString("2026 Term 1|2026|1|||enabled"));
        QCOMPARE(shown.page.focusWidget(), shown.page.pum_Year());
        QTest::mouseClick(shown.page.btn_New(), Qt::LeftButton);
        QCOMPARE(shown.page.lb_List()->ListIndex(), 1);

        // Cancel keeps the term and its selection; Proceed deletes it and its roster.
        Fixtures::Exec({"UPDATE Terms SET DailyRoster = '{}' WHERE Term_ID = 1"});
        Module_Database::SetChanged(false);
        dialogs->NextAlert(Dialogs::Cancel);
        // Column 5 asks for the deletion. The scripted Cancel keeps both terms and the selection.
        PageTest::Click(shown.page.lb_List(), 0, 5);
        QCOMPARE(PageTest::Rows("SELECT COUNT(*) FROM Terms"), QStringList("2"));
        QCOMPARE(shown.page.lb_List()->ListIndex(), 0);
        dialogs->NextAlert(Dialogs::Action);
        // Action deletes key 1, so only key 2 remains. The editor empties and disables, and the
        // Changed flag is set.
        PageTest::Click(shown.page.lb_List(), 0, 5);
        QCOMPARE(dialogs->shown().back().message, QString("Are you sure you want to delete this record?"));
        QCOMPARE(PageTest::Rows(kTerms), QStringList("2|2026|1|NULL|NULL"));
        QCOMPARE(shown.page.lb_List()->ListIndex(), -1);
        QCOMPARE(Editor(shown.page), QString("No Selection|||||disabled"));
        QVERIFY(Module_Database::Changed());
    }
};

PLENMOOR_TEST(TestTermsPage)
#include "TestTermsPage.moc"
