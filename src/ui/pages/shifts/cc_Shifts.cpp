// The Shifts page's controls, their places and their wiring, and the page's opening and closing.
#include "ui/pages/shifts/cc_Shifts.h"

#include "ui/pages/shifts/PageControls.h"

#include "core/model/ReferenceData.h"
#include "ui/controls/Anchors.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/ListColumns.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

using PageControls::Label;
using PageControls::Make;

namespace {

// Top and right anchors, shared by the controls of the editor column on the right.
constexpr int TR = Anchors::T | Anchors::R;

} // namespace

// All six boxes get the same object name, so a lookup by name cannot tell them apart; only Index
// does.
cc_Shifts::ParticipantCheckBox::ParticipantCheckBox(int index, const QString& caption, QWidget* parent)
    : ProgramCheckBox(caption, parent), Index(index) {
    setObjectName(QStringLiteral("chk_Participants"));
}

// The starting size of 1100 by 550 matches the size that CreateControls gives the anchor layout.
cc_Shifts::cc_Shifts(QWidget* parent) : QWidget(parent) {
    resize(1100, 550);
    setFocusPolicy(Qt::NoFocus);
    CreateControls();
    // The controls open before the page: the popups get their rows, then the list is filled.
    lb_List()->Open();
    pum_Type_Open();
    pum_BlockStartDay_Open();
    pum_Duration_Open();
    pum_BlockDaysPre_Open();
    pum_BlockDaysPost_Open();
    Event_Open();
}

