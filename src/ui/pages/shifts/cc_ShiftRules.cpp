// The Shift Rules page's controls and wiring, its rule types and shift choices, new, delete, opening and
// closing.
#include "ui/pages/shifts/cc_ShiftRules.h"

#include "core/document/Database.h"
#include "core/model/ReferenceData.h"
#include "ui/controls/Anchors.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/Fonts.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/pages/shifts/PageControls.h"

#include <QCloseEvent>
#include <QHeaderView>

using PageControls::Label;
using PageControls::Make;

namespace {

// Anchored to the top and right, so the editor controls follow the right edge as the page is
// resized.
constexpr int TR = Anchors::T | Anchors::R;

// These tags are what AddNew stores as a rule's Type, and they are also the row tags of the type
// popup.
const QString MinSumLevelTag = QStringLiteral("MinSumLevel");
const QString AllowTogetherTag = QStringLiteral("AllowTogether");

} // namespace

cc_ShiftRules::cc_ShiftRules(QWidget* parent) : QWidget(parent) {
    resize(1100, 550);
    setFocusPolicy(Qt::NoFocus);
    CreateControls();
    // The controls open before the page, in the order they were made: the type popup's first selection
    // lists its rules before the level popup has rows, and the page's own opening lists them again.
    lb_List()->Open();
    // Selecting row 0 inside pum_Type_Open runs the type change handler, which fills the shift
    // popups and lists the rules.
    pum_Type_Open();
    pum_MinSumLevel_Open();
    // Lists the rules again, now that the level popup has its rows.
    Event_Open();
}

void cc_ShiftRules::CreateControls() {
    // Positions are given in the 1100 by 550 design size, which matches the resize in the
    // constructor.
    auto* anchors = new Anchors(this, QSize(1100, 550));

    mList = Make<EditableListBox>(this, "lb_List");
    mList->ConfirmTrash = true;
    mList->setColumnCount(1);
    mList->setHorizontalHeaderLabels({QString()});
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A single fixed-width column with no horizontal scroll bar.
    mList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    anchors->Place(mList, 20, 74, 482, 424, Anchors::L | Anchors::T | Anchors::R | Anchors::B);
    connect(mList, &EditableListBox::ChangeTriggered, this, &cc_ShiftRules::lb_List_ChangeTriggered);
    connect(mList, &EditableListBox::ButtonPressed, this, &cc_ShiftRules::lb_List_ButtonPressed);

    mTitleList = Label(this, "lbl_TitleList", QStringLiteral("Shift Rule List"), true);
    anchors->Place(mTitleList, 20, 20, 130, 20, Anchors::L | Anchors::T);
    mTitleSingle = Label(this, "lbl_TitleSingle", QStringLiteral("Rule"), true);
    anchors->Place(mTitleSingle, 525, 20, 254, 20, TR);
    mShift1Label = Label(this, "lbl_Shift1", QStringLiteral("Shift 1"));
    anchors->Place(mShift1Label, 524, 99, 151, 20, TR);
    mMinSumLevelLabel = Label(this, "lbl_MinSumLevel", QStringLiteral("Minimum Combined Years"));
    anchors->Place(mMinSumLevelLabel, 525, 155, 166, 20, TR);

    mNew = PageControls::Button(this, "btn_New", QStringLiteral("New"));
    anchors->Place(mNew, 422, 510, 80, 20, Anchors::R | Anchors::B);
    connect(mNew, &QPushButton::clicked, this, &cc_ShiftRules::btn_New_Action);

    mType = Make<ProgramPopupMenu>(this, "pum_Type");
    anchors->Place(mType, 148, 19, 200, 20, Anchors::L | Anchors::T);
    connect(mType, &ProgramPopupMenu::ChangeTriggered, this, &cc_ShiftRules::pum_Type_ChangeTriggered);

    mShift2Label = Label(this, "lbl_Shift2", QStringLiteral("Shift 2"));
    anchors->Place(mShift2Label, 707, 99, 151, 20, TR);
    mShift1 = Make<ProgramPopupMenu>(this, "pum_Shift1");
    anchors->Place(mShift1, 525, 123, 170, 20, TR);
    mShift2 = Make<ProgramPopupMenu>(this, "pum_Shift2");
    anchors->Place(mShift2, 707, 123, 170, 20, TR);
    mMinSumLevel = Make<ProgramPopupMenu>(this, "pum_MinSumLevel");
    anchors->Place(mMinSumLevel, 525, 180, 61, 20, TR);

    mSave = PageControls::Button(this, "btn_Save", QStringLiteral("Save"));
    anchors->Place(mSave, 998, 510, 80, 20, Anchors::R | Anchors::B);
    connect(mSave, &QPushButton::clicked, this, &cc_ShiftRules::btn_Save_Action);

    mRuleExplanation = Label(this, "lbl_RuleExplanation", QStringLiteral("Rule Explanation"));
    mRuleExplanation->setFont(Fonts::SmallSystem());
    mRuleExplanation->setWordWrap(true);
    mRuleExplanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    anchors->Place(mRuleExplanation, 148, 42, 354, 28, Anchors::L | Anchors::T);

    mShift3Label = Label(this, "lbl_Shift3", QStringLiteral("Shift 3"));
    anchors->Place(mShift3Label, 889, 99, 151, 20, TR);
    mShift3 = Make<ProgramPopupMenu>(this, "pum_Shift3");
    anchors->Place(mShift3, 889, 123, 170, 20, TR);

    // All four editor popups start disabled, while no rule is selected.
    for (ProgramPopupMenu* popup : {mShift1, mShift2, mMinSumLevel, mShift3})
        popup->setEnabled(false);
    // Save has nothing to save until a rule is selected.
    mSave->setEnabled(false);
}

