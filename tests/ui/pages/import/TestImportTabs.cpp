// Both Import tabs used as a user would: the paste is previewed, ticks are changed by mouse and keyboard,
// Import stores what is ticked, and a failing insert is reported with nothing stored.
#include "ImportTestSupport.h"
#include "TestRegistry.h"

#include <QLabel>
#include <QPushButton>

using namespace ImportTest;

namespace {

// Registrar 3 has a NULL short name, which is why the checks read ShortName through IFNULL or
// filter it with ShortName > ''.
const QStringList kRegistrarDocument = {
    QStringLiteral(
        "INSERT INTO Registrars(Reg_ID, LastName, FirstName, ShortName) VALUES(1, 'Ash', 'Al', 'AA')"),
    QStringLiteral(
        "INSERT INTO Registrars(Reg_ID, LastName, FirstName, ShortName) VALUES(2, 'Birch', 'Bo', 'BB')"),
    // Made on the Registrars page with its defaults: no short name.
    QStringLiteral("INSERT INTO Registrars(Reg_ID, LastName) VALUES(3, 'New')"),
};

// Adds one stored leave for registrar 1, from 2026-03-02 to 2026-03-06, which later pastes repeat
// or leave alone.
const QStringList kLeaveDocument =
    kRegistrarDocument + QStringList{
                             QStringLiteral("INSERT INTO Leave(Reg_fID, Type, StartSQLDate, EndSQLDate) "
                                            "VALUES(1, 'Annual Leave', '2026-03-02', '2026-03-06')"),
                         };

QStringList StoredLeave() {
    // One line per stored leave as "registrar type start end", in Leave_ID order so that new rows
    // come last.
    return Select(QStringLiteral("SELECT Reg_fID || ' ' || Type || ' ' || StartSQLDate || ' ' || EndSQLDate "
                                 "FROM Leave ORDER BY Leave_ID"));
}

} // namespace

class TestImportTabs : public QObject {
    Q_OBJECT
private slots:
    void registrarPreviewTicksAndImport() {
        Page f(kRegistrarDocument);
        cc_ImportRegistrars* tab = f.regs();
        // Mixed CRLF and LF line ends, a line with no tabs and a trailing newline give four rows.
        // Cole is new and ticked. birch matches Birch BB ignoring case and stays unticked as
        // existing. The bad line and the empty last line are ignored, with no last name.
        Page::Paste(tab, QStringLiteral("Cole\tCy\tCC\r\nbirch\tBo\tbb\nBad line\n"));
        EditableListBox* list = tab->lb_Registrars();
        QCOMPARE(ColumnTexts(list, 1), QStringList({"Cole", "birch", "", ""}));
        QCOMPARE(ColumnTexts(list, 4), QStringList({"import", "exists", "ignore", "ignore"}));
        QCOMPARE(Ticks(list), QList<bool>({true, false, false, false}));
        QCOMPARE(tab->lbl_ImportRegs()->text(), QStringLiteral("1 new reg"));

        // An unusable row cannot be ticked; a stored one can, and says so.
        ClickTick(list, 2);
        // Ticking the existing birch row turns it into an import, and the count turns plural at
        // two.
        ClickTick(list, 1);
        QCOMPARE(ColumnTexts(list, 4), QStringList({"import", "import", "ignore", "ignore"}));
        QCOMPARE(Ticks(list), QList<bool>({true, true, false, false}));
        QCOMPARE(tab->lbl_ImportRegs()->text(), QStringLiteral("2 new regs"));

        // Space on the selected row unticks it.
        list->SetListIndex(0);
        list->setCurrentCell(0, 0);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(ColumnTexts(list, 4), QStringList({"ignore", "import", "ignore", "ignore"}));
        QCOMPARE(tab->lbl_ImportRegs()->text(), QStringLiteral("1 new reg"));
        QVERIFY(tab->btn_ImportRegs()->isEnabled());

        // Only birch is ticked, so it is stored as a fourth registrar with its pasted spelling
        // beside Birch. Cole, unticked, is not stored.
        QTest::mouseClick(tab->btn_ImportRegs(), Qt::LeftButton);
        QCOMPARE(f.dialogs->Texts(), QStringList({"Import successful"}));
        QCOMPARE(Select(QStringLiteral(
                     "SELECT LastName || ' ' || IFNULL(ShortName, '') FROM Registrars ORDER BY Reg_ID")),
                 QStringList({"Ash AA", "Birch BB", "New ", "birch bb"}));
        QVERIFY(Module_Database::Changed());
        // The stored row now reads as a new parse would read it; the others stay as they were.
        QCOMPARE(ColumnTexts(list, 4), QStringList({"ignore", "exists", "ignore", "ignore"}));
        QCOMPARE(tab->lbl_ImportRegs()->text(), QStringLiteral("No new regs"));
        // With no row ticked, the count reads "No new regs" and the button is disabled. Ticking
        // birch again below turns both back.
        QVERIFY(!tab->btn_ImportRegs()->isEnabled());

        ClickTick(list, 1);
        QCOMPARE(list->CellText(1, 4), QStringLiteral("import"));
        QCOMPARE(tab->lbl_ImportRegs()->text(), QStringLiteral("1 new reg"));
        QVERIFY(tab->btn_ImportRegs()->isEnabled());
    }

