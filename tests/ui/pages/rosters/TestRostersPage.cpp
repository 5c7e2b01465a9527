// The Rosters page driven as a user drives it, on the small term's document: choosing a term, ticking the
// participants, starting the roster, assigning in the grid with the counts and marks following, the keys and
// modifier keys, validation, reset, the Edit menu, help, and what a failing term leaves behind.
#include "Fixtures.h"
#include "HookGuard.h"
#include "PixelCount.h"
#include "ScriptedDialogs.h"
#include "TermFixtures.h"
#include "TestRegistry.h"

#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/Keyboard.h"
#include "core/document/Database.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/PageHost.h"
#include "ui/controls/ProgramCheckBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/SegmentedButton.h"
#include "ui/controls/win_TextArea.h"
#include "ui/grid/RosterHeaderDatesListBox.h"
#include "ui/grid/RosterHeaderListBox.h"
#include "ui/grid/RosterHeaderStatisticsListBox.h"
#include "ui/grid/RosterListBox.h"
#include "ui/grid/ShiftBevelButton.h"
#include "ui/grid/ShiftStatsCanvas.h"
#include "ui/pages/rosters/ModifierKeyTimer.h"
#include "ui/pages/rosters/cc_Rosters.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <map>
#include <memory>

using namespace TermFixtures;
using Stages = cc_Rosters::Stages;

namespace {

// The window a page is shown in, with the four Edit items and their handlers.
class TestHost : public PageHost {
public:
    // Makes the four Edit items as actions owned by mWindow, so they are deleted with it while
    // mItems keeps only plain pointers to them. It then registers itself with SetCurrent, which is
    // how the page under test finds this host instead of a real window.
    TestHost() {
        for (const char* name : {"EditCopy", "EditCut", "EditPaste", "EditUndo"}) {
            auto* item = new QAction(QString::fromLatin1(name), &mWindow);
            item->setObjectName(QString::fromLatin1(name));
            mItems[QString::fromLatin1(name)] = item;
        }
        SetCurrent(this);
    }
    // Clears the current host before the members go, so nothing looked up later can reach a host
    // that is being destroyed.
    ~TestHost() override { SetCurrent(nullptr); }

    // Looks the name up without inserting it, so an unknown name gives null and leaves the map
    // unchanged.
    QAction* MenuItem(const QString& name) const override {
        auto it = mItems.find(name);
        return it == mItems.end() ? nullptr : it->second;
    }
    // The owner object is ignored. A second handler under the same name replaces the first, so Run
    // always calls the one the page attached last.
    void AttachMenuHandler(const QString& name, QObject*, std::function<bool()> handler) override {
        mHandlers[name] = std::move(handler);
    }
    QWidget* HostWindow() override { return &mWindow; }

    // The name must be one of the four made in the constructor, because the result of MenuItem is
    // used without a null check.
    bool Enabled(const char* name) const { return MenuItem(QString::fromLatin1(name))->isEnabled(); }
    // Calls the handler the page attached and returns its result. map::at throws std::out_of_range
    // when the page never attached one for that name, so a missing handler surfaces as an
    // exception rather than a silent false.
    bool Run(const char* name) { return mHandlers.at(QString::fromLatin1(name))(); }

private:
    // Declared before the maps, so it is destroyed after them; the actions it owns therefore
    // outlive the map that points at them.
    QWidget mWindow;
    std::map<QString, QAction*> mItems;
    std::map<QString, std::function<bool()>> mHandlers;
};

// Reads one column of one term straight from the database. The column name is pasted into the SQL
// text and only the term ID is bound. The term must exist, since front() is taken on the result
// rows without checking that there are any.
QString StoredText(const char* column, qint64 termID) {
    return Module_Database::DB()
        .SelectSQL(QStringLiteral("SELECT %1 FROM Terms WHERE Term_ID = ?").arg(QLatin1String(column)),
                   {termID})
        .rows.front()[0]
        .StringValue();
}

// The grid's rect for the cell is used in the viewport's coordinates, which is where the mouse
// events below are sent.
QPoint CellCentre(RosterListBox* grid, qint64 row, qint64 column) {
    return grid->CellRect(row, column).center();
}

// Moves the pointer onto the cell before clicking, so any handler that follows the pointer sees
// the same cell the click lands on.
void ClickCell(RosterListBox* grid, qint64 row, qint64 column) {
    QTest::mouseMove(grid->viewport(), CellCentre(grid, row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, row, column));
}

// sendEvent delivers both events synchronously to the given widget, whatever has focus. This lets
// a test aim a key at a shift button or at the grid and see where the page picks it up.
void PressKey(QWidget* target, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Collects one column over every row of a header box, top to bottom.
QStringList Texts(const RosterHeaderListBox* box, int column) {
    QStringList texts;
    for (int row = 0; row < box->RowCount(); ++row)
        texts.append(box->CellValueAt(row, column));
    return texts;
}

// Gives the bottom edge in parent coordinates. The layout checks compare it with the next widget's
// y to prove that boxes stack with no gap and no overlap.
int Bottom(const QWidget* w) {
    return w->y() + w->height();
}

} // namespace

// Each slot starts from a freshly built small-term document, a new host and a keyboard source that
// reports mHeld. Cleanup tears these down in an order that keeps the page from outliving its
// window or host.
class TestRostersPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHost> mHost;
    // The page sits in a window, as in the program, so that its resizes take effect at once.
    std::unique_ptr<QWidget> mWindow;
    // Owned separately from its parent mWindow, which is why cleanup must release it before the
    // window.
    std::unique_ptr<cc_Rosters> mPage;
    // The modifier keys the page sees through Keyboard while the test runs; only Hold and init
    // change it.
    Qt::KeyboardModifiers mHeld;

    // The old page is destroyed before the new one is made, so only one page exists at a time. The
    // window is made at 1400 by 800 and shown only once per test, and each new page is put into
    // it.
    cc_Rosters* NewPage() {
        mPage.reset();
        if (!mWindow) {
            mWindow = std::make_unique<QWidget>();
            mWindow->resize(1400, 800);
            mWindow->show();
        }
        mPage = std::make_unique<cc_Rosters>(mWindow.get());
        mPage->show();
        return mPage.get();
    }

    // The rostered term is the first of two; the page opens on the second, which has no roster.
    cc_Rosters* PageOnRosteredTerm() {
        cc_Rosters* page = NewPage();
        // Setting the popup's index is what picks and loads the term, as a user's choice would.
        page->pum_Term()->setCurrentIndex(0);
        return page;
    }

    // Sets the reported modifiers, then ticks the page's modifier timer once, so the page reads
    // them at once instead of on a later tick. It needs a page to exist.
    void Hold(Qt::KeyboardModifiers keys) {
        mHeld = keys;
        mPage->RosterModifierKeyTimer()->Tick();
    }

private slots:
    // The host is made before any page, so a page built in the test finds it as the current host.
    // The keyboard source is a lambda reading mHeld, which starts with no modifiers.
    void init() {
        BuildSmallTermDocument();
        mHost = std::make_unique<TestHost>();
        mHeld = Qt::NoModifier;
        Keyboard::SetSource([this] { return mHeld; });
    }

    // The page goes before its parent window; freeing the window first would delete the page under
    // mPage and leave it to be freed twice. The host goes after the page, the keyboard source is
    // cleared, and any shared text window left by help or validation is deleted so the next test
    // starts without one.
    void cleanup() {
        mPage.reset();
        mWindow.reset();
        mHost.reset();
        Keyboard::SetSource(nullptr);
        if (win_TextArea* window = win_TextArea::Existing())
            delete window;
    }