void cc_ShiftRules::Event_Open() {
    RefreshListbox();
}

void cc_ShiftRules::closeEvent(QCloseEvent* event) {
    // The roster caches are dropped before the base close handling runs.
    Event_Close();
    QWidget::closeEvent(event);
}

void cc_ShiftRules::Event_Close() {
    // The roster keeps the rules; it must read this page's saves afresh.
    Roster::DropMinSumLevelDict();
    Roster::DropCachedShiftRules();
}

void cc_ShiftRules::pum_Type_Open() {
    // The order of these rows matters, because pum_Type_ChangeTriggered switches on index 0 for
    // MinSumLevelTag and index 1 for AllowTogetherTag.
    pum_Type()->AddRow(QStringLiteral("Minimum Seniority"), MinSumLevelTag);
    pum_Type()->AddRow(QStringLiteral("Allow Together"), AllowTogetherTag);
    pum_Type()->setCurrentIndex(0);
}

void cc_ShiftRules::pum_Type_ChangeTriggered() {
    switch (pum_Type()->SelectedRowIndex()) {
    case 0:
        lbl_RuleExplanation()->setText(QStringLiteral(
            "Set the minimum sum of years of training for registrars doing simultaneous shifts"));
        lbl_Shift1()->setText(QStringLiteral("Shift 1"));
        lbl_Shift2()->setText(QStringLiteral("Shift 2"));
        lbl_Shift3()->setText(QStringLiteral("Shift 3"));
        // Minimum Seniority offers every shift in both popups through the value 511, while Allow
        // Together offers Type 497 in the first popup and Type 496 in the second.
        PopulateShiftPUM(1, 511);
        PopulateShiftPUM(2, 511);
        break;
    case 1:
        lbl_RuleExplanation()->setText(
            QStringLiteral("Set shifts that a single registrar can be allocated to on the same day"));
        PopulateShiftPUM(1, 497);
        PopulateShiftPUM(2, 496);
        break;
    default:
        break;
    }
    // The list is refreshed on every type change.
    RefreshListbox();
}

void cc_ShiftRules::PopulateShiftPUM(int popup, qint64 type) {
    // Any popup number other than 1 or 2 selects the third popup.
    ProgramPopupMenu* menu = popup == 1 ? pum_Shift1() : popup == 2 ? pum_Shift2() : pum_Shift3();
    menu->RemoveAllRows();
    QString condition;
    // Example: 511 gives "WHERE TRUE ORDER BY Type, Name", which lists every shift; 0 leaves out
    // Type 497, and any other value keeps only that Type; the trailing space in each condition
    // separates it from ORDER BY.
    if (type == 511)
        condition = QStringLiteral("TRUE ");
    else if (type == 0)
        condition = QStringLiteral("Type <> 497 ");
    else
        condition = QStringLiteral("Type = %1 ").arg(type);
    const RowSet rows = Module_Database::DB().SelectSQL(
        QStringLiteral("SELECT Shift_ID, Name, Type FROM Shifts ") + QStringLiteral("WHERE ") + condition +
        QStringLiteral("ORDER BY Type, Name"));
    for (const auto& row : rows.rows)
        menu->AddRow(row[1].StringValue(), row[0].IntegerValue());
}

void cc_ShiftRules::pum_MinSumLevel_Open() {
    // Levels 1 to 10, each tagged with its own number.
    for (int level = 1; level <= 10; ++level)
        pum_MinSumLevel()->AddRow(QString::number(level), level);
}

QString cc_ShiftRules::SelectedTypeTag() const {
    const int index = pum_Type()->SelectedRowIndex();
    // Gives an empty string while no type is selected.
    return index == -1 ? QString() : pum_Type()->RowTag(index).StringValue();
}

void cc_ShiftRules::btn_New_Action() {
    AddNew();
}

void cc_ShiftRules::AddNew() {
    // A rule needs a type, so nothing is inserted until one is selected.
    if (pum_Type()->SelectedRowIndex() == -1)
        return;
    // The new row gets only its Type, taken from the selected type's tag.
    Module_Database::DB().ExecuteSQL(QStringLiteral("INSERT INTO ") + TableName() +
                                         QStringLiteral("(Type) VALUES(?)"),
                                     {SelectedTypeTag()});
    // Cached rules are dropped before the refresh, so the roster reads the insert afresh.
    Roster::DropCachedShiftRules();
    RefreshListbox();
    lb_List()->SetListIndex(lb_List()->LastRowIndex());
    Module_Database::SetChanged(true);
}

void cc_ShiftRules::lb_List_ButtonPressed(const QString& name, int row, int) {
    // Only the trash button on a real row deletes, and its name is matched without regard to case.
    if (name.compare(QStringLiteral("trash"), Qt::CaseInsensitive) != 0 || row < 0)
        return;
    Module_Database::DB().ExecuteSQL(QStringLiteral("DELETE FROM ") + TableName() +
                                         QStringLiteral(" WHERE ") + PrimaryKeyName() +
                                         QStringLiteral(" = ?"),
                                     {lb_List()->RowTag(row)});
    Roster::DropCachedShiftRules();
    RefreshListbox();
    // The selection is cleared, since the deleted rule may be the one shown in the editor.
    lb_List()->SetListIndex(-1);
    Module_Database::SetChanged(true);
}

void cc_ShiftRules::lb_List_ChangeTriggered() {
    const int row = lb_List()->ListIndex();
    // With no row selected mSelectedID becomes -1, and RefreshSingleSelection reads it from there.
    mSelectedID = row > -1 ? lb_List()->RowTag(row).IntegerValue() : -1;
    RefreshSingleSelection();
}

void cc_ShiftRules::btn_Save_Action() {
    // The popups reach the table only through this button.
    SaveRecord();
}
