// The Public Holidays page: the year filter, the editor filled without writing and written at every change,
// New and delete, the holiday cache dropped on close, and the service check run under its sheets.
#include "LoopbackHttpServer.h"
#include "PageTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"
#include "TypeKeys.h"

#include "core/base/Global.h"
#include "core/holidays/PublicHolidayLookup.h"
#include "core/model/ReferenceData.h"
#include "ui/app/App.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/win_DatePicker.h"
#include "ui/pages/terms/ModalURLConnectionWindow.h"
#include "ui/pages/terms/cc_PublicHolidays.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using PageTest::Document;
using Page = PageTest::Shown<cc_PublicHolidays>;

namespace {

// Reads every holiday in key order for PageTest::Rows. IFNULL writes a NULL column as the text
// 'NULL', so a NULL date and an empty date differ in the joined result. For example, "2|NULL|" is
// a NULL date with an empty name, and "1||ANZ" is an empty date.
const QString kHolidays =
    "SELECT PubHol_ID, IFNULL(SQLDate, 'NULL'), IFNULL(Name, 'NULL') FROM PublicHolidays ORDER BY PubHol_ID";

// There are eight holidays with keys 1 to 8: one in 2025, one in 2027, three in 2026, and three
// undated ones. Of the undated, one has an empty date, one a NULL date, and one the bare text
// '2026', which is no full date. With today in 2026 the tests expect the list to show the
// NULL-dated row, the empty-dated row and the three 2026 dates. "Bare Year" stays out of the list.
// A New holiday added on top of these rows gets key 9.
const QStringList kYearRows = {
    "INSERT INTO PublicHolidays(PubHol_ID, SQLDate, Name) VALUES"
    "(1, '2026-12-31', 'Last'), (2, '2025-12-31', 'Old Year'), (3, '2026-01-01', 'First'),"
    "(4, '2027-01-01', 'Next Year'), (5, '', 'Empty Date'), (6, NULL, 'No Date'), (7, '2026', 'Bare Year'),"
    "(8, '2026-06-08', 'Mid Year')"};

// The sheet on screen, once it is shown.
ModalURLConnectionWindow* Sheet() {
    // This is null while nothing is modal. It is also null while the modal widget is of another
    // class, so other dialogs are not taken for sheets.
    return qobject_cast<ModalURLConnectionWindow*>(QApplication::activeModalWidget());
}

// Does something to each sheet as it appears, for as long as it lives; the answers are slow enough for
// each sheet to show first.
class SheetWatcher {
public:
    // Polls for the active sheet every 20 ms. The timer fires only while an event loop runs, so
    // the callback runs inside the check that the test's click starts. A "seen" dynamic property
    // on the sheet makes the callback run once per sheet, although the timer finds that sheet on
    // many ticks.
    explicit SheetWatcher(std::function<void(ModalURLConnectionWindow*, int)> act) : mAct(std::move(act)) {
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            ModalURLConnectionWindow* sheet = Sheet();
            // This returns early when nothing is modal, or when the sheet was already handled on
            // an earlier tick.
            if (!sheet || sheet->property("seen").toBool())
                return;
            sheet->setProperty("seen", true);
            // The count rises before the call, so the first sheet gets 1 and the second gets 2.
            // These are the numbers the cancel test's data rows name.
            mAct(sheet, ++mCount);
        });
        // The 20 ms interval is far below the 500 ms and 1000 ms reply delays the tests use. Each
        // sheet is therefore seen while it still waits for its answer.
        mTimer.start(20);
    }
    // Returns how many distinct sheets the callback has been given so far.
    int Count() const { return mCount; }

private:
    std::function<void(ModalURLConnectionWindow*, int)> mAct;
    // The watcher owns the timer, so destroying the watcher stops the polling. The timeout lambda
    // captures this, so the watcher has to stay where it was built.
    QTimer mTimer;
    int mCount = 0;
};

