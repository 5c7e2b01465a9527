// The Rosters page's construction: its design properties, its 31 controls at
// their design places, the wiring of their events and the opening of the
// controls.
#include "ui/pages/rosters/cc_Rosters.h"

#include "core/model/Roster.h"
#include "ui/controls/Anchors.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/FittedLabel.h"
#include "ui/controls/Fonts.h"
#include "ui/controls/ListColumns.h"
#include "ui/controls/PageHost.h"
#include "ui/controls/ProgramCheckBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/SegmentedButton.h"
#include "ui/grid/RosterHeaderDatesListBox.h"
#include "ui/grid/RosterHeaderListBox.h"
#include "ui/grid/RosterHeaderStatisticsListBox.h"
#include "ui/grid/RosterListBox.h"
#include "ui/grid/ShiftBevelButton.h"
#include "ui/grid/ShiftStatsCanvas.h"
#include "ui/pages/rosters/ModifierKeyTimer.h"
#include "ui/pages/rosters/PagePanel.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

// A dates row must stand beside its grid row.
static_assert(RosterHeaderListBox::kRowHeight == RosterListBox::kRowHeight);
// Both limits are checked at compile time, so a change to one box's row height or default column
// width cannot build without the matching change in the other box.
static_assert(RosterHeaderListBox::kDefaultColumnWidth == RosterListBox::kDefaultColumnWidth);