    void opensOnTheLatestTermAndLoadsARosteredOne() {
        cc_Rosters* page = NewPage();
        // Two terms are offered, listed oldest first, and the page opens on the latest one, which
        // has no roster yet.
        QCOMPARE(page->pum_Term()->count(), 2);
        QCOMPARE(page->pum_Term()->itemText(0), QStringLiteral("2024 Term 1"));
        QCOMPARE(page->pum_Term()->SelectedRowValue(), QStringLiteral("2024 Term 2"));
        QCOMPARE(page->CurrentStage(), Stages::Create);
        QVERIFY(page->btn_Action()->isVisible());
        QCOMPARE(page->btn_Action()->text(), QStringLiteral("Create"));
        for (QWidget* hidden :
             {static_cast<QWidget*>(page->lb_Roster()), static_cast<QWidget*>(page->btn_Validate()),
              static_cast<QWidget*>(page->lbl_Mode()), static_cast<QWidget*>(page->lb_Participants())})
            QVERIFY(!hidden->isVisible());

        // Picking the first term loads its roster and moves the page to the Export stage.
        page->pum_Term()->setCurrentIndex(0);
        QCOMPARE(page->CurrentStage(), Stages::Export);
        QCOMPARE(Roster::CurrentTermID(), Small::TermID);
        // The title spans Day(0) to Day(13), the 14 days that also give the grid and the dates
        // column their 14 rows below.
        QCOMPARE(page->lbl_TitleTerm()->text(),
                 QStringLiteral("2024 Term 1 (%1 - %2)")
                     .arg(Module_Global::ShortDate(Small::Day(0)), Module_Global::ShortDate(Small::Day(13))));
        // One participant in each of the first-year, third-year and PF groups gives the total of
        // 3.
        QCOMPARE(
            page->lbl_ParticipantNumbers()->text(),
            QStringLiteral("1st Yrs: 1   2nd Yrs: 0   3rd Yrs: 1   4th Yrs: 0   PFs: 1   Total Regs: 3"));
        QCOMPARE(page->btn_Action()->text(), QStringLiteral("Export"));
        QVERIFY(page->btn_Action()->menu());
        QStringList items;
        for (QAction* item : page->btn_Action()->menu()->actions())
            items.append(item->text());
        QCOMPARE(items, (QStringList{"By Registrar (csv)", "By Shift (csv)", "By Registrar (pdf)"}));
        QVERIFY(page->lb_Roster()->isVisible() && page->btn_Validate()->isVisible());
        QVERIFY(!page->lb_Participants()->isVisible());

        // One button and one canvas per term shift, in term order, stepping down by 27; the first pressed.
        QCOMPARE(page->ShiftButtonCount(), 6);
        QCOMPARE(page->ShiftCanvasCount(), 6);
        // The upper bound is the button count less one: six buttons give 5.
        QCOMPARE(page->ShiftButtonUbound(), 5);
        const QStringList captions = {"Day Ward",    "Evening",       "Weekend Call",
                                      "Night Block", "Holiday Cover", "Theatre"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(page->bb_Shift(i)->text(), captions[i]);
            // Buttons start at 203 and step by 27, so the sixth, i = 5, sits at 338. Each canvas
            // shares its button's y.
            QCOMPARE(page->bb_Shift(i)->y(), 203 + 27 * i);
            QCOMPARE(page->sc_Shift(i)->y(), page->bb_Shift(i)->y());
            QCOMPARE(page->bb_Shift(i)->Value(), i == 0);
            QVERIFY(page->bb_Shift(i)->isVisible());
        }
        QCOMPARE(page->sc_Shift(4)->Text(), QStringLiteral("1/2"));
        QCOMPARE(page->ActiveShift()->Shift_ID(), Small::DayWard);
        // The label names the active shift together with the allocation type, which is block by
        // default.
        QCOMPARE(page->lbl_Mode()->text(), QStringLiteral("Assign Day Ward(block)"));

        // The frame: names over the grid, shift rows between, dates beside, all stacked without gaps.
        QCOMPARE(Texts(page->lb_Registrars(), 1), (QStringList{"Brown*", "Ben", "3"}));
        // The header rows follow term shift order, so row 3 is the fourth shift, Night Block.
        QCOMPARE(page->lb_HeaderFields()->CellValueAt(3, 0), QStringLiteral("Night Block"));
        QCOMPARE(page->lb_Header()->CellValueAt(0, 0), QStringLiteral("1"));
        QCOMPARE(page->lb_Dates()->RowCount(), 14);
        QCOMPARE(page->lb_Roster()->RowCount(), 14);
        QCOMPARE(page->lb_Header()->y(), Bottom(page->lb_Registrars()));
        QCOMPARE(page->lb_HeaderFields()->y(), Bottom(page->lb_RegistrarFields()));
        QCOMPARE(page->lb_Roster()->y(), Bottom(page->lb_Header()));
        QCOMPARE(page->lb_Dates()->y(), Bottom(page->lb_HeaderFields()));
        QCOMPARE(page->lb_Dates()->y(), page->lb_Roster()->y());
        // The grid ends 20 pixels above the page's bottom edge.
        QCOMPARE(Bottom(page->lb_Roster()), page->height() - 20);
        QCOMPARE(page->btn_resetTerm()->y(), Bottom(page->bb_Shift(5)) + 10);
        // The reset button sits 10 pixels below the last shift button, and the slider 20 below the
        // reset button.
        QCOMPARE(page->sl_ColumnWidth()->y(), Bottom(page->btn_resetTerm()) + 20);

        // A taller and wider page keeps that order and fits the grid to the new height.
        page->resize(1300, 700);
        QCOMPARE(page->lb_Roster()->y(), Bottom(page->lb_Header()));
        QCOMPARE(page->lb_Dates()->y(), page->lb_Roster()->y());
        // At a height of 700 the grid and the dates column both end at 680, again 20 above the
        // bottom.
        QCOMPARE(Bottom(page->lb_Roster()), 680);
        QCOMPARE(Bottom(page->lb_Dates()), 680);
        QCOMPARE(page->lb_Roster()->width(), 759 + 200);
        QCOMPARE(page->btn_resetTerm()->y(), Bottom(page->bb_Shift(5)) + 10);
        QCOMPARE(page->sl_ColumnWidth()->y(), Bottom(page->btn_resetTerm()) + 20);
    }