void cc_Shifts::CreateControls() {
    // The layout works in the page's starting size; each Place call gives left, top, width and
    // height in that space, plus the anchored edges.
    auto* anchors = new Anchors(this, QSize(1100, 550));

    mList = Make<EditableListBox>(this, "lb_List");
    // Nine entries for nine headings: only the last, untitled column carries the trash button.
    mList->BuiltInButtonColumns = QStringLiteral(",,,,,,,,trash");
    mList->ConfirmTrash = true;
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The columns are 0 Type, 1 Name, 2 Abbr., 3 Shift Times, 4 Blocked Pre, 5 Blocked Post, 6
    // Start Day and 7 Dur; the list column numbers passed to the editor handlers below index into
    // this order.
    ListColumns::SetHeadings(mList, QStringLiteral("Type\tName\tAbbr.\tShift Times\tBlocked Pre\tBlocked "
                                                   "Post\tStart Day\tDur (days)\t "));
    ListColumns::SetWidths(mList, QStringLiteral("90,*,60,140,80,80,80,70,20"));
    anchors->Place(mList, 20, 74, 781, 424, Anchors::L | Anchors::T | Anchors::R | Anchors::B);
    // A change of list selection refills the editors from the selected row; button presses go to
    // the trash handling.
    connect(mList, &EditableListBox::ChangeTriggered, this, &cc_Shifts::lb_List_ChangeTriggered);
    connect(mList, &EditableListBox::ButtonPressed, this, &cc_Shifts::lb_List_ButtonPressed);

    mTitleList = Label(this, "lbl_TitleList", QStringLiteral("Shift Type List"), true);
    anchors->Place(mTitleList, 20, 20, 130, 20, Anchors::L | Anchors::T);
    mTitleSingle = Label(this, "lbl_TitleSingle", QStringLiteral("Shift"), true);
    anchors->Place(mTitleSingle, 826, 20, 254, 20, TR);
    anchors->Place(Label(this, "lbl_Field1", QStringLiteral("Shift Name")), 825, 99, 151, 20, TR);

    mName = Make<ProgramTextField>(this, "tf_Name");
    anchors->Place(mName, 825, 121, 200, 22, TR);
    // Each text field writes its own column and, after a successful write, echoes its text into
    // list column 1, 2 or 3.
    connect(mName, &ProgramTextField::TextChange, this,
            [this] { TextEditorChanged(mName, QStringLiteral("Name"), 1); });

    anchors->Place(Label(this, "lbl_Field2", QStringLiteral("Abbr. Name")), 825, 148, 83, 20, TR);
    mShortName = Make<ProgramTextField>(this, "tf_ShortName");
    anchors->Place(mShortName, 825, 170, 72, 22, TR);
    connect(mShortName, &ProgramTextField::TextChange, this,
            [this] { TextEditorChanged(mShortName, QStringLiteral("ShortName"), 2); });

    mNew = PageControls::Button(this, "btn_New", QStringLiteral("New"));
    anchors->Place(mNew, 721, 510, 80, 20, Anchors::R | Anchors::B);
    connect(mNew, &QPushButton::clicked, this, &cc_Shifts::btn_New_Action);

    anchors->Place(Label(this, "lbl_Field3", QStringLiteral("Shift Times")), 825, 196, 72, 20, TR);
    anchors->Place(Label(this, "lbl_Field5", QStringLiteral("Type")), 826, 52, 151, 20, TR);

    mShiftTime = Make<ProgramTextField>(this, "tf_ShiftTime");
    anchors->Place(mShiftTime, 825, 219, 199, 22, TR);
    connect(mShiftTime, &ProgramTextField::TextChange, this,
            [this] { TextEditorChanged(mShiftTime, QStringLiteral("ShiftTime"), 3); });

    mType = Make<ProgramPopupMenu>(this, "pum_Type");
    anchors->Place(mType, 826, 74, 200, 20, TR);
    // Type has its own handler because its list cell shows a short code rather than the popup
    // text.
    connect(mType, &ProgramPopupMenu::ChangeTriggered, this, &cc_Shifts::pum_Type_ChangeTriggered);

    anchors->Place(Label(this, "lbl_StartDay", QStringLiteral("Start Day")), 825, 344, 98, 20, TR);
    anchors->Place(Label(this, "lbl_Duration", QStringLiteral("Duration")), 965, 344, 59, 20, TR);

    mBlockStartDay = Make<ProgramPopupMenu>(this, "pum_BlockStartDay");
    anchors->Place(mBlockStartDay, 825, 367, 128, 20, TR);
    // Start Day has its own handler so that a cleared popup can store a null; Duration and the
    // blocked-day popups share NumberPopupChanged.
    connect(mBlockStartDay, &ProgramPopupMenu::ChangeTriggered, this,
            &cc_Shifts::pum_BlockStartDay_ChangeTriggered);

    mDuration = Make<ProgramPopupMenu>(this, "pum_Duration");
    anchors->Place(mDuration, 965, 367, 60, 20, TR);
    // Duration writes its column and echoes into list column 7.
    connect(mDuration, &ProgramPopupMenu::ChangeTriggered, this,
            [this] { NumberPopupChanged(mDuration, QStringLiteral("Duration"), 7); });

    anchors->Place(Label(this, "lbl_Field6", QStringLiteral("Days Blocked Pre-Shift")), 826, 246, 151, 20,
                   TR);
    anchors->Place(Label(this, "lbl_Field7", QStringLiteral("Days Blocked Post-Shift")), 826, 295, 151, 20,
                   TR);

    mBlockDaysPre = Make<ProgramPopupMenu>(this, "pum_BlockDaysPre");
    anchors->Place(mBlockDaysPre, 826, 271, 60, 20, TR);
    connect(mBlockDaysPre, &ProgramPopupMenu::ChangeTriggered, this,
            [this] { NumberPopupChanged(mBlockDaysPre, QStringLiteral("BlockDaysPre"), 4); });

    mBlockDaysPost = Make<ProgramPopupMenu>(this, "pum_BlockDaysPost");
    anchors->Place(mBlockDaysPost, 826, 319, 60, 20, TR);
    connect(mBlockDaysPost, &ProgramPopupMenu::ChangeTriggered, this,
            [this] { NumberPopupChanged(mBlockDaysPost, QStringLiteral("BlockDaysPost"), 5); });

    anchors->Place(Label(this, "lbl_TitleParticipants", QStringLiteral("Participants"), true), 826, 399, 254,
                   20, TR);

    // Six boxes in two columns of three, at left 826 and 928; array order is Index order, 0 for
    // All and 1 to 5 for the levels.
    static const struct {
        const char* caption;
        int left;
        int top;
    } boxes[6] = {{"All", 826, 420},   {"Reg 1", 826, 441}, {"Reg 2", 826, 461},
                  {"Reg 3", 928, 420}, {"Reg 4", 928, 441}, {"Reg 5", 928, 461}};
    for (int index = 0; index < 6; ++index) {
        auto* box = new ParticipantCheckBox(index, QString::fromLatin1(boxes[index].caption), this);
        mParticipants[index] = box;
        anchors->Place(box, boxes[index].left, boxes[index].top, 66, 20, TR);
        // Each box is captured so that the shared handler receives the box that fired.
        connect(box, &ProgramCheckBox::Action, this, [this, box] { chk_Participants_Action(box); });
    }

    // Every editor starts disabled; ToggleControls later enables all of them except
    // pum_BlockDaysPre, while btn_New stays enabled throughout.
    for (QWidget* editor : {static_cast<QWidget*>(mName), static_cast<QWidget*>(mShortName),
                            static_cast<QWidget*>(mShiftTime), static_cast<QWidget*>(mType),
                            static_cast<QWidget*>(mBlockStartDay), static_cast<QWidget*>(mDuration),
                            static_cast<QWidget*>(mBlockDaysPre), static_cast<QWidget*>(mBlockDaysPost)})
        editor->setEnabled(false);
    for (ParticipantCheckBox* box : mParticipants)
        box->setEnabled(false);
}

void cc_Shifts::Event_Open() {
    // Opening only refills the list; nothing is selected, so the editors stay disabled.
    RefreshListbox();
}

void cc_Shifts::closeEvent(QCloseEvent* event) {
    // The cache is dropped before the base class handles the close.
    Event_Close();
    QWidget::closeEvent(event);
}

void cc_Shifts::Event_Close() {
    // Other pages and the roster read all shifts from this cache: they must see this page's edits.
    Roster::DropShiftDictAll();
}