    // Import pressed again after an import stores only what was ticked since: nothing, then the one row.
    void importingAgainStoresEachRegistrarOnce() {
        Page f(kRegistrarDocument);
        cc_ImportRegistrars* tab = f.regs();
        Page::Paste(tab, QStringLiteral("Ash\tAl\tAA\nCole\tCy\tCC\nDale\tDi\tDD\nEast\tEd\tEE\n"));
        EditableListBox* list = tab->lb_Registrars();
        // Every new row starts ticked, so this click unticks East. Ash already exists, and the
        // empty last line is ignored.
        ClickTick(list, 3);
        QCOMPARE(ColumnTexts(list, 4), QStringList({"exists", "import", "import", "ignore", "ignore"}));
        QTest::mouseClick(tab->btn_ImportRegs(), Qt::LeftButton);
        QCOMPARE(f.dialogs->Texts(), QStringList({"Import successful"}));
        // After the import every stored row reads exists and all ticks clear, so the button is
        // disabled.
        QCOMPARE(ColumnTexts(list, 4), QStringList({"exists", "exists", "exists", "ignore", "ignore"}));
        QCOMPARE(Ticks(list), QList<bool>({false, false, false, false, false}));
        QCOMPARE(tab->lbl_ImportRegs()->text(), QStringLiteral("No new regs"));
        QVERIFY(!tab->btn_ImportRegs()->isEnabled());

        // A second press has nothing to store.
        QTest::mouseClick(tab->btn_ImportRegs(), Qt::LeftButton);
        // Texts holds every dialog so far, so an unchanged list means the press on the disabled
        // button did nothing.
        QCOMPARE(f.dialogs->Texts(), QStringList({"Import successful"}));

        ClickTick(list, 3);
        QCOMPARE(tab->lbl_ImportRegs()->text(), QStringLiteral("1 new reg"));
        QTest::mouseClick(tab->btn_ImportRegs(), Qt::LeftButton);
        QTest::mouseClick(tab->btn_ImportRegs(), Qt::LeftButton);
        // Two presses give only one more dialog: the first stores East and disables the button
        // before the second.
        QCOMPARE(f.dialogs->Texts(), QStringList({"Import successful", "Import successful"}));
        QCOMPARE(ColumnTexts(list, 4), QStringList({"exists", "exists", "exists", "exists", "ignore"}));
        // Each registrar appears once. The empty entry is registrar 3's NULL short name.
        QCOMPARE(Select(QStringLiteral("SELECT IFNULL(ShortName, '') FROM Registrars ORDER BY Reg_ID")),
                 QStringList({"AA", "BB", "", "CC", "DD", "EE"}));
    }

