// cc_Rosters: the Rosters page. It leads the user through one term at a time
// (choose a term, tick the participants, start the roster, work in the grid,
// validate), keeps the grid's frame in step with the grid, and steers the grid
// with the shift buttons, two switches, the keyboard, the modifier keys and the
// Edit menu.
#pragma once

#include "core/model/Shift.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class Anchors;
class EditableListBox;
class ModifierKeyTimer;
class PagePanel;
class ProgramCheckBox;
class ProgramPopupMenu;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class RosterHeaderDatesListBox;
class RosterHeaderListBox;
class RosterHeaderStatisticsListBox;
class RosterListBox;
class SegmentedButton;
namespace Roster {
class ShiftBevelButton;
class ShiftStatsCanvas;
} // namespace Roster

class cc_Rosters : public QWidget {
    Q_OBJECT
public:
    enum class Stages : qint64 { NoTerm = 0, Create = 1, Start = 2, Export = 3, Validation = 4 };

    // Builds the controls, then opens them: the term popup selects the latest
    // term, which sets the stage (and loads the term when it has a roster).
    explicit cc_Rosters(QWidget* parent = nullptr);
    ~cc_Rosters() override;

    Stages CurrentStage() const { return mCurrentStage; }
    // The shift that a click in the grid assigns; none before a term with shifts
    // is loaded.
    const std::optional<Roster::Shift>& ActiveShift() const { return mActiveShift; }
    void SetActiveShift(const std::optional<Roster::Shift>& shift);
    bool PostValidation() const { return mPostValidation; }
    // Index of the last shift button.
    qint64 ShiftButtonUbound() const { return mShiftButtonUbound; }

    // Asks, then clears every allocation of the term.
    void ResetCurrentTerm();

    // The Reg_ID in the slot of the shift on the day (SQL date text), 0 for none;
    // in memory only.
    qint64 ShiftAllocation(const QString& date, qint64 shiftID) const;
    // Puts the Reg_ID into that slot in memory: nothing is saved, shown or
    // recounted.
    void SetShiftAllocation(const QString& date, qint64 shiftID, qint64 regID);

    // The export menu's commands; mode "reg" or "shift".
    void btn_Action_MenuSelected(QAction* item);
    void ExportRoster(const QString& mode);
    void ExportRosterPDF();

    // The Edit menu: enablement and the four commands (true: handled).
    void Event_EnableMenuItems();
    bool _EditCopy_Action();
    bool _EditCut_Action();
    bool _EditPaste_Action();
    bool _EditUndo_Action();