// Wraps holiday objects in the response envelope that the lookup parses. The caller passes the
// objects already separated by commas, for example two objects joined by "," to answer with two
// holidays.
QByteArray Answer(const QByteArray& holidays) {
    return R"({"response":{"holidays":[)" + holidays + "]}}";
}

} // namespace

// Each private slot is a test run by Qt Test. Each test builds its own document and page, and
// cleanup runs after each one.
class TestPublicHolidaysPage : public QObject {
    Q_OBJECT

private slots:
    // Clears the address that a test set through SetBaseAddressForTesting. A loopback server's
    // address therefore does not carry into the next test.
    void cleanup() { PublicHolidayLookup::SetBaseAddressForTesting(QString()); }

    // The expected popup runs from 2020 to 2027 and starts on today's year, 2026. The list puts
    // undated rows first, NULL before empty, and then orders the dated ones by day. SourceDict
    // holds exactly the five listed rows, so key 4 ("Next Year") is absent.
    void yearFilterListsTheYearAndTheUndated() {
        Document doc(QDate(2026, 5, 1), kYearRows);
        Page shown;
        ProgramPopupMenu* year = shown.page.pum_Year();
        QStringList years;
        for (int i = 0; i < year->count(); ++i)
            years << year->itemText(i);
        QCOMPARE(years, QStringList({"2020", "2021", "2022", "2023", "2024", "2025", "2026", "2027"}));
        QCOMPARE(year->currentText(), QString("2026"));
        EditableListBox* list = shown.page.lb_List();
        QCOMPARE(PageTest::Column(list, 1),
                 QStringList({"No Date", "Empty Date", "First", "Mid Year", "Last"}));
        QCOMPARE(PageTest::Column(list, 0), QStringList({"", "", Module_Global::MediumDate(QDate(2026, 1, 1)),
                                                         Module_Global::MediumDate(QDate(2026, 6, 8)),
                                                         Module_Global::MediumDate(QDate(2026, 12, 31))}));
        QCOMPARE(shown.page.SourceDict().Count(), 5);
        QVERIFY(!shown.page.SourceDict().HasKey(4));
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString("Public Holiday"));