    // Blanks around a pasted short name and letters outside ASCII find the stored registrar on both tabs,
    // so neither a near-duplicate registrar nor an unmatched leave line results.
    void shortNamesMatchWithoutBlanksAndInAnyScript() {
        Page f({QStringLiteral("INSERT INTO Registrars(Reg_ID, LastName, FirstName, ShortName) VALUES"
                               "(1, 'Jones', 'Jo', 'JS'), (2, 'Ní Bhriain', 'Nora', 'NÍB'), "
                               "(3, 'Østergaard', 'Gry', 'ØG')")});
        cc_ImportRegistrars* regs = f.regs();
        // These short names differ from the stored ones by surrounding blanks and by case in
        // letters outside ASCII. Kane is new.
        Page::Paste(regs, QStringLiteral("Jones\tJo\tJS \n"
                                         "Ní Bhriain\tNora\tníb\n"
                                         "Østergaard\tGry\t øg\n"
                                         "Kane\tKy\t KK \n"));
        EditableListBox* list = regs->lb_Registrars();
        QCOMPARE(ColumnTexts(list, 4), QStringList({"exists", "exists", "exists", "import", "ignore"}));
        QCOMPARE(regs->lbl_ImportRegs()->text(), QStringLiteral("1 new reg"));
        QTest::mouseClick(regs->btn_ImportRegs(), Qt::LeftButton);
        // KK is stored without its blanks.
        QCOMPARE(Select(QStringLiteral("SELECT Reg_ID || ' ' || ShortName FROM Registrars ORDER BY Reg_ID")),
                 QStringList({"1 JS", "2 NÍB", "3 ØG", "4 KK"}));

        f.page->tp_Navigation()->setCurrentIndex(1);
        cc_ImportLeave* leave = f.leave();
        // The first line uses the tab-separated form and the rest the run-together form. KK
        // matches the registrar just imported, so the leave parse sees registrars stored by the
        // other tab.
        Page::Paste(leave, QStringLiteral("JS \tMar 5th, 2026\tAnnual Leave\n"
                                          "NÍBMar 9th, 2026 - Mar 10th, 2026ApprovedStudy LeaveRegistrar\n"
                                          "øgApr 1st, 2026ApprovedAnnual LeaveRegistrar\n"
                                          "KKMay 4th, 2026ApprovedExam LeaveRegistrar"));
        EditableListBox* rows = leave->lb_Import();
        // The short name column keeps the text as pasted, blanks and case included, while matching
        // ignores them.
        QCOMPARE(ColumnTexts(rows, 1), QStringList({"JS ", "NÍB", "øg", "KK"}));
        QCOMPARE(ColumnTexts(rows, 4), QStringList({"valid", "valid", "valid", "valid"}));
        QTest::mouseClick(leave->btn_ImportRecs(), Qt::LeftButton);
        // A single date gives a one-day leave with equal start and end.
        QCOMPARE(StoredLeave(),
                 QStringList({"1 Annual Leave 2026-03-05 2026-03-05", "2 Study Leave 2026-03-09 2026-03-10",
                              "3 Annual Leave 2026-04-01 2026-04-01", "4 Exam Leave 2026-05-04 2026-05-04"}));
    }