    // ---- Controls.
    QLabel* lbl_RosterFor() const { return mRosterFor; }
    ProgramPopupMenu* pum_Term() const { return mTerm; }
    QPushButton* btn_Action() const { return mAction; }
    PagePanel* pp_Controls() const { return mControls; }
    QLabel* lbl_Participants() const { return mParticipants; }
    ProgramCheckBox* chk_SelectAll() const { return mSelectAll; }
    QLabel* lbl_SelectedNo() const { return mSelectedNo; }
    // Null for an index the set does not hold.
    Roster::ShiftBevelButton* bb_Shift(qint64 index) const;
    Roster::ShiftStatsCanvas* sc_Shift(qint64 index) const;
    qint64 ShiftButtonCount() const { return static_cast<qint64>(mShiftButtons.size()); }
    qint64 ShiftCanvasCount() const { return static_cast<qint64>(mShiftCanvases.size()); }
    SegmentedButton* sb_AllocationType() const { return mAllocationType; }
    SegmentedButton* sb_RuleValidation() const { return mRuleValidation; }
    QLabel* lbl_AllocationType() const { return mAllocationTypeLabel; }
    QLabel* lbl_RuleValidation() const { return mRuleValidationLabel; }
    QLabel* lbl_ShiftSelection() const { return mShiftSelection; }
    QPushButton* btn_ExitValidation() const { return mExitValidation; }
    QPushButton* bb_Help() const { return mHelp; }
    EditableListBox* lb_Participants() const { return mParticipantList; }
    QPushButton* btn_resetTerm() const { return mResetTerm; }
    QSlider* sl_ColumnWidth() const { return mColumnWidth; }
    QLabel* lbl_ColumnWidth() const { return mColumnWidthLabel; }
    QLabel* lbl_TitleTerm() const { return mTitleTerm; }
    RosterHeaderListBox* lb_RegistrarFields() const { return mRegistrarFields; }
    RosterHeaderListBox* lb_Registrars() const { return mRegistrars; }
    RosterListBox* lb_Roster() const { return mRoster; }
    RosterHeaderStatisticsListBox* lb_HeaderFields() const { return mHeaderFields; }
    RosterHeaderStatisticsListBox* lb_Header() const { return mHeader; }
    RosterHeaderDatesListBox* lb_Dates() const { return mDates; }
    QLabel* lbl_ParticipantNumbers() const { return mParticipantNumbers; }
    QLabel* lbl_Mode() const { return mMode; }
    ModifierKeyTimer* RosterModifierKeyTimer() const { return mModifierKeyTimer; }
    QPushButton* btn_Validate() const { return mValidate; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- Construction.
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void AddMenuHandlers();
    void OpenControls();
    void Connect();
    // Key presses of buttons and header boxes reach the page instead of moving
    // the focus.
    void RouteKeysToPage(QWidget* control);
    Roster::ShiftBevelButton* NewShiftButton();
    Roster::ShiftStatsCanvas* NewShiftCanvas();

    // ---- Stages and term choice.
    void SetCurrentStage(Stages stage);
    // Whatever goes wrong is told to the user and leaves no term chosen.
    void RunTermStep(const std::function<void()>& step);
    QString GetParticipantNumbers() const;
    QString TermTitle() const;
    void BuildExportMenu();
    void pum_Term_Open();
    void pum_Term_ChangeTriggered();
    void btn_Action_Action();

    // ---- Participants and term set-up.
    void PopulateParticipantListbox();
    int TickedParticipantCount() const;
    void ShowSelectedCount(int count);
    void chk_SelectAll_Action();
    void lb_Participants_PostOpen();
    void lb_Participants_CellAction(int row, int column);
    void InitializeTerm();

    // ---- Term loading and geometry.
    void LoadCurrentTerm();
    void StackControls(QWidget* upper, QWidget* lower);
    // The header boxes sized to their rows and stacked over the grid and the
    // dates column.
    void StackFrame();
    void ResizeRosterControls();

    // ---- Shift buttons, statistics, modes.
    void PopulateShiftBButtons();
    void PopulateShiftCanvases();
    void RefreshShiftStats(const QList<qint64>& ids);
    void RefreshModeLabel();
    void bb_Shift_Action(Roster::ShiftBevelButton* button);
    void lb_Roster_ShiftsChanged(const QList<qint64>& ids);
    void Event_KeyDown(int key);
    void StepShift(int step);
    void RosterModifierKeyTimer_ShiftKeyDown();
    void RosterModifierKeyTimer_ShiftKeyUp();
    void RosterModifierKeyTimer_CtlCmdKeyDown();
    void RosterModifierKeyTimer_CtlCmdKeyUp();
    void SetGridModeInExport(qint64 mode);
    void sb_AllocationType_Pressed(int segmentIndex);
    void sb_RuleValidation_Pressed(int segmentIndex);

    // ---- Scrolling, column width, header painting.
    bool ForwardWheel(int deltaX, int deltaY);
    void sl_ColumnWidth_ValueChanged();
    bool lb_Registrars_CellBackgroundPaint(QPainter& g, const QSize& cell, int row, int column);
    void KeepHeadersInStep();

    // ---- Validation, reset, help.
    void btn_Validate_Action();
    void btn_ExitValidation_Action();
    void bb_Help_Action();
    static QString HelpText();

    std::optional<Roster::Shift> mActiveShift;
    Stages mCurrentStage = Stages::NoTerm;
    bool mPostValidation = false;
    qint64 mShiftButtonUbound = 0;
    // A term has been laid out in the frame: resizes keep the boxes stacked.
    bool mFrameStacked = false;

    Anchors* mAnchors = nullptr;
    QLabel* mRosterFor = nullptr;
    ProgramPopupMenu* mTerm = nullptr;
    QPushButton* mAction = nullptr;
    QPointer<QMenu> mExportMenu;
    PagePanel* mControls = nullptr;
    QLabel* mParticipants = nullptr;
    ProgramCheckBox* mSelectAll = nullptr;
    QLabel* mSelectedNo = nullptr;
    std::vector<Roster::ShiftBevelButton*> mShiftButtons;
    SegmentedButton* mAllocationType = nullptr;
    SegmentedButton* mRuleValidation = nullptr;
    QLabel* mAllocationTypeLabel = nullptr;
    QLabel* mRuleValidationLabel = nullptr;
    QLabel* mShiftSelection = nullptr;
    std::vector<Roster::ShiftStatsCanvas*> mShiftCanvases;
    QPushButton* mExitValidation = nullptr;
    QPushButton* mHelp = nullptr;
    EditableListBox* mParticipantList = nullptr;
    QPushButton* mResetTerm = nullptr;
    QSlider* mColumnWidth = nullptr;
    QLabel* mColumnWidthLabel = nullptr;
    QLabel* mTitleTerm = nullptr;
    RosterHeaderListBox* mRegistrarFields = nullptr;
    RosterHeaderListBox* mRegistrars = nullptr;
    RosterListBox* mRoster = nullptr;
    RosterHeaderStatisticsListBox* mHeaderFields = nullptr;
    RosterHeaderStatisticsListBox* mHeader = nullptr;
    RosterHeaderDatesListBox* mDates = nullptr;
    QLabel* mParticipantNumbers = nullptr;
    QLabel* mMode = nullptr;
    ModifierKeyTimer* mModifierKeyTimer = nullptr;
    QPushButton* mValidate = nullptr;
};