    void participantsAreTickedAndTheTermIsWrittenAtStart() {
        // Term 2 runs from 2024-02-19 to 2024-03-03.
        Fixtures::Exec({
            // Dunn is away for the whole of term 2; Adams's leave misses its first day; two rows that
            // together cover the term do not count either.
            QStringLiteral("INSERT INTO Leave VALUES (10, 40, 'Annual Leave', '2024-02-10', '2024-03-10'),"
                           "(11, 12, 'Annual Leave', '2024-02-20', '2024-03-03'),"
                           "(12, 7, 'Annual Leave', '2024-02-19', '2024-02-25'),"
                           "(13, 7, 'Study Leave', '2024-02-26', '2024-03-03')"),
            // A shift of no term type is left out.
            QStringLiteral("INSERT INTO Shifts VALUES (9, 'Odd', 'OD', 8, '', 0, 1, 0, 0, 31)"),
        });
        // Clearing the flag here lets the checks below show that the Create click leaves it clear
        // and only Start sets it.
        Module_Database::SetChanged(false);
        cc_Rosters* page = NewPage();
        {
            // Scoped so that only the Create click is counted; it must write nothing.
            WriteCounter writes;
            page->btn_Action()->click();
            QCOMPARE(writes.Total(), 0);
        }
        QVERIFY(!Module_Database::Changed());
        QCOMPARE(page->CurrentStage(), Stages::Start);
        QCOMPARE(page->btn_Action()->text(), QStringLiteral("Start"));
        EditableListBox* list = page->lb_Participants();
        QVERIFY(list->isVisible());
        // Four registrars are listed. Dunn is still shown but unticked, because one leave row
        // covers the whole term.
        QCOMPARE(list->RowCount(), 4);
        // The design's "20,*,40", the check column included, however wide the style's headings like to be.
        QCOMPARE(list->columnWidth(0), 20);
        QCOMPARE(list->columnWidth(2), 40);
        // The name column takes what is left of the viewport after 20 + 40, so at a viewport width
        // of 500 it would be 440.
        QCOMPARE(list->columnWidth(1), list->viewport()->width() - 60);
        // Before Start the list runs by year descending: 5, 3, 2, 1.
        const struct {
            QString name;
            QString year;
            bool ticked;
        } rows[] = {{"Chen, Cara", "5", true},
                    {"Brown, Ben", "3", true},
                    {"Dunn, Dee", "2", false},
                    {"Adams, Alice", "1", true}};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(list->CellText(row, 1), rows[row].name);
            QCOMPARE(list->CellText(row, 2), rows[row].year);
            QCOMPARE(list->CellCheck(row, 0), rows[row].ticked);
        }
        QCOMPARE(page->lbl_SelectedNo()->text(), QStringLiteral("3 Selected"));

        // Select All ticks all, clearing it none; a single tick is counted.
        page->chk_SelectAll()->click();
        QCOMPARE(page->lbl_SelectedNo()->text(), QStringLiteral("4 Selected"));
        page->chk_SelectAll()->click();
        QCOMPARE(page->lbl_SelectedNo()->text(), QStringLiteral("0 Selected"));
        // Setting a check does not recount by itself here; emitting CellAction for the cell is
        // what brings the label to 1.
        list->SetCellCheck(3, 0, true);
        emit list->CellAction(3, 0);
        QCOMPARE(page->lbl_SelectedNo()->text(), QStringLiteral("1 Selected"));
        // These two ticks are set without the signal, yet Start below writes three participants.
        // Start therefore reads the ticks themselves and not the label's count.
        list->SetCellCheck(0, 0, true);
        list->SetCellCheck(1, 0, true);

        // Captures any dialog the Start click raises; a successful start raises none.
        ScriptedDialogsGuard dialogs;
        page->btn_Action()->click();
        QCOMPARE(dialogs->Texts(), QStringList());
        QCOMPARE(page->CurrentStage(), Stages::Export);
        QVERIFY(Module_Database::Changed());
        // Year ascending: Adams, Brown, Chen; Dunn was not ticked.
        QCOMPARE(StoredText("Participants", Small::UnrosteredTermID),
                 QStringLiteral(
                     "[{\"LastName\":\"Adams\",\"FirstName\":\"Alice\",\"Level\":1,\"Transition\":\"start\","
                     "\"Notes\":\"\",\"Reg_ID\":12,\"TermLeave\":{}},"
                     "{\"LastName\":\"Brown\",\"FirstName\":\"Ben\",\"Level\":3,\"Transition\":\"mid\","
                     "\"Notes\":\"Part-time\",\"Reg_ID\":7,\"TermLeave\":{}},"
                     "{\"LastName\":\"Chen\",\"FirstName\":\"Cara\",\"Level\":5,\"Transition\":\"start\","
                     "\"Notes\":\"\",\"Reg_ID\":30,\"TermLeave\":{}}]"));
        // Each arg call fills the lowest-numbered placeholders still left, and the two-string
        // overload fills two at once. So arg(1) fills %1, arg("Day Ward", "DW") fills %2 and %3,
        // and the last arg fills %9.
        const QString shift = QStringLiteral(
            "{\"Shift_ID\":%1,\"Name\":\"%2\",\"ShortName\":\"%3\",\"Type\":%4,\"ShiftTime\":\"%5\","
            "\"BlockStartDay\":%6,\"Duration\":%7,\"BlockDaysPre\":0,\"BlockDaysPost\":%8,\"Participants\":%"
            "9}");
        // Stored in term order 1, 6, 2, 3, 4, 5. Shift 9 from the setup is absent because it has
        // no term type.
        const QStringList shifts = {
            shift.arg(1).arg("Day Ward", "DW").arg(496).arg("08:00-16:00").arg(0).arg(1).arg(0).arg(31),
            shift.arg(6).arg("Evening", "EV").arg(496).arg("16:00-22:00").arg(0).arg(1).arg(0).arg(31),
            shift.arg(2).arg("Weekend Call", "WE").arg(12).arg("").arg(7).arg(2).arg(0).arg(31),
            shift.arg(3).arg("Night Block", "NB").arg(510).arg("22:00-08:00").arg(2).arg(5).arg(2).arg(28),
            shift.arg(4).arg("Holiday Cover", "PH").arg(2).arg("").arg(0).arg(1).arg(0).arg(30),
            shift.arg(5).arg("Theatre", "TH").arg(497).arg("08:00-12:00").arg(0).arg(1).arg(0).arg(31)};
        QCOMPARE(StoredText("Shifts", Small::UnrosteredTermID),
                 QLatin1Char('[') + shifts.join(',') + QLatin1Char(']'));
        QStringList days;
        // Every day of term 2 from 2024-02-19 to 2024-03-03 inclusive, 14 days, gets one empty
        // slot per term shift, in the same order as the shifts.
        for (QDate day(2024, 2, 19); day <= QDate(2024, 3, 3); day = day.addDays(1)) {
            QStringList daySlots;
            for (int id : {1, 6, 2, 3, 4, 5})
                daySlots.append(QStringLiteral("{\"Shift_ID\":%1,\"AllocatedReg\":null}").arg(id));
            days.append(QStringLiteral("\"%1\":[%2]").arg(Module_Global::SQLDate(day), daySlots.join(',')));
        }
        QCOMPARE(StoredText("DailyRoster", Small::UnrosteredTermID),
                 QLatin1Char('{') + days.join(',') + QLatin1Char('}'));