    void failingRegistrarImportIsReportedAndStoresNothing() {
        Page f(kRegistrarDocument +
               QStringList{
                   QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Registrars WHEN NEW.ShortName = "
                                  "'XX' BEGIN SELECT RAISE(ABORT, 'short name refused'); END")});
        cc_ImportRegistrars* tab = f.regs();
        // Both rows are new and ticked, and the trigger refuses only the second insert.
        Page::Paste(tab, QStringLiteral("Cole\tCy\tCC\nXeno\tXi\tXX"));
        QTest::mouseClick(tab->btn_ImportRegs(), Qt::LeftButton);
        QCOMPARE(f.dialogs->Texts(), QStringList({"An error occurred. short name refused"}));
        // Cole is not stored either, though only Xeno was refused: the import stores all ticked
        // rows or none.
        QCOMPARE(Select(QStringLiteral("SELECT ShortName FROM Registrars WHERE ShortName > ''")),
                 QStringList({"AA", "BB"}));
        // A failed import leaves the ticks as they were, so the same import can be tried again.
        QCOMPARE(Ticks(tab->lb_Registrars()), QList<bool>({true, true}));
    }

    void leavePreviewTicksAndImport() {
        Page f(kLeaveDocument);
        cc_ImportLeave* tab = f.leave();
        f.page->tp_Navigation()->setCurrentIndex(1);
        // The five lines are: a yearless range, a range with years under a lower-case short name,
        // an unknown short name, a day that does not exist, and a tab-separated yearless range
        // crossing the new year.
        Page::Paste(tab, QStringLiteral("AAMar 2nd - Mar 6thApprovedStudy LeaveRegistrar\n"
                                        "bbApr 1st, 2026 - Apr 3rd, 2026ApprovedAnnual LeaveRegistrar\n"
                                        "ZZApr 1st, 2026ApprovedAnnual LeaveRegistrar\n"
                                        "BBFeb 30th, 2026ApprovedAnnual LeaveRegistrar\n"
                                        "BB\tDec 28th - Jan 3rd\tExam Leave"));
        EditableListBox* list = tab->lb_Import();
        QCOMPARE(ColumnTexts(list, 4),
                 QStringList({"valid", "valid", "name invalid", "dates invalid", "valid"}));
        QCOMPARE(ColumnTexts(list, 3),
                 QStringList({"Study Leave", "Annual Leave", "Annual Leave", "Annual Leave", "Exam Leave"}));
        // Row tags hold the matched registrar's Reg_ID. Birch is 2 even when the dates fail, and
        // ZZ matches none, so its tag is null.
        QCOMPARE(list->RowTag(1).IntegerValue(), 2);
        QVERIFY(list->RowTag(2).IsNull());
        QCOMPARE(list->RowTag(3).IntegerValue(), 2);
        // Cell tags hold dates in SQL form. The yearless Dec 28th - Jan 3rd resolves to an end of
        // 2026-01-03 and a start a year earlier, 2025-12-28.
        QCOMPARE(list->CellTag(4, 2).StringValue(), QStringLiteral("2025-12-28"));
        QCOMPARE(list->CellTag(4, 3).StringValue(), QStringLiteral("2026-01-03"));
        // The count covers the three valid rows: 0, 1 and 4.
        QCOMPARE(tab->lbl_ImportCount()->text(), QStringLiteral("3 new records"));

        // Rows without a registrar or days cannot be ticked, so none is skipped behind the user's back.
        ClickTick(list, 2);
        ClickTick(list, 3);
        QCOMPARE(Ticks(list), QList<bool>({true, true, false, false, true}));
        ClickTick(list, 4);
        QCOMPARE(list->CellText(4, 4), QStringLiteral("ignore"));
        // The count still includes row 0, which the import then leaves out as a repeat.
        QCOMPARE(tab->lbl_ImportCount()->text(), QStringLiteral("2 new records"));

        // The first row repeats stored leave (another type, same days) and is left out.
        QTest::mouseClick(tab->btn_ImportRecs(), Qt::LeftButton);
        QCOMPARE(f.dialogs->Texts(), QStringList({"Import successful"}));
        // Only Birch's April leave is added, after the stored one.
        QCOMPARE(StoredLeave(), QStringList({"1 Annual Leave 2026-03-02 2026-03-06",
                                             "2 Annual Leave 2026-04-01 2026-04-03"}));
        QVERIFY(Module_Database::Changed());

        // The flag is cleared first to show what the next press does to it. The still-enabled
        // button answers with success again, but storing nothing leaves the flag off.
        Module_Database::SetChanged(false);
        QTest::mouseClick(tab->btn_ImportRecs(), Qt::LeftButton);
        QCOMPARE(f.dialogs->Texts(), QStringList({"Import successful", "Import successful"}));
        QCOMPARE(StoredLeave().size(), 2);
        QVERIFY(!Module_Database::Changed());
    }

    void failingLeaveImportIsReportedAndStoresNothing() {
        Page f(kLeaveDocument + QStringList{QStringLiteral(
                                    "CREATE TRIGGER refuse BEFORE INSERT ON Leave WHEN NEW.Type = 'Refused' "
                                    "BEGIN SELECT RAISE(ABORT, 'type refused'); END")});
        cc_ImportLeave* tab = f.leave();
        f.page->tp_Navigation()->setCurrentIndex(1);
        // Three valid rows, all ticked, of which only the third has the refused type.
        Page::Paste(tab, QStringLiteral("AA\tApr 1st, 2026\tAnnual Leave\n"
                                        "BB\tApr 1st, 2026\tAnnual Leave\n"
                                        "BB\tMay 1st, 2026\tRefused"));
        QTest::mouseClick(tab->btn_ImportRecs(), Qt::LeftButton);
        QCOMPARE(f.dialogs->Texts(), QStringList({"An error occurred. type refused"}));
        // The two Annual Leave rows before the refused one are not stored either, and the count
        // stays at three because the preview is untouched.
        QCOMPARE(StoredLeave(), QStringList({"1 Annual Leave 2026-03-02 2026-03-06"}));
        QCOMPARE(tab->lbl_ImportCount()->text(), QStringLiteral("3 new records"));
    }

    // An end that is there but names no day makes the row unusable rather than a leave of the first day.
    void unreadableEndIsNoOneDayLeave() {
        Page f(kLeaveDocument);
        cc_ImportLeave* tab = f.leave();
        f.page->tp_Navigation()->setCurrentIndex(1);
        // Each of the first three lines has an end that names no full day: a year alone, a word,
        // and a month with a year.
        Page::Paste(tab, QStringLiteral("BBMar 5th, 2020 - 2021ApprovedAnnual LeaveRegistrar\n"
                                        "BBMar 5th, 2020 - tbcApprovedAnnual LeaveRegistrar\n"
                                        "BBMar 5th, 2020 - Apr 2020ApprovedAnnual LeaveRegistrar\n"
                                        "BBMar 5th, 2020ApprovedStudy LeaveRegistrar"));
        EditableListBox* list = tab->lb_Import();
        QCOMPARE(ColumnTexts(list, 4),
                 QStringList({"dates invalid", "dates invalid", "dates invalid", "valid"}));
        // The singular form is used for a count of one.
        QCOMPARE(tab->lbl_ImportCount()->text(), QStringLiteral("1 new record"));
        for (int row = 0; row < 3; ++row) {
            ClickTick(list, row);
            // A click on an unusable row fills in no end date and sets no tick.
            QVERIFY(list->CellTag(row, 3).IsNull());
        }
        QCOMPARE(Ticks(list), QList<bool>({false, false, false, true}));

        QTest::mouseClick(tab->btn_ImportRecs(), Qt::LeftButton);
        QCOMPARE(f.dialogs->Texts(), QStringList({"Import successful"}));
        // Only the one-day Study Leave is stored, keeping its own year, 2020.
        QCOMPARE(StoredLeave(), QStringList({"1 Annual Leave 2026-03-02 2026-03-06",
                                             "2 Study Leave 2020-03-05 2020-03-05"}));
    }

    // A new parse reads the registrars again and starts from the paste area alone.
    void tickingTheLastStepAgainRebuildsThePreview() {
        Page f(kRegistrarDocument);
        cc_ImportRegistrars* tab = f.regs();
        Page::Paste(tab, QStringLiteral("Cole\tCy\tCC\nDale\tDi\tDD"));
        // Cole and Dale, both ticked by the paste, are stored here.
        QTest::mouseClick(tab->btn_ImportRegs(), Qt::LeftButton);
        // Unticking step 3 empties the paste area. New text and a new tick then parse from
        // scratch.
        ClickBox(tab->cb_ImportRegistrars(2));
        QCOMPARE(tab->ta_RawData()->toPlainText(), QString());
        tab->ta_RawData()->setPlainText(QStringLiteral("Cole\tCy\tcc"));
        ClickBox(tab->cb_ImportRegistrars(2));
        // There is one row and no empty extra row, since the text has no trailing newline. cc
        // matches the CC stored by the earlier import, so the registrars were read again.
        QCOMPARE(ColumnTexts(tab->lb_Registrars(), 4), QStringList({"exists"}));
        QCOMPARE(tab->lbl_ImportRegs()->text(), QStringLiteral("No new regs"));
    }
};

PLENMOOR_TEST(TestImportTabs)
#include "TestImportTabs.moc"