        // Another year: its holidays, the undated ones, no selection left.
        PageTest::Click(list, 1, 1);
        // The single-item title follows the selected holiday's name.
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString("Empty Date"));
        // Index 7 is 2027, counting from 2020 at index 0. Changing the year refills the list,
        // keeps the undated rows, and drops the selection without any write.
        year->setCurrentIndex(7);
        QCOMPARE(PageTest::Column(list, 1), QStringList({"No Date", "Empty Date", "Next Year"}));
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString("No Selection"));
        QVERIFY(!shown.page.tf_Name()->isEnabled());
        QVERIFY(!Module_Database::Changed());
    }

    void beforeTheFirstYearOnlyTheUndatedShow() {
        // With today in 2019, the popup holds one item but has no current item. The list then
        // shows only the undated rows.
        Document doc(QDate(2019, 5, 1), kYearRows);
        Page shown;
        QCOMPARE(shown.page.pum_Year()->count(), 1);
        QCOMPARE(shown.page.pum_Year()->currentIndex(), -1);
        QCOMPARE(PageTest::Column(shown.page.lb_List(), 1), QStringList({"No Date", "Empty Date"}));
    }

    void editorWritesEveryChangeOfTheSelectedHoliday() {
        // The trigger logs each value written to Name into NameLog. Counting the rows there counts
        // the writes, one per keystroke. Key 1 is Anzac Day and key 2 is undated, so list row 0 is
        // key 2 and list row 1 is Anzac Day.
        Document doc(
            QDate(2026, 5, 1),
            {"INSERT INTO PublicHolidays(SQLDate, Name) VALUES('2026-04-25', 'Anzac Day'), (NULL, '')",
             "CREATE TABLE NameLog(Name TEXT)",
             "CREATE TRIGGER LogName AFTER UPDATE OF Name ON PublicHolidays "
             "BEGIN INSERT INTO NameLog VALUES(NEW.Name); END"});
        Page shown;
        EditableListBox* list = shown.page.lb_List();
        // The unnamed holiday: an empty title, not "No Selection"; selecting writes nothing.
        PageTest::Click(list, 0, 1);
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString());
        QVERIFY(shown.page.tf_Name()->isEnabled() && shown.page.ccb_PubHolDate()->isEnabled());
        PageTest::Click(list, 1, 1);
        QCOMPARE(shown.page.tf_SQLDate()->text(), Module_Global::MediumDate(QDate(2026, 4, 25)));
        // NameLog stays empty, which shows that selecting only filled the editor and issued no
        // UPDATE of Name.
        QCOMPARE(PageTest::Rows("SELECT COUNT(*) FROM NameLog"), QStringList("0"));
        QVERIFY(!Module_Database::Changed());

        shown.page.tf_Name()->selectAll();
        // Typing over the selected text writes after every character, so three keystrokes leave
        // three log rows. The list cell follows the text, but the title keeps the name the row had
        // when it was selected.
        QTest::keyClicks(shown.page.tf_Name(), "ANZ");
        QCOMPARE(PageTest::Rows("SELECT Name FROM NameLog"), QStringList({"A", "AN", "ANZ"}));
        QCOMPARE(list->CellText(1, 1), QString("ANZ"));
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString("Anzac Day"));
        QVERIFY(Module_Database::Changed());

        // The picked day is stored in its SQL form, 2027-01-26, although the page shows 2026.
        shown.page.ccb_PubHolDate()->SendDate(QDate(2027, 1, 26));
        QCOMPARE(PageTest::Rows(kHolidays), QStringList({"1|2027-01-26|ANZ", "2|NULL|"}));
        QCOMPARE(list->CellText(1, 0), Module_Global::MediumDate(QDate(2027, 1, 26)));
        // Another year's date keeps the row until the list is next filled.
        QCOMPARE(list->RowCount(), 2);
        // Clearing stores an empty text, not NULL: key 1 reads "1||ANZ", while key 2 still reads
        // NULL.
        shown.page.ccb_PubHolDate()->SendClear();
        QCOMPARE(PageTest::Rows(kHolidays), QStringList({"1||ANZ", "2|NULL|"}));
        QCOMPARE(list->CellText(1, 0), QString());
        // Selecting it again shows the written values from the cache.
        PageTest::Click(list, 0, 1);
        PageTest::Click(list, 1, 1);
        QCOMPARE(shown.page.tf_Name()->text(), QString("ANZ"));
        QCOMPARE(shown.page.tf_SQLDate()->text(), QString());
    }

    void pickedDayIsStoredWhateverTheLocale() {
        // The Chakma locale is set so that the medium date text is not what gets stored. The
        // picked day must still arrive as 2026-10-05.
        Document doc(QDate(2026, 5, 1), {"INSERT INTO PublicHolidays(SQLDate, Name) VALUES(NULL, 'Day')"},
                     QLocale(QLocale::Chakma, QLocale::Bangladesh));
        Page shown;
        PageTest::Click(shown.page.lb_List(), 0, 1);
        shown.page.ccb_PubHolDate()->SendDate(QDate(2026, 10, 5));
        QCOMPARE(PageTest::Rows(kHolidays), QStringList("1|2026-10-05|Day"));
    }

    void failedWriteShowsNothingAndKeepsTheOldValue() {
        // The trigger aborts every UPDATE. The typed "!" stays in the list cell, while the stored
        // row, the Changed flag and the cached name all keep their old values. No alert is shown
        // either.
        Document doc(
            QDate(2026, 5, 1),
            {"INSERT INTO PublicHolidays(SQLDate, Name) VALUES('2026-04-25', 'Anzac Day')",
             "CREATE TRIGGER NoEdit BEFORE UPDATE ON PublicHolidays BEGIN SELECT RAISE(ABORT, 'x'); END"});
        ScriptedDialogsGuard dialogs;
        Page shown;
        PageTest::Click(shown.page.lb_List(), 0, 1);
        QTest::keyClicks(shown.page.tf_Name(), "!");
        QCOMPARE(PageTest::Rows(kHolidays), QStringList("1|2026-04-25|Anzac Day"));
        QCOMPARE(shown.page.lb_List()->CellText(0, 1), QString("Anzac Day!"));
        QVERIFY(!Module_Database::Changed());
        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(shown.page.SourceDict().Value(1).DictionaryValue().Value("Name").StringValue(),
                 QString("Anzac Day"));
    }

    void newSelectsTheInsertedHolidayAndDeleteAsksFirst() {
        // The three rows take keys 1 to 3, so New inserts key 4 with a NULL date and the name "New
        // Holiday". A NULL date lists under any year, which is why it shows in 2020.
        Document doc(
            QDate(2026, 5, 1),
            {"INSERT INTO PublicHolidays(SQLDate, Name) VALUES(NULL, 'Older Undated'), ('', 'Empty'),"
             "('2026-01-26', 'Australia Day')"});
        ScriptedDialogsGuard dialogs;
        Page shown;
        shown.page.pum_Year()->setCurrentIndex(0); // a past year: the undated rows still show
        QTest::mouseClick(shown.page.btn_New(), Qt::LeftButton);
        EditableListBox* list = shown.page.lb_List();
        const int row = list->ListIndex();
        QCOMPARE(list->RowTag(row).IntegerValue(), 4);
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString("New Holiday"));
        QCOMPARE(shown.page.focusWidget(), shown.page.tf_Name());
        QCOMPARE(PageTest::Rows(kHolidays).last(), QString("4|NULL|New Holiday"));
        QVERIFY(Module_Database::Changed());

        // The flag is reset so the test can see that a cancelled delete leaves it false.
        Module_Database::SetChanged(false);
        dialogs->NextAlert(Dialogs::Cancel);
        // Clicking column 2 of a row asks for its deletion. The scripted Cancel keeps the row and
        // its selection, and Action deletes it. Deleting leaves the two undated rows and no
        // selection.
        PageTest::Click(list, row, 2);
        QCOMPARE(PageTest::Rows("SELECT COUNT(*) FROM PublicHolidays"), QStringList("4"));
        QCOMPARE(list->ListIndex(), row);
        QVERIFY(!Module_Database::Changed());
        dialogs->NextAlert(Dialogs::Action);
        PageTest::Click(list, row, 2);
        QCOMPARE(PageTest::Rows("SELECT COUNT(*) FROM PublicHolidays WHERE PubHol_ID = 4"), QStringList("0"));
        QCOMPARE(list->RowCount(), 2);
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(shown.page.lbl_TitleSingle()->text(), QString("No Selection"));
        QVERIFY(Module_Database::Changed());
    }

    // The new holiday's default name is selected as its editing begins: what the user types is its name.
    void typingNamesTheNewHoliday() {
        // The window is made active and the test waits for it, because TypeIntoWindow sends keys
        // to the active window. New selects its default name as editing starts, so the typed text
        // replaces it. The inserted row is key 9, after the eight fixture rows.
        Document doc(QDate(2026, 5, 1), kYearRows);
        Page shown;
        shown.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown.page));
        QTest::mouseClick(shown.page.btn_New(), Qt::LeftButton);
        TypeIntoWindow(&shown.page, QStringLiteral("Good Friday"));
        QCOMPARE(PageTest::Rows(kHolidays).last(), QString("9|NULL|Good Friday"));
        QCOMPARE(shown.page.lb_List()->CellText(shown.page.lb_List()->ListIndex(), 1),
                 QString("Good Friday"));
    }

    void closingDropsTheModelsHolidayCache() {
        Document doc(QDate(2026, 5, 1),
                     {"INSERT INTO PublicHolidays(SQLDate, Name) VALUES('2026-04-25', 'A')"});
        // Roster::PublicHolidayDict is keyed by SQL date. Edits made while the page is open leave
        // it unchanged, and it shows the new name "AB" only after the page closes.
        QCOMPARE(Roster::PublicHolidayDict().Value("2026-04-25").StringValue(), QString("A"));
        {
            // The page lives in an inner scope so that it is closed and destroyed before the final
            // check.
            Page shown;
            PageTest::Click(shown.page.lb_List(), 0, 1);
            QTest::keyClicks(shown.page.tf_Name(), "B");
            QCOMPARE(Roster::PublicHolidayDict().Value("2026-04-25").StringValue(), QString("A"));
            shown.page.close();
        }
        QCOMPARE(Roster::PublicHolidayDict().Value("2026-04-25").StringValue(), QString("AB"));
    }

    void checkRunsUnderSheetsAndRefreshesTheList() {
        Document doc(QDate(2026, 5, 1),
                     {"INSERT INTO PublicHolidays(SQLDate, Name) VALUES('2027-01-01', 'Mine')"});
        // The two replies queued for the same path are answered in order: the national one first,
        // then the local one. Each is delayed 500 ms so that its sheet can be seen.
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply national;
        national.body = Answer(R"({"name":"New Year","date":{"iso":"2027-01-01"}},)"
                               R"({"name":"Australia Day","date":{"iso":"2027-01-26"}})");
        national.delayMs = 500;
        LoopbackHttpServer::Reply local = national;
        local.body = Answer(R"({"name":"Bank Holiday","date":{"iso":"2027-08-02"}})");
        server.QueueReply("/api/v2/holidays", national);
        server.QueueReply("/api/v2/holidays", local);
        PublicHolidayLookup::SetBaseAddressForTesting(server.BaseUrl().toString());
        ScriptedDialogsGuard dialogs;
        Page shown;
        // Index 7 selects 2027, and the first request's target must carry year=2027.
        shown.page.pum_Year()->setCurrentIndex(7);
        QStringList statusTexts;
        // The watcher records each sheet's status text and checks the sheet's size as it appears.
        SheetWatcher watcher([&statusTexts](ModalURLConnectionWindow* sheet, int) {
            statusTexts << sheet->StatusLabel()->text();
            QCOMPARE(sheet->size(), QSize(400, 100));
        });
        QTest::mouseClick(shown.page.btn_SearchPubHol(), Qt::LeftButton);
        // The national "New Year" falls on the day of the existing "Mine" row, and the expected
        // list has no second row for that day. The two other answers are added, and no alert
        // appears.
        QCOMPARE(statusTexts,
                 QStringList({"Retrieving national holidays...", "Retrieving local holidays..."}));
        QCOMPARE(PageTest::Column(shown.page.lb_List(), 1),
                 QStringList({"Mine", "Australia Day", "Bank Holiday"}));
        QCOMPARE(dialogs->Texts(), QStringList());
        QVERIFY(server.Requests()[0].target.contains("&year=2027&type=national"));
        QVERIFY(Module_Database::Changed());
    }

    void cancelOrEscapeOnASheetEndsTheCheckWithNothingWritten_data() {
        // onSheet is the number of the sheet to dismiss. escape chooses between the Escape key and
        // the Cancel button.
        QTest::addColumn<int>("onSheet");
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel on the first sheet") << 1 << false;
        QTest::newRow("Cancel on the second sheet") << 2 << false;
        QTest::newRow("Escape on the second sheet") << 2 << true;
    }

    void cancelOrEscapeOnASheetEndsTheCheckWithNothingWritten() {
        QFETCH(int, onSheet);
        QFETCH(bool, escape);
        Document doc(QDate(2026, 5, 1));
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply reply;
        reply.body = Answer(R"({"name":"Australia Day","date":{"iso":"2026-01-26"}})");
        reply.delayMs = 1000;
        // Every request gets the same reply, each delayed 1000 ms so that the dismissal comes
        // first.
        server.SetReply("/api/v2/holidays", reply);
        PublicHolidayLookup::SetBaseAddressForTesting(server.BaseUrl().toString());
        ScriptedDialogsGuard dialogs;
        Page shown;
        SheetWatcher watcher([onSheet, escape](ModalURLConnectionWindow* sheet, int count) {
            if (count != onSheet)
                return;
            if (escape)
                QTest::keyClick(sheet, Qt::Key_Escape);
            else
                QTest::mouseClick(sheet->CancelPushButton(), Qt::LeftButton);
        });
        QTest::mouseClick(shown.page.btn_SearchPubHol(), Qt::LeftButton);
        // The count equals onSheet, so dismissing the first sheet means the second never appears.
        QCOMPARE(watcher.Count(), onSheet);
        // This waits past the reply delay, so an answer arriving after the dismissal must also
        // leave the table and the list empty.
        QTest::qWait(1100);
        QCOMPARE(PageTest::Rows(kHolidays), QStringList());
        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(shown.page.lb_List()->RowCount(), 0);
    }

    // Bytes that are not UTF-8 end the check with its own message through the real sheet; nothing reaches
    // the unhandled-error alert.
    void answerThatIsNotUtf8EndsWithTheRetrievalMessage() {
        Document doc(QDate(2026, 5, 1));
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        QByteArray body = Answer(R"({"name":"F?te","date":{"iso":"2027-03-03"}})");
        // Replaces '?' with the single byte 0xEA, which starts a three-byte UTF-8 sequence.
        // Because the next byte does not continue that sequence, the body is not valid UTF-8.
        server.SetReply("/api/v2/holidays", 200, body.replace('?', char(0xea)));
        PublicHolidayLookup::SetBaseAddressForTesting(server.BaseUrl().toString());
        ScriptedDialogsGuard dialogs;
        Page shown;
        // RunGuarded must report success, and the only alert is the retrieval message, so the
        // failure never reaches the unhandled-error path.
        QVERIFY(
            App::RunGuarded([&shown] { QTest::mouseClick(shown.page.btn_SearchPubHol(), Qt::LeftButton); }));
        QCOMPARE(dialogs->Texts(),
                 QStringList("There was an error retrieving information from Calendarific."));
        QCOMPARE(PageTest::Rows(kHolidays), QStringList());
        QVERIFY(!Module_Database::Changed());
    }

    void sheetClosedAnotherWayGivesPending() {
        LoopbackHttpServer server;
        QVERIFY(server.Start());
        LoopbackHttpServer::Reply reply;
        reply.body = "{}";
        reply.delayMs = 300;
        server.SetReply("/slow", reply);
        QWidget window;
        window.show();
        ModalURLConnectionWindow sheet(&window);
        // The sheet is closed at 50 ms, well before the 300 ms reply. RequestData then returns
        // Pending and leaves the status text as it was.
        QTimer::singleShot(50, &sheet, &QWidget::close);
        const HTTPContent content =
            sheet.RequestData("GET", "", server.BaseUrl().toString() + "/slow", "Waiting");
        QCOMPARE(content.Status, HTTPContent::Statuses::Pending);
        QCOMPARE(sheet.StatusLabel()->text(), QString("Waiting"));
        // After the late reply has had time to arrive, the connection's content is still Pending.
        QTest::qWait(400);
        QCOMPARE(sheet.ModalURLConnection()->ReturnContent().Status, HTTPContent::Statuses::Pending);
    }
};

PLENMOOR_TEST(TestPublicHolidaysPage)
#include "TestPublicHolidaysPage.moc"