        // The grid works on the term read back: its columns follow the stored order.
        QCOMPARE(page->lb_Roster()->RowCount(), 14);
        // After Start the grid's columns run in stored order, so Adams, the first-year, comes
        // first.
        QCOMPARE(Texts(page->lb_Registrars(), 0).first(), QStringLiteral("Adams"));
    }

    void startRefusesWithoutWriting() {
        // Each case builds its own document, applies its setup, ticks all or none of the
        // participants, and expects one dialog, no write and the page still at Start.
        const struct {
            const char* setUp;
            bool tickAll;
            QString message;
        } cases[] = {
            {"", false, QStringLiteral("There are no registrars selected!")},
            {"UPDATE Terms SET StartDate = '2024-03-04' WHERE Term_ID = 2", true,
             QStringLiteral("Error. Term start is after term end")},
            {"UPDATE Terms SET StartDate = NULL, EndDate = '' WHERE Term_ID = 2", true,
             QStringLiteral("An error occurred. ")},
        };
        for (const auto& c : cases) {
            BuildSmallTermDocument();
            // The first case needs no setup; its failure comes from ticking nobody.
            if (qstrlen(c.setUp) > 0)
                Fixtures::Exec({QString::fromLatin1(c.setUp)});
            Module_Database::SetChanged(false);
            cc_Rosters* page = NewPage();
            // This first click only moves from Create to Start, which shows the participant list
            // to tick.
            page->btn_Action()->click();
            for (int row = 0; row < page->lb_Participants()->RowCount(); ++row)
                page->lb_Participants()->SetCellCheck(row, 0, c.tickAll);
            ScriptedDialogsGuard dialogs;
            WriteCounter writes;
            page->btn_Action()->click();
            // Exactly one dialog is shown. Its text is matched by prefix, so details after the
            // message may vary.
            QCOMPARE(dialogs->Texts().size(), 1);
            QVERIFY2(dialogs->Texts().first().startsWith(c.message), qPrintable(dialogs->Texts().first()));
            QCOMPARE(writes.Total(), 0);
            QVERIFY(!Module_Database::Changed());
            QCOMPARE(page->CurrentStage(), Stages::Start);
            // The list was sorted by year for the attempt.
            QCOMPARE(page->lb_Participants()->CellText(0, 2), QStringLiteral("1"));
        }
    }

    void assigningInTheGridUpdatesCountsMarksAndCanvases() {
        cc_Rosters* page = PageOnRosteredTerm();
        RosterListBox* grid = page->lb_Roster();
        // A freshly loaded term has nothing to undo.
        QVERIFY(!mHost->Enabled("EditUndo"));
        // Day Ward to Brown on Wednesday 2024-02-07.
        ClickCell(grid, 2, 1);
        // The cell shows the short name of the active shift, Day Ward.
        QCOMPARE(grid->CellValueAt(2, 1), QStringLiteral("DW"));
        // Brown's Day Ward count in the header goes from 1 to 2. Undo below brings it back to 1.
        QCOMPARE(page->lb_Header()->CellValueAt(0, 1), QStringLiteral("2"));
        QCOMPARE(page->sc_Shift(0)->Text(), QStringLiteral("3/9"));
        // The change is written to the stored roster at once, with Brown as registrar 7.
        QVERIFY(StoredText("DailyRoster", Small::TermID)
                    .contains(QStringLiteral("\"2024-02-07\":[{\"Shift_ID\":1,\"AllocatedReg\":7}")));
        QVERIFY(mHost->Enabled("EditUndo"));
        // The dates column marks the day as held.
        const QImage dates = page->lb_Dates()->viewport()->grab().toImage();
        // A 14-pixel-wide strip at the left of row 2 of the dates viewport; more than 3 pixels
        // within 30 of the green must appear there.
        const QRect mark(0, 2 * page->lb_Dates()->RowHeight(), 14, page->lb_Dates()->RowHeight() - 1);
        QVERIFY(CountNear(dates, mark, QColor(0x3C, 0xB4, 0x4B), 30) > 3);

        // Undo through the Edit menu puts everything back.
        QVERIFY(mHost->Run("EditUndo"));
        QCOMPARE(grid->CellValueAt(2, 1), QString());
        QCOMPARE(page->lb_Header()->CellValueAt(0, 1), QStringLiteral("1"));
        QCOMPARE(page->sc_Shift(0)->Text(), QStringLiteral("2/9"));
        QVERIFY(!mHost->Enabled("EditUndo"));
    }

    // After every kind of change the counts above the grid and the statistics canvases show what counting
    // afresh from the model shows, though only what the change names is recounted.
    void countsFollowEveryKindOfChange() {
        cc_Rosters* page = PageOnRosteredTerm();
        RosterListBox* grid = page->lb_Roster();
        RosterHeaderStatisticsListBox* header = page->lb_Header();
        // Recounts every header cell from the model, where a zero count must show as an empty
        // cell. It also rebuilds a fresh canvas for each shift and compares its text, and step
        // names the change in any failure message.
        const auto agree = [&](const char* step) {
            for (int row = 0; row < header->RowCount(); ++row) {
                for (int column = 0; column < header->ColumnCount(); ++column) {
                    const auto count = static_cast<qint64>(Roster::Reg(QStringLiteral("index"), column)
                                                               ->TotalAllocations(*header->RowShift(row)));
                    QVERIFY2(header->CellValueAt(row, column) == (count ? QString::number(count) : QString()),
                             step);
                }
            }
            for (qint64 i = 0; i < page->ShiftCanvasCount(); ++i) {
                Roster::ShiftStatsCanvas fresh;
                fresh.Initialize(page->sc_Shift(i)->SourceShift->Shift_ID());
                QVERIFY2(page->sc_Shift(i)->Text() == fresh.Text(), step);
            }
        };
        // Holds Ctrl and drags from one cell to another; the copy and cut that follow act on the
        // range this marks.
        const auto drag = [&](qint64 row0, qint64 column0, qint64 row1, qint64 column1) {
            Hold(Qt::ControlModifier);
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, row0, column0));
            QTest::mouseMove(grid->viewport(), CellCentre(grid, row1, column1));
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, row1, column1));
        };
        ClickCell(grid, 2, 1); // Day Ward to Brown
        agree("click");
        Hold(Qt::ShiftModifier);
        // With Shift held the click assigns leave instead of a shift.
        ClickCell(grid, 0, 0); // Adams' Day Ward becomes "OFF"
        agree("leave click");
        // Copies rows 2 to 3 across all three columns, then marks the single cell at row 8, column
        // 0, as the place to paste.
        drag(2, 0, 3, 2);
        QVERIFY(mHost->Run("EditCopy"));
        drag(8, 0, 8, 0);
        QVERIFY(mHost->Run("EditPaste"));
        agree("paste");
        drag(2, 0, 2, 2);
        QVERIFY(mHost->Run("EditCut"));
        agree("cut");
        // The two undos take back the cut and then the paste, in reverse order.
        QVERIFY(mHost->Run("EditUndo"));
        agree("undo of the cut");
        QVERIFY(mHost->Run("EditUndo"));
        agree("undo of the paste");
        Hold(Qt::NoModifier);
        // Releasing the modifiers first lets the click on the Evening cell assign and not select.
        page->bb_Shift(1)->click(); // Evening
        ClickCell(grid, 3, 2);
        agree("second click");
        // The grid's own reset, not the page's button: the undo after it still reports success,
        // whereas the page's reset below empties the snapshots.
        grid->ResetRoster();
        agree("reset");
        QVERIFY(mHost->Run("EditUndo"));
        agree("undo after the reset");
    }

    void keysAndModifierKeysSteerTheGrid() {
        cc_Rosters* page = PageOnRosteredTerm();
        RosterListBox* grid = page->lb_Roster();
        // Arrow keys reach the page from the grid and from a focused shift button alike.
        PressKey(page->bb_Shift(0), Qt::Key_Up);
        QCOMPARE(page->ActiveShift()->Shift_ID(), Small::DayWard);
        // The key reaches the page from the grid. The grid, the header, the dates column and the
        // label all follow the new shift.
        PressKey(grid, Qt::Key_Down);
        QCOMPARE(page->ActiveShift()->Shift_ID(), Small::Evening);
        QVERIFY(!page->bb_Shift(0)->Value() && page->bb_Shift(1)->Value());
        QCOMPARE(grid->ActiveShift()->Shift_ID(), Small::Evening);
        QCOMPARE(page->lb_Header()->ActiveShiftId(), Small::Evening);
        QCOMPARE(page->lb_Dates()->ActiveShift()->Shift_ID(), Small::Evening);
        QCOMPARE(page->lbl_Mode()->text(), QStringLiteral("Assign Evening(block)"));
        // Six Downs from the second shift stop on Theatre, the last one.
        for (int i = 0; i < 6; ++i)
            PressKey(page->bb_Shift(1), Qt::Key_Down);
        QCOMPARE(page->ActiveShift()->Shift_ID(), Small::Theatre);
        // A click on a button presses it alone.
        page->bb_Shift(2)->click();
        QCOMPARE(page->ActiveShift()->Shift_ID(), Small::WeekendCall);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(page->bb_Shift(i)->Value(), i == 2);

        // Right moves rule validation to segment 1, which turns rule checks off. A second Right
        // keeps it there.
        PressKey(grid, Qt::Key_Right);
        QCOMPARE(page->sb_RuleValidation()->SelectedSegmentIndex(), 1);
        QVERIFY(!grid->ValidateRules());
        PressKey(grid, Qt::Key_Right);
        QVERIFY(!grid->ValidateRules());
        // Left sent to a segment button still reaches the page and turns the rules back on.
        PressKey(page->sb_RuleValidation()->SegmentButton(1), Qt::Key_Left);
        QCOMPARE(page->sb_RuleValidation()->SelectedSegmentIndex(), 0);
        QVERIFY(grid->ValidateRules());

        // Segment 1 of the allocation type switches from block to single assignment, and the label
        // shows it.
        emit page->sb_AllocationType()->Pressed(1);
        QVERIFY(!grid->AssignShiftBlocks());
        QCOMPARE(page->lbl_Mode()->text(), QStringLiteral("Assign Weekend Call(single)"));

        // Shift and Ctrl within one tick end in selection; releasing Shift alone returns to assigning.
        Hold(Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(grid->Mode(), RosterListBox::Modes::SelectShifts);
        QCOMPARE(page->lbl_Mode()->text(), QStringLiteral("Select shifts"));
        Hold(Qt::ControlModifier);
        QCOMPARE(grid->Mode(), RosterListBox::Modes::AssignShift);
        // Going through no modifiers first makes Shift the only change seen on the next tick.
        Hold(Qt::NoModifier);
        Hold(Qt::ShiftModifier);
        QCOMPARE(grid->Mode(), RosterListBox::Modes::AssignLeave);
        QCOMPARE(page->lbl_Mode()->text(), QStringLiteral("Assign Leave"));
        // Alt is not one of the modifiers the page reacts to, so assigning resumes.
        Hold(Qt::AltModifier);
        QCOMPARE(grid->Mode(), RosterListBox::Modes::AssignShift);

        // The page takes every key press but never a shortcut, so Ctrl+S still reaches the menu.
        for (QWidget* target : {static_cast<QWidget*>(page), static_cast<QWidget*>(grid),
                                static_cast<QWidget*>(page->bb_Shift(0))}) {
            // The override starts out ignored. Leaving it ignored lets Qt go on to the shortcut,
            // while the plain letter press must be accepted so that it stops at the target.
            QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
            override.ignore();
            QApplication::sendEvent(target, &override);
            QVERIFY(!override.isAccepted());
            QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(target, &letter);
            QVERIFY(letter.isAccepted());
        }

        // Outside the roster stage neither keys nor modifiers change anything.
        page->pum_Term()->setCurrentIndex(1);
        QCOMPARE(page->CurrentStage(), Stages::Create);
        // In the Create stage, holding Ctrl leaves the grid assigning.
        Hold(Qt::ControlModifier);
        QCOMPARE(grid->Mode(), RosterListBox::Modes::AssignShift);
    }

    void validationReportsAndLeavingClearsTheFindings() {
        // Adams (year 1) holds the holiday shift, which is open to years 2 to 5 only.
        std::vector<Small::Holder> holders = Small::StoredHolders();
        holders.push_back({QStringLiteral("2024-02-17"), Small::HolidayCover, Small::Adams});
        // The roster is rewritten with the extra holder before the page loads the term.
        Module_Database::DB().ExecuteSQL(QStringLiteral("UPDATE Terms SET DailyRoster = ? WHERE Term_ID = 1"),
                                         {Small::DailyRosterText(holders)});
        cc_Rosters* page = PageOnRosteredTerm();
        RosterListBox* grid = page->lb_Roster();
        // An assignment before validating puts a step on the undo stack, so the empty stack
        // checked below shows that validation cleared it.
        ClickCell(grid, 2, 1);
        // Kept to compare object identity: the same object after Exit Validation means nothing was
        // reloaded.
        const auto registrar = Roster::Reg(QStringLiteral("index"), 0);
        page->btn_Validate()->click();
        QCOMPARE(page->CurrentStage(), Stages::Validation);
        QCOMPARE(grid->Mode(), RosterListBox::Modes::ValidationView);
        QVERIFY(grid->RosterSnapshots().empty());
        QVERIFY(!mHost->Enabled("EditUndo"));
        QVERIFY(page->btn_ExitValidation()->isVisible());
        QVERIFY(!page->bb_Shift(0)->isVisible());
        QVERIFY(grid->HighlightMarkerCount() > 0);
        win_TextArea* window = win_TextArea::Existing();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Validation Report"));
        QCOMPARE(window->size(), QSize(600, 600));
        const QStringList report = window->ta_Info()->toPlainText().split(QLatin1Char('\n'));
        // The report is a heading line, a blank line and then one line per finding, so findings =
        // line count − 2.
        const qsizetype findings = report.size() - 2;
        QVERIFY(findings > 0);
        QCOMPARE(report[0], QStringLiteral("%1 issues found.").arg(findings));
        QCOMPARE(report[1], QString());
        // Modifier keys leave the validation view alone.
        Hold(Qt::ShiftModifier);
        QCOMPARE(grid->Mode(), RosterListBox::Modes::ValidationView);
        Hold(Qt::NoModifier);

        // Exit Validation goes back without reloading, assigning again, findings gone.
        page->btn_ExitValidation()->click();
        QCOMPARE(page->CurrentStage(), Stages::Export);
        QCOMPARE(grid->Mode(), RosterListBox::Modes::AssignShift);
        QCOMPARE(grid->HighlightMarkerCount(), 0);
        QCOMPARE(grid->TooltipMarkerCount(), 0);
        QVERIFY(!page->PostValidation());
        QCOMPARE(Roster::Reg(QStringLiteral("index"), 0), registrar);
        // Leaving validation keeps the report window open.
        QVERIFY(win_TextArea::Existing());
        // Picking another term from the validation view ends it too; coming back loads the term again.
        page->btn_Validate()->click();
        page->pum_Term()->setCurrentIndex(1);
        QCOMPARE(page->CurrentStage(), Stages::Create);
        QCOMPARE(grid->Mode(), RosterListBox::Modes::AssignShift);
        QCOMPARE(grid->HighlightMarkerCount(), 0);
        page->pum_Term()->setCurrentIndex(0);
        QCOMPARE(page->CurrentStage(), Stages::Export);
        // A new registrar object shows the term was loaded again on the way back.
        QVERIFY(Roster::Reg(QStringLiteral("index"), 0) != registrar);
    }

    void resetAsksThenClearsEverything() {
        cc_Rosters* page = PageOnRosteredTerm();
        ClickCell(page->lb_Roster(), 2, 1);
        Module_Database::SetChanged(false);
        const QString before = StoredText("DailyRoster", Small::TermID);
        ScriptedDialogsGuard dialogs;
        // Cancel first: the dialog must appear, and nothing may change.
        dialogs->NextAlert(Dialogs::Cancel);
        page->btn_resetTerm()->click();
        QCOMPARE(dialogs->shown().size(), std::size_t(1));
        const auto& asked = dialogs->shown().front();
        QCOMPARE(asked.message, QStringLiteral("Do you really want to clear the roster?"));
        QCOMPARE(asked.explanation, QStringLiteral("The current term will be reset to blank."));
        QCOMPARE(asked.icon, Dialogs::Icon::Caution);
        QCOMPARE(asked.buttons.first(), QStringLiteral("Proceed"));
        QCOMPARE(StoredText("DailyRoster", Small::TermID), before);
        QVERIFY(!Module_Database::Changed());
        // The assignment made above can still be undone after the cancelled reset.
        QVERIFY(mHost->Enabled("EditUndo"));

        // Answers with the action button this time, which carries out the reset.
        dialogs->NextAlert(Dialogs::Action);
        page->btn_resetTerm()->click();
        QVERIFY(Module_Database::Changed());
        QVERIFY(!StoredText("DailyRoster", Small::TermID).contains(QStringLiteral("\"AllocatedReg\":7")));
        // Every slot is emptied: 14 days × 6 shifts = 84 null slots.
        QCOMPARE(StoredText("DailyRoster", Small::TermID).count(QStringLiteral("\"AllocatedReg\":null")),
                 14 * 6);
        // The reset also removes the "OFF" marks kept in the participants.
        QVERIFY(!StoredText("Participants", Small::TermID).contains(QStringLiteral("\"OFF\"")));
        // The undo stack is empty: the term was reset to blank.
        QVERIFY(page->lb_Roster()->RosterSnapshots().empty());
        QVERIFY(!mHost->Enabled("EditUndo"));
        // Each canvas count starts at 0, whatever its total after the slash.
        for (int i = 0; i < 6; ++i)
            QVERIFY(page->sc_Shift(i)->Text().startsWith(QStringLiteral("0/")));
        // Brown's column of the header is empty on all six shift rows.
        QCOMPARE(Texts(page->lb_Header(), 1), QStringList(6, QString()));
        // Other leave stays: Brown's annual leave on the term's first day.
        QCOMPARE(page->lb_Roster()->CellValueAt(0, 1),
                 Roster::Reg(QStringLiteral("index"), 1)->Allocation(Small::Day(0))->ToString());
        // The cell is not empty, so the check above compares real leave and not two empty strings.
        QVERIFY(!page->lb_Roster()->CellValueAt(0, 1).isEmpty());
    }

    void editMenuFollowsTheSelectionAndTheClipboard() {
        cc_Rosters* page = PageOnRosteredTerm();
        RosterListBox* grid = page->lb_Roster();
        for (const char* item : {"EditCopy", "EditCut", "EditPaste", "EditUndo"})
            QVERIFY(!mHost->Enabled(item));
        Hold(Qt::ControlModifier);
        // Dragging with Ctrl held marks the two-by-two block from row 0, column 0 to row 1, column
        // 1.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 0, 0));
        QTest::mouseMove(grid->viewport(), CellCentre(grid, 1, 1));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, 1, 1));
        QVERIFY(mHost->Enabled("EditCopy") && mHost->Enabled("EditCut"));
        // Paste stays disabled until something has been copied.
        QVERIFY(!mHost->Enabled("EditPaste"));
        QVERIFY(mHost->Run("EditCopy"));
        QVERIFY(mHost->Enabled("EditPaste"));
        QVERIFY(mHost->Run("EditCut"));
        // Cell (0, 0) held Adams's Day Ward on 2024-02-05; cutting it empties that cell and drops
        // Adams's count to nothing.
        QCOMPARE(grid->CellValueAt(0, 0), QString());
        QCOMPARE(page->lb_Header()->CellValueAt(0, 0), QString());
        QVERIFY(mHost->Enabled("EditUndo"));
        QVERIFY(mHost->Run("EditUndo"));
        QCOMPARE(grid->CellValueAt(0, 0), QStringLiteral("DW"));
        QCOMPARE(page->lb_Header()->CellValueAt(0, 0), QStringLiteral("1"));
        Hold(Qt::NoModifier);
        // Releasing Ctrl ends the selection, so Copy is disabled again.
        QVERIFY(!mHost->Enabled("EditCopy"));
    }

    void helpShowsItsTextInTheSharedWindow() {
        cc_Rosters* page = PageOnRosteredTerm();
        page->bb_Help()->click();
        win_TextArea* window = win_TextArea::Existing();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Help"));
        QCOMPARE(window->size(), QSize(600, 600));
        const QStringList lines = window->ta_Info()->toPlainText().split(QLatin1Char('\n'));
        // The help text has 27 lines, and the checks sample the heading, a blank line and several
        // bullets.
        QCOMPARE(lines.size(), 27);
        QCOMPARE(lines[0], QStringLiteral("MODES"));
        QCOMPARE(lines[5], QString());
        QCOMPARE(lines[11], QStringLiteral("\u2022 Press and hold ctrl"));
        QCOMPARE(lines[13], QStringLiteral("\u2022 ctrl+X to cut shifts"));
        QCOMPARE(lines[20], QStringLiteral("\u2022 Use \u2190/\u2192 keys to toggle rule validation"));
        QCOMPARE(lines[26], QStringLiteral("\u2022 Finally, assign all the single shifts"));
        // The validation report then takes the same window.
        page->btn_Validate()->click();
        // The report reuses the window help opened, replacing its title and text.
        QCOMPARE(win_TextArea::Existing(), window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Validation Report"));
    }

    void scrollingColumnWidthAndYearColours() {
        cc_Rosters* page = PageOnRosteredTerm();
        // Shrinking the page makes both of the grid's scroll bars take effect.
        page->resize(500, 380);
        RosterListBox* grid = page->lb_Roster();
        QVERIFY(grid->verticalScrollBar()->maximum() > 40);
        // Vertical scrolling is kept in step both ways between the grid and the dates column.
        grid->verticalScrollBar()->setValue(40);
        QCOMPARE(page->lb_Dates()->verticalScrollBar()->value(), 40);
        page->lb_Dates()->verticalScrollBar()->setValue(18);
        QCOMPARE(grid->verticalScrollBar()->value(), 18);

        page->sl_ColumnWidth()->setValue(80);
        // The slider sets one width for every column of the registrar header, the statistics
        // header and the grid; the dates column stays a single column.
        QCOMPARE(page->lb_Registrars()->ColumnWidths(), QStringLiteral("80,80,80"));
        QCOMPARE(page->lb_Header()->ColumnWidths(), QStringLiteral("80,80,80"));
        QCOMPARE(grid->ColumnWidth(), 80);
        QCOMPARE(page->lb_Dates()->ColumnCount(), 1);
        QVERIFY(grid->horizontalScrollBar()->maximum() > 30);
        // Horizontal scrolling of the grid carries both header boxes with it.
        grid->horizontalScrollBar()->setValue(30);
        QCOMPARE(page->lb_Header()->horizontalScrollBar()->value(), 30);
        QCOMPARE(page->lb_Registrars()->horizontalScrollBar()->value(), 30);

        // The wheel over a header box scrolls the grid, which the boxes then follow.
        grid->verticalScrollBar()->setValue(0);
        // One notch down, a delta of −120, sent over the header's viewport. The grid takes it and
        // moves three rows, and the header's own vertical bar stays at 0.
        QWheelEvent wheel(QPointF(5, 5), page->lb_Header()->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page->lb_Header()->viewport(), &wheel);
        QCOMPARE(grid->verticalScrollBar()->value(), 3 * grid->RowHeight());
        QCOMPARE(page->lb_Dates()->verticalScrollBar()->value(), 3 * grid->RowHeight());
        QCOMPARE(page->lb_Header()->verticalScrollBar()->value(), 0);

        // A reload lays the columns out at 50 again; the slider keeps its value.
        page->pum_Term()->setCurrentIndex(1);
        page->pum_Term()->setCurrentIndex(0);
        // The widths return to 50 per column on reload even though the slider still reads 80.
        QCOMPARE(page->lb_Registrars()->ColumnWidths(), QStringLiteral("50,50,50"));
        QCOMPARE(grid->ColumnWidth(), 50);
        QCOMPARE(page->sl_ColumnWidth()->value(), 80);

        // Year colours over all three header rows: year 1 green, years 2 to 4 blue, PF red.
        const QImage header = page->lb_Registrars()->viewport()->grab().toImage();
        const struct {
            int column;
            QColor colour;
        } years[] = {
            {0, QColor(0xAA, 0xFF, 0xAA)}, {1, QColor(0xAA, 0xAA, 0xFF)}, {2, QColor(0xFF, 0xAA, 0xAA)}};
        for (const auto& year : years) {
            for (int row = 0; row < 3; ++row) {
                // Samples a point 2 pixels inside each 50-wide column on each of the three header
                // rows. The single pixel there must lie within 3 of the expected colour, and on
                // failure the colour seen is reported.
                const QPoint inside(year.column * 50 + 2, row * page->lb_Registrars()->RowHeight() + 2);
                const QColor seen = header.pixelColor(inside);
                QVERIFY2(CountNear(header, QRect(inside, QSize(1, 1)), year.colour, 3) == 1,
                         qPrintable(seen.name()));
            }
        }
    }

    // The terminal stays quiet on key releases unless the page's trace lines are asked for.
    void keyReleasesAreTracedOnlyWhenAskedFor() {
        cc_Rosters* page = PageOnRosteredTerm();
        // Static because the handler lambda captures nothing, which it must not do to convert to
        // the plain function pointer qInstallMessageHandler takes.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { lines.append(message); });
        // Restores the earlier handler and clears the filter rules when the test leaves this
        // scope, including on a failed check.
        HookGuard restore([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });
        const auto release = [](QWidget* target) {
            QKeyEvent key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(target, &key);
        };
        release(page);
        release(page->lb_Roster());
        // With no filter rule set, releases on neither the page nor the grid produce a line.
        QCOMPARE(lines, QStringList());
        // Turning on the page's debug category makes a release on the page print one trace line.
        QLoggingCategory::setFilterRules(QStringLiteral("plenmoor.rosters.debug=true"));
        release(page);
        QCOMPARE(lines, QStringList{QStringLiteral("cc_Rosters key up a")});
    }

    void aTermPickedAgainStartsFromItsFirstShift() {
        cc_Rosters* page = PageOnRosteredTerm();
        page->bb_Shift(3)->click();
        QCOMPARE(page->ActiveShift()->Shift_ID(), Small::NightBlock);
        // Switching to the other term and back reloads the first one.
        page->pum_Term()->setCurrentIndex(1);
        page->pum_Term()->setCurrentIndex(0);
        QCOMPARE(page->ShiftButtonCount(), 6);
        QCOMPARE(page->ShiftCanvasCount(), 6);
        for (int i = 0; i < 6; ++i) {
            // The reload presses the first shift again, whatever shift was pressed before.
            QCOMPARE(page->bb_Shift(i)->Value(), i == 0);
            QCOMPARE(page->bb_Shift(i)->y(), 203 + 27 * i);
            QCOMPARE(page->sc_Shift(i)->y(), page->bb_Shift(i)->y());
            QVERIFY(page->bb_Shift(i)->isVisible() && page->sc_Shift(i)->isVisible());
        }
        QCOMPARE(page->bb_Shift(3)->text(), QStringLiteral("Night Block"));
        QCOMPARE(page->ActiveShift()->Shift_ID(), Small::DayWard);
        QCOMPARE(page->sc_Shift(4)->Text(), QStringLiteral("1/2"));
    }

    void termWithoutShiftsLoadsInert() {
        // The term gets no shifts and two days that hold no slots.
        Module_Database::DB().ExecuteSQL(
            QStringLiteral("UPDATE Terms SET Shifts = '[]', DailyRoster = ? WHERE Term_ID = 1"),
            {QStringLiteral("{\"2024-02-05\":[],\"2024-02-06\":[]}")});
        cc_Rosters* page = PageOnRosteredTerm();
        QCOMPARE(page->CurrentStage(), Stages::Export);
        QVERIFY(!page->ActiveShift());
        QVERIFY(!page->bb_Shift(0)->isVisible());
        QVERIFY(!page->sc_Shift(0)->isVisible());
        // One button remains but is hidden, and there is no active shift.
        QCOMPARE(page->ShiftButtonCount(), 1);
        QCOMPARE(page->lb_Header()->RowCount(), 0);
        QCOMPARE(page->lbl_Mode()->text(), QString());
        // With no shifts a click assigns nothing, and the Down key below has no shift to move to.
        ClickCell(page->lb_Roster(), 0, 0);
        QCOMPARE(page->lb_Roster()->CellValueAt(0, 0), QString());
        PressKey(page->lb_Roster(), Qt::Key_Down);
        page->btn_Validate()->click();
        // Validation of a term with no shifts reports no issues.
        QCOMPARE(win_TextArea::Existing()->ta_Info()->toPlainText(), QStringLiteral("No issues found :)"));

        // A term with shifts after it shows its buttons again.
        page->btn_ExitValidation()->click();
        // A rebuilt document and a new page show that the shift buttons come back for a term that
        // has shifts.
        BuildSmallTermDocument();
        NewPage()->pum_Term()->setCurrentIndex(0);
        QVERIFY(mPage->bb_Shift(0)->isVisible());
        QCOMPARE(mPage->ActiveShift()->Shift_ID(), Small::DayWard);
    }

    void anUnreadableTermLeavesNoTermChosen() {
        // Damage to each stored column in turn: broken JSON, wrong JSON types, days whose slots do
        // not match the term's shifts, and slots that belong to no shift of the term.
        const char* breakages[] = {"UPDATE Terms SET DailyRoster = '{\"2024-02-05\":' WHERE Term_ID = 1",
                                   "UPDATE Terms SET Shifts = '{}' WHERE Term_ID = 1",
                                   "UPDATE Terms SET Participants = 'nonsense' WHERE Term_ID = 1",
                                   // Days without a slot for every shift of the term.
                                   "UPDATE Terms SET DailyRoster = json_set(DailyRoster, "
                                   "'$.\"2024-02-06\"', json('[]')) WHERE Term_ID = 1",
                                   "UPDATE Terms SET DailyRoster = json_set(DailyRoster, "
                                   "'$.\"2024-02-18\"', json('null')) WHERE Term_ID = 1",
                                   "UPDATE Terms SET DailyRoster = json_remove(DailyRoster, "
                                   "'$.\"2024-02-07\"[5]') WHERE Term_ID = 1",
                                   "UPDATE Terms SET DailyRoster = json_set(DailyRoster, "
                                   "'$.\"2024-02-07\"[2]', 3) WHERE Term_ID = 1",
                                   // Slots of no shift of the term.
                                   "UPDATE Terms SET DailyRoster = json_remove(DailyRoster, "
                                   "'$.\"2024-02-08\"[1].Shift_ID') WHERE Term_ID = 1",
                                   "UPDATE Terms SET DailyRoster = json_set(DailyRoster, "
                                   "'$.\"2024-02-08\"[1].Shift_ID', 99) WHERE Term_ID = 1",
                                   "UPDATE Terms SET Shifts = replace(Shifts, '\"Shift_ID\":6', "
                                   "'\"Shift_ID\":7') WHERE Term_ID = 1"};
        // Each damage is applied to a freshly built document, so the cases do not pile up.
        for (const char* breakage : breakages) {
            BuildSmallTermDocument();
            Fixtures::Exec({QString::fromLatin1(breakage)});
            Module_Database::SetChanged(false);
            ScriptedDialogsGuard dialogs;
            WriteCounter writes;
            cc_Rosters* page = NewPage();
            page->pum_Term()->setCurrentIndex(0);
            QCOMPARE(dialogs->Texts().size(), 1);
            QVERIFY(dialogs->Texts().first().startsWith(QStringLiteral("An error occurred. ")));
            QCOMPARE(page->CurrentStage(), Stages::NoTerm);
            // A refused term leaves no current term: the ID is −1 and the stage is NoTerm.
            QCOMPARE(Roster::CurrentTermID(), -1);
            QVERIFY(!page->lb_Roster()->isVisible() && !page->btn_Action()->isVisible());
            QCOMPARE(writes.Total(), 0);
            QVERIFY(!Module_Database::Changed());
        }
    }

    // A day that lists the term's shifts in another order, or one shift twice, would be read two ways (the
    // grid by each slot's own shift, the slot lookup and the exports by each slot's place): the pick refuses
    // the term, names the day, and shows, validates and exports nothing of it.
    void aDayReadTwoWaysIsRefusedAtThePick_data() {
        // The column to damage, the text to find in it, the text to put in its place, and the
        // single message expected.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // The start of 2024-02-07: its first two slots, Day Ward empty and Evening held by
        // registrar 12.
        const QString wednesday =
            R"("2024-02-07":[{"Shift_ID":1,"AllocatedReg":null},{"Shift_ID":6,"AllocatedReg":12},)";
        QTest::newRow("first two slots swapped")
            << "DailyRoster" << wednesday
            << R"("2024-02-07":[{"Shift_ID":6,"AllocatedReg":12},{"Shift_ID":1,"AllocatedReg":null},)"
            << "An error occurred. The roster of 2024-02-07 lists the term's shifts in another order than "
               "the "
               "term";
        QTest::newRow("a slot doubled")
            << "DailyRoster" << wednesday << wednesday + R"({"Shift_ID":6,"AllocatedReg":7},)"
            << "An error occurred. The roster of 2024-02-07 holds shift 6 twice";
        QTest::newRow("the last slot doubled")
            << "DailyRoster"
            << R"({"Shift_ID":5,"AllocatedReg":12}])"
            << R"({"Shift_ID":5,"AllocatedReg":12},{"Shift_ID":5,"AllocatedReg":null}])"
            << "An error occurred. The roster of 2024-02-07 holds shift 5 twice";
        QTest::newRow("a slot doubled in place of another")
            << "DailyRoster" << wednesday
            << R"("2024-02-07":[{"Shift_ID":1,"AllocatedReg":null},{"Shift_ID":1,"AllocatedReg":12},)"
            << "An error occurred. The roster of 2024-02-07 holds shift 1 twice";
        QTest::newRow("a shift doubled in the term's list")
            << "Shifts"
            << R"({"Shift_ID":6,"Name":"Evening")"
            << R"({"Shift_ID":1,"Name":"Evening")"
            << "An error occurred. The term lists shift 1 twice";
    }
    void aDayReadTwoWaysIsRefusedAtThePick() {
        QFETCH(QString, column);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        BuildSmallTermDocument();
        const QString tidy = StoredText(qPrintable(column), Small::TermID);
        // The found text must be present, or replace would change nothing and the test would check
        // an undamaged term.
        QVERIFY(tidy.contains(from));
        // Works on a copy so that tidy keeps the original text. replace changes every place the
        // text occurs.
        const QString damaged = QString(tidy).replace(from, to);
        Module_Database::DB().ExecuteSQL(
            QStringLiteral("UPDATE Terms SET %1 = ? WHERE Term_ID = 1").arg(column), {damaged});
        Module_Database::SetChanged(false);
        ScriptedDialogsGuard dialogs;
        WriteCounter writes;
        cc_Rosters* page = NewPage();
        page->pum_Term()->setCurrentIndex(0);

        // Exactly one dialog, with exactly the expected message.
        QCOMPARE(dialogs->Texts(), QStringList{message});
        QCOMPARE(page->CurrentStage(), Stages::NoTerm);
        QCOMPARE(Roster::CurrentTermID(), -1);
        QVERIFY(!page->lb_Roster()->isVisible());
        QVERIFY(!page->btn_Action()->isVisible() && !page->btn_Validate()->isVisible());
        QCOMPARE(writes.Total(), 0);
        QVERIFY(!Module_Database::Changed());
        // The refusal does not write the damaged column back or alter it.
        QCOMPARE(StoredText(qPrintable(column), Small::TermID), damaged);
    }

    void slotAccessorsWorkInMemoryOnly() {
        cc_Rosters* page = PageOnRosteredTerm();
        // On 2024-02-05, Day Ward is held by Adams.
        QCOMPARE(page->ShiftAllocation(QStringLiteral("2024-02-05"), Small::DayWard), Small::Adams);
        // An empty slot gives 0.
        QCOMPARE(page->ShiftAllocation(QStringLiteral("2024-02-06"), Small::DayWard), 0);
        const QString stored = StoredText("DailyRoster", Small::TermID);
        // The setter changes only the loaded roster, so the stored text stays the same.
        page->SetShiftAllocation(QStringLiteral("2024-02-06"), Small::DayWard, Small::Brown);
        QCOMPARE(page->ShiftAllocation(QStringLiteral("2024-02-06"), Small::DayWard), Small::Brown);
        QCOMPARE(StoredText("DailyRoster", Small::TermID), stored);
        // An unknown shift on a known day throws NilObjectException, and a date outside the term
        // throws KeyNotFoundException.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, page->ShiftAllocation(QStringLiteral("2024-02-06"), 99));
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundException,
                                 page->ShiftAllocation(QStringLiteral("2025-01-01"), 1));
    }
};

PLENMOOR_TEST(TestRostersPage)
#include "TestRostersPage.moc"