namespace {

// The design size is the reference frame that Anchors measures every Place call against; at 1100
// by 550, the roster and dates boxes placed at top 274 with height 276 reach exactly the bottom
// edge.
constexpr int kDesignWidth = 1100;
constexpr int kDesignHeight = 550;
constexpr int L = Anchors::L;
constexpr int T = Anchors::T;
constexpr int R = Anchors::R;
constexpr int B = Anchors::B;

// The label always gets vertical centring on top of the requested horizontal alignment, and it
// gets black text whatever the palette would otherwise give.
QLabel* NewLabel(QWidget* page, const char* name, const QString& text, const QFont& font,
                 Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new FittedLabel(text, page);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

// Auto-default is turned off so that Enter does not press the button; takesFocus decides whether
// Tab can reach it at all.
QPushButton* NewButton(QWidget* page, const char* name, const QString& caption, bool takesFocus) {
    auto* button = new QPushButton(caption, page);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

// This is the shared setup for the five header boxes: small system font, box frame, and the
// scroll-bar policies each caller chooses.
template <typename Box>
Box* NewHeaderBox(QWidget* page, const char* name, Qt::ScrollBarPolicy horizontal,
                  Qt::ScrollBarPolicy vertical) {
    auto* box = new Box(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(Fonts::SmallSystem());
    box->setFrameShape(QFrame::Box);
    box->setHorizontalScrollBarPolicy(horizontal);
    box->setVerticalScrollBarPolicy(vertical);
    return box;
}

SegmentedButton* NewSwitch(QWidget* page, const char* name, const QString& first, const QString& second) {
    auto* segmented = new SegmentedButton(page);
    segmented->setObjectName(QString::fromLatin1(name));
    segmented->AddSegment(first, 52, true);
    segmented->AddSegment(second, 52);
    // Resizing is done only after both segments have been added, so both are measured together.
    segmented->ResizeSegmentsToFit();
    return segmented;
}

} // namespace

// The order matters: Layout creates mAnchors, which CreateControls uses; Connect attaches handlers
// only after the design values are set; and OpenControls runs last, once the handlers are
// attached.
cc_Rosters::cc_Rosters(QWidget* parent) : QWidget(parent) {
    Layout();
    CreateControls();
    AddMenuHandlers();
    Connect();
    OpenControls();
}

// The current term is dropped when the page goes away, so that state does not carry over to the
// next page.
cc_Rosters::~cc_Rosters() {
    Roster::DropCurrentTerm();
    // The Edit items go back to their usual state for the next page.
    if (PageHost* host = PageHost::Current()) {
        // These are the same four items whose handlers AddMenuHandlers attaches.
        for (const char* name : {"EditCopy", "EditCut", "EditPaste", "EditUndo"}) {
            if (QAction* item = host->MenuItem(QString::fromLatin1(name)))
                item->setEnabled(true);
        }
    }
}

void cc_Rosters::Layout() {
    setObjectName(QStringLiteral("cc_Rosters"));
    resize(kDesignWidth, kDesignHeight);
    setFocusPolicy(Qt::NoFocus);
    // The page and its Anchors share the same design size, so every placement below is written in
    // design coordinates.
    mAnchors = new Anchors(this, QSize(kDesignWidth, kDesignHeight));
}

void cc_Rosters::CreateControls() {
    _CreateControls0();
    _CreateControls1();
}

void cc_Rosters::_CreateControls0() {
    const QFont system = Fonts::System();
    const QFont small = Fonts::SmallSystem();
    const QFont bold = Fonts::Bold(system);
    // A control on a panel keeps its place on the panel, which never widens: only
    // its vertical anchors count.
    auto placeOnPanel = [this](int panel, QWidget* control, int left, int top, int width, int height,
                               int locks) {
        // For example, mHelp placed with T | R ends up with L | T, and mResetTerm placed with L |
        // B keeps L | B.
        mAnchors->Place(control, left, top, width, height, L | (locks & (T | B)));
        // The lambda reads mControls when it is called, so it must not be used before mControls is
        // created below; the first use comes right after that.
        mControls->AddControl(panel, control);
    };

    mRosterFor = NewLabel(this, "lbl_RosterFor", QStringLiteral("Roster For"), system);
    mAnchors->Place(mRosterFor, 20, 20, 75, 20, L | T);

    mTerm = new ProgramPopupMenu(this);
    mTerm->setObjectName(QStringLiteral("pum_Term"));
    mAnchors->Place(mTerm, 90, 18, 112, 20, L | T);

    mAction = NewButton(this, "btn_Action", QStringLiteral("Create"), false);
    mAnchors->Place(mAction, 122, 50, 80, 20, L | T);

    // The three panels hold the participant list (0), the shift allocation controls (1) and the
    // Exit Validation button (2); with L | T | B the panel set grows only in height.
    mControls = new PagePanel(3, this);
    mControls->setObjectName(QStringLiteral("pp_Controls"));
    mAnchors->Place(mControls, 20, 84, 182, 446, L | T | B);

    mParticipants = NewLabel(this, "lbl_Participants", QStringLiteral("Participants"), bold);
    placeOnPanel(0, mParticipants, 20, 84, 100, 20, L | T);
    mSelectAll = new ProgramCheckBox(QStringLiteral("Select All"), this);
    mSelectAll->setObjectName(QStringLiteral("chk_SelectAll"));
    placeOnPanel(0, mSelectAll, 20, 104, 84, 20, L | T);
    mSelectedNo = NewLabel(this, "lbl_SelectedNo", QStringLiteral("0 Selected"), small, Qt::AlignRight);
    placeOnPanel(0, mSelectedNo, 118, 104, 81, 20, L | T);

    // The first shift button and the first canvas go in at index 0 of their vectors, which
    // bb_Shift and sc_Shift read from.
    mShiftButtons.push_back(NewShiftButton());
    placeOnPanel(1, mShiftButtons[0], 20, 203, 135, 22, L | T | R);
    mAllocationType = NewSwitch(this, "sb_AllocationType", QStringLiteral("Block"), QStringLiteral("Single"));
    placeOnPanel(1, mAllocationType, 59, 104, 104, 24, L | T);
    mRuleValidation = NewSwitch(this, "sb_RuleValidation", QStringLiteral("On"), QStringLiteral("Off"));
    placeOnPanel(1, mRuleValidation, 59, 149, 104, 24, L | T);
    mAllocationTypeLabel = NewLabel(this, "lbl_AllocationType", QStringLiteral("Shift Allocation"), system);
    placeOnPanel(1, mAllocationTypeLabel, 20, 84, 103, 20, L | T);
    mRuleValidationLabel = NewLabel(this, "lbl_RuleValidation", QStringLiteral("Rule Validation"), system);
    placeOnPanel(1, mRuleValidationLabel, 20, 128, 103, 20, L | T);
    mShiftSelection = NewLabel(this, "lbl_ShiftSelection", QStringLiteral("Shift Selection"), system);
    placeOnPanel(1, mShiftSelection, 20, 175, 103, 20, L | T);
    mShiftCanvases.push_back(NewShiftCanvas());
    // The canvas is placed to the right of button 0: 20 + 135 = 155, plus a one-pixel gap, gives
    // 156.
    placeOnPanel(1, mShiftCanvases[0], 156, 203, 46, 22, T | R);

    mExitValidation = NewButton(this, "btn_ExitValidation", QStringLiteral("Exit Validation"), true);
    // The window's cancel button: Escape presses it while it shows.
    mExitValidation->setShortcut(QKeySequence(Qt::Key_Escape));
    placeOnPanel(2, mExitValidation, 36, 94, 106, 20, L | T);

    mHelp = NewButton(this, "bb_Help", QStringLiteral("?"), true);
    mHelp->setToolTip(QStringLiteral("Help"));
    placeOnPanel(1, mHelp, 174, 102, 26, 22, T | R);

    mParticipantList = new EditableListBox(this);
    mParticipantList->setObjectName(QStringLiteral("lb_Participants"));
    ListColumns::SetHeadings(mParticipantList, QStringLiteral(" \tName\tYear"));
    ListColumns::SetWidths(mParticipantList, QStringLiteral("20,*,40"));
    mParticipantList->verticalHeader()->hide();
    mParticipantList->setSelectionMode(QAbstractItemView::SingleSelection);
    mParticipantList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mParticipantList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeOnPanel(0, mParticipantList, 20, 126, 182, 404, L | T | B);

    mResetTerm = NewButton(this, "btn_resetTerm", QStringLiteral("Reset Term"), true);
    placeOnPanel(1, mResetTerm, 20, 457, 86, 20, L | B);

    mColumnWidth = new QSlider(Qt::Horizontal, this);
    mColumnWidth->setObjectName(QStringLiteral("sl_ColumnWidth"));
    // The column width ranges from 40 to 80; with tracking on, every step while dragging emits
    // valueChanged, not only the release.
    mColumnWidth->setRange(40, 80);
    mColumnWidth->setValue(50);
    mColumnWidth->setSingleStep(1);
    mColumnWidth->setPageStep(5);
    mColumnWidth->setTickPosition(QSlider::NoTicks);
    mColumnWidth->setTracking(true);
    placeOnPanel(1, mColumnWidth, 102, 487, 100, 23, L | B);
    mColumnWidthLabel = NewLabel(this, "lbl_ColumnWidth", QStringLiteral("Col Width"), system);
    placeOnPanel(1, mColumnWidthLabel, 28, 487, 68, 20, L | B);

    mTitleTerm = NewLabel(this, "lbl_TitleTerm", QStringLiteral("Term"), bold);
    mAnchors->Place(mTitleTerm, 221, 19, 230, 20, L | T);

    mRegistrarFields = NewHeaderBox<RosterHeaderListBox>(this, "lb_RegistrarFields", Qt::ScrollBarAlwaysOff,
                                                         Qt::ScrollBarAlwaysOff);
    for (const char* label : {"Surname", "First Name", "Year"})
        mRegistrarFields->AddRow(QString::fromLatin1(label));
    // The field names sit at x 221 with width 100, which ends at 321, where mRegistrars begins, so
    // each label lines up with its data row.
    mAnchors->Place(mRegistrarFields, 221, 51, 100, 47, L | T);
    mRegistrars = NewHeaderBox<RosterHeaderListBox>(this, "lb_Registrars", Qt::ScrollBarAlwaysOff,
                                                    Qt::ScrollBarAlwaysOn);
    // The rows below stack without gaps: this box runs from 51 to 98, and the statistics header
    // runs from 98 to 180.
    mAnchors->Place(mRegistrars, 321, 51, 759, 47, L | T | R);

    mRoster = new RosterListBox(this);
    mRoster->setObjectName(QStringLiteral("lb_Roster"));
    mRoster->setFont(small);
    mAnchors->Place(mRoster, 321, 274, 759, 276, L | T | R);

    mHeaderFields = NewHeaderBox<RosterHeaderStatisticsListBox>(
        this, "lb_HeaderFields", Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff);
    mAnchors->Place(mHeaderFields, 221, 98, 100, 82, L | T);
    mHeader = NewHeaderBox<RosterHeaderStatisticsListBox>(this, "lb_Header", Qt::ScrollBarAlwaysOff,
                                                          Qt::ScrollBarAlwaysOn);
    mAnchors->Place(mHeader, 321, 98, 759, 82, L | T | R);
    mDates = NewHeaderBox<RosterHeaderDatesListBox>(this, "lb_Dates", Qt::ScrollBarAlwaysOn,
                                                    Qt::ScrollBarAlwaysOff);
    // The dates box has two columns with widths "20,*".
    mDates->SetColumnCount(2);
    mDates->SetColumnWidths(QStringLiteral("20,*"));
    mAnchors->Place(mDates, 221, 274, 100, 276, L | T);

    mParticipantNumbers = NewLabel(this, "lbl_ParticipantNumbers", QStringLiteral("Reg Numbers"), small);
    mAnchors->Place(mParticipantNumbers, 470, 20, 361, 20, L | T);
    mMode = NewLabel(this, "lbl_Mode", QStringLiteral("Allocation Mode"), bold, Qt::AlignRight);
    mAnchors->Place(mMode, 856, 20, 224, 20, L | T | R);

    mModifierKeyTimer = new ModifierKeyTimer(this);
    mModifierKeyTimer->setObjectName(QStringLiteral("RosterModifierKeyTimer"));
    // The timer polls every 100 ms and repeats, but it only starts at the end of OpenControls.
    mModifierKeyTimer->setInterval(100);
    mModifierKeyTimer->setSingleShot(false);
}

void cc_Rosters::_CreateControls1() {
    mValidate = NewButton(this, "btn_Validate", QStringLiteral("Validate"), true);
    // At x 37 with width 80, Validate ends at 117, five pixels before the Action button at x 122.
    mAnchors->Place(mValidate, 37, 50, 80, 20, L | T);
}

Roster::ShiftBevelButton* cc_Rosters::NewShiftButton() {
    auto* button = new Roster::ShiftBevelButton(this);
    button->setObjectName(QStringLiteral("bb_Shift"));
    button->setFont(Fonts::SmallSystem());
    button->setAutoDefault(false);
    // The lambda captures the button itself, so one handler can tell which of the shift buttons
    // sent the action.
    connect(button, &Roster::ShiftBevelButton::Action, this, [this, button] { bb_Shift_Action(button); });
    RouteKeysToPage(button);
    return button;
}

Roster::ShiftStatsCanvas* cc_Rosters::NewShiftCanvas() {
    auto* canvas = new Roster::ShiftStatsCanvas(this);
    canvas->setObjectName(QStringLiteral("sc_Shift"));
    return canvas;
}

Roster::ShiftBevelButton* cc_Rosters::bb_Shift(qint64 index) const {
    // Out-of-range indices, negative ones included, give nullptr rather than an out-of-bounds
    // read.
    if (index < 0 || index >= ShiftButtonCount())
        return nullptr;
    return mShiftButtons[static_cast<std::size_t>(index)];
}

Roster::ShiftStatsCanvas* cc_Rosters::sc_Shift(qint64 index) const {
    if (index < 0 || index >= ShiftCanvasCount())
        return nullptr;
    return mShiftCanvases[static_cast<std::size_t>(index)];
}

void cc_Rosters::AddMenuHandlers() {
    PageHost* host = PageHost::Current();
    // Without a current host, no Edit menu handlers are attached at all.
    if (!host)
        return;
    // Passing this as the context object ties each handler to the page.
    host->AttachMenuHandler(QStringLiteral("EditCopy"), this, [this] { return _EditCopy_Action(); });
    host->AttachMenuHandler(QStringLiteral("EditCut"), this, [this] { return _EditCut_Action(); });
    host->AttachMenuHandler(QStringLiteral("EditPaste"), this, [this] { return _EditPaste_Action(); });
    host->AttachMenuHandler(QStringLiteral("EditUndo"), this, [this] { return _EditUndo_Action(); });
}

// Every design value is in place before a handler is attached, so building the
// page runs none of them.
void cc_Rosters::Connect() {
    connect(mTerm, &ProgramPopupMenu::ChangeTriggered, this, [this] { pum_Term_ChangeTriggered(); });
    connect(mAction, &QPushButton::clicked, this, [this] { btn_Action_Action(); });
    connect(mSelectAll, &ProgramCheckBox::Action, this, [this] { chk_SelectAll_Action(); });
    connect(mAllocationType, &SegmentedButton::Pressed, this,
            [this](int index) { sb_AllocationType_Pressed(index); });
    connect(mRuleValidation, &SegmentedButton::Pressed, this,
            [this](int index) { sb_RuleValidation_Pressed(index); });
    connect(mExitValidation, &QPushButton::clicked, this, [this] { btn_ExitValidation_Action(); });
    connect(mHelp, &QPushButton::clicked, this, [this] { bb_Help_Action(); });
    connect(mParticipantList, &EditableListBox::PostOpen, this, [this] { lb_Participants_PostOpen(); });
    connect(mParticipantList, &EditableListBox::CellAction, this,
            [this](int row, int column) { lb_Participants_CellAction(row, column); });
    connect(mResetTerm, &QPushButton::clicked, this, [this] { ResetCurrentTerm(); });
    connect(mColumnWidth, &QSlider::valueChanged, this, [this] { sl_ColumnWidth_ValueChanged(); });
    // The two derived types are cast to the base class so that all five pointers fit one
    // initializer list.
    for (RosterHeaderListBox* box :
         {mRegistrarFields, mRegistrars, static_cast<RosterHeaderListBox*>(mHeaderFields),
          static_cast<RosterHeaderListBox*>(mHeader), static_cast<RosterHeaderListBox*>(mDates)}) {
        // Only the two wheel deltas are forwarded; the first two arguments are ignored.
        box->MouseWheel = [this](int, int, int deltaX, int deltaY) { return ForwardWheel(deltaX, deltaY); };
        RouteKeysToPage(box);
    }
    mRegistrars->CellBackgroundPaint = [this](QPainter& g, const QSize& cell, int row, int column) {
        return lb_Registrars_CellBackgroundPaint(g, cell, row, column);
    };
    // The statistics header always returns false from its background paint callback.
    mHeader->CellBackgroundPaint = [](QPainter&, const QSize&, int, int) { return false; };
    KeepHeadersInStep();
    // Assigning and clearing shifts both go to the same handler with the affected ids.
    connect(mRoster, &RosterListBox::ShiftsAssigned, this,
            [this](const QList<qint64>& ids) { lb_Roster_ShiftsChanged(ids); });
    connect(mRoster, &RosterListBox::ShiftsCleared, this,
            [this](const QList<qint64>& ids) { lb_Roster_ShiftsChanged(ids); });
    connect(mRoster, &RosterListBox::EditStateChanged, this, [this] { Event_EnableMenuItems(); });
    connect(mModifierKeyTimer, &ModifierKeyTimer::ShiftKeyDown, this,
            [this] { RosterModifierKeyTimer_ShiftKeyDown(); });
    connect(mModifierKeyTimer, &ModifierKeyTimer::ShiftKeyUp, this,
            [this] { RosterModifierKeyTimer_ShiftKeyUp(); });
    connect(mModifierKeyTimer, &ModifierKeyTimer::CtlCmdKeyDown, this,
            [this] { RosterModifierKeyTimer_CtlCmdKeyDown(); });
    connect(mModifierKeyTimer, &ModifierKeyTimer::CtlCmdKeyUp, this,
            [this] { RosterModifierKeyTimer_CtlCmdKeyUp(); });
    connect(mValidate, &QPushButton::clicked, this, [this] { btn_Validate_Action(); });
    // Each control is cast to QWidget* so that the list has one element type; RouteKeysToPage
    // passes over null entries.
    for (QWidget* control : {static_cast<QWidget*>(mAction), static_cast<QWidget*>(mHelp),
                             static_cast<QWidget*>(mValidate), static_cast<QWidget*>(mAllocationType),
                             static_cast<QWidget*>(mRuleValidation), static_cast<QWidget*>(mRoster)})
        RouteKeysToPage(control);
    // The count of two matches the two segments that NewSwitch adds to each switch.
    for (int i = 0; i < 2; ++i) {
        RouteKeysToPage(mAllocationType->SegmentButton(i));
        RouteKeysToPage(mRuleValidation->SegmentButton(i));
    }
}

// The controls' own opening first, the term popup last: its choice of a term
// reaches across the page.
void cc_Rosters::OpenControls() {
    mDates->Open();
    mParticipantList->Open();
    mRegistrarFields->SetColumnAlignmentAt(0, Qt::AlignRight);
    mHeaderFields->SetColumnAlignmentAt(0, Qt::AlignRight);
    mColumnWidth->setValue(50);
    pum_Term_Open();
    // The timer starts last, so no modifier-key signal reaches the page before its controls and
    // term are set up.
    mModifierKeyTimer->start();
}

void cc_Rosters::RouteKeysToPage(QWidget* control) {
    // The page is installed as the control's event filter, so the page's eventFilter sees the
    // control's events first.
    if (control)
        control->installEventFilter(this);
}
