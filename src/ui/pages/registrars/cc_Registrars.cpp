// The Registrars page's controls at their design places, their handlers and the page's opening.
#include "ui/pages/registrars/cc_Registrars.h"

#include "core/base/Pictures.h"
#include "ui/controls/Anchors.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/FittedLabel.h"
#include "ui/controls/Fonts.h"
#include "ui/controls/NavButton.h"
#include "ui/controls/ProgramComboBox.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/controls/ProgramTextField.h"
#include "ui/controls/SpellCheck.h"
#include "ui/datepicker/CalendarChooserButton.h"
#include "ui/datepicker/win_DatePicker.h"
#include "ui/pages/registrars/win_LeaveTypes.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Short names for the anchor edges, combined with | in each Place call.
constexpr int L = Anchors::L;
constexpr int T = Anchors::T;
constexpr int R = Anchors::R;
constexpr int B = Anchors::B;

// Creates a control as a child of the page, so Qt deletes it along with the page; the object name
// is the control's design name.
template <typename W> W* Make(QWidget* page, const char* name) {
    auto* control = new W(page);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Labels show plain, unselectable black text; title labels pass bold = true.
QLabel* MakeLabel(QWidget* page, const char* name, const QString& text, bool bold = false) {
    auto* label = Make<FittedLabel>(page, name);
    label->setText(text);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setStyleSheet(QStringLiteral("color: black;"));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// Buttons are neither default nor auto-default, so none of them claims the Enter key.
QPushButton* MakeButton(QWidget* page, const char* name, const QString& caption) {
    auto* button = Make<QPushButton>(page, name);
    button->setText(caption);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Editor text fields start disabled and are enabled only while a registrar is selected, through
// ToggleRegistrarControls.
QLineEdit* MakeTextField(QWidget* page, const char* name) {
    auto* field = Make<QLineEdit>(page, name);
    field->setEnabled(false);
    return field;
}

// Five fixed or shared columns with a header, single selection, no sorting and no Tab stop.
EditableListBox* MakeList(QWidget* page, const char* name, const QStringList& headings,
                          const std::vector<int>& widths) {
    // The column count comes from the headings, and widths gives one entry per column.
    auto* list = Make<EditableListBox>(page, name);
    list->setColumnCount(static_cast<int>(headings.size()));
    list->setHorizontalHeaderLabels(headings);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setSortingEnabled(false);
    list->setDragEnabled(false);
    list->setFocusPolicy(Qt::ClickFocus);
    QHeaderView* header = list->horizontalHeader();
    header->setSectionsMovable(false);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        // A width of 0 lets the column stretch into the space left over. The registrar list's
        // fixed columns take 50 + 70 + 50 + 20 = 190 pixels, so Name gets the rest.
        if (widths[c] == 0) { // a shared column
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            list->setColumnWidth(c, widths[c]);
        }
    }
    // The fifth column (index 4) carries the built-in "trash" button; that name is what
    // lb_Registrars_ButtonPressed checks before deleting.
    list->BuiltInButtonColumns = QStringLiteral(",,,,trash");
    list->ConfirmTrash = true;
    return list;
}

} // namespace

// Controls must exist before handlers are connected, and Open runs last so the popup menus are
// already connected when they are filled.
cc_Registrars::cc_Registrars(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cc_Registrars"));
    setFocusPolicy(Qt::NoFocus);
    // The page starts at 1100×550, the same design size the Anchors object is given below.
    resize(1100, 550);
    CreateControls();
    AttachHandlers();
    Open();
}

cc_Registrars::~cc_Registrars() = default;

void cc_Registrars::CreateControls() {
    // Each Place call gives a control's rectangle in the 1100×550 design and the edges it is
    // anchored to.
    auto* anchors = new Anchors(this, QSize(1100, 550));

    m_lb_Registrars =
        MakeList(this, "lb_Registrars", {"Name", "Level", "Transition", "Notes", " "}, {0, 50, 70, 50, 20});
    // The registrar list is anchored on all four edges, while the editor to its right keeps to the
    // top and right.
    anchors->Place(m_lb_Registrars, 20, 74, 400, 424, L | T | R | B);
    m_lbl_TitleRegistrar = MakeLabel(this, "lbl_TitleRegistrar", QStringLiteral("No Selection"), true);
    anchors->Place(m_lbl_TitleRegistrar, 440, 20, 250, 20, T | R);
    m_lbl_LastName = MakeLabel(this, "lbl_LastName", QStringLiteral("Last Name"));
    anchors->Place(m_lbl_LastName, 440, 52, 71, 20, T | R);
    m_tf_LastName = MakeTextField(this, "tf_LastName");
    anchors->Place(m_tf_LastName, 440, 74, 250, 22, T | R);
    m_lbl_Transition = MakeLabel(this, "lbl_Transition", QStringLiteral("Transitions"));
    anchors->Place(m_lbl_Transition, 535, 219, 83, 20, T | R);
    m_lbl_Notes = MakeLabel(this, "lbl_Notes", QStringLiteral("Notes"));
    anchors->Place(m_lbl_Notes, 440, 274, 83, 20, T | R);
    m_tf_FirstName = MakeTextField(this, "tf_FirstName");
    anchors->Place(m_tf_FirstName, 440, 130, 250, 22, T | R);
    m_pum_level = Make<ProgramPopupMenu>(this, "pum_level");
    m_pum_level->setEnabled(false);
    anchors->Place(m_pum_level, 440, 242, 80, 20, T | R);
    m_pum_Transition = Make<ProgramPopupMenu>(this, "pum_Transition");
    m_pum_Transition->setEnabled(false);
    anchors->Place(m_pum_Transition, 535, 242, 155, 20, T | R);
    m_ta_Notes = Make<QTextEdit>(this, "ta_Notes");
    // Notes are stored as plain text, so pasted styling would vanish on the next visit.
    m_ta_Notes->setAcceptRichText(false);
    // Tab moves focus out of the notes instead of inserting a tab character.
    m_ta_Notes->setTabChangesFocus(true);
    m_ta_Notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_ta_Notes->setEnabled(false);
    EnableSpellChecking(m_ta_Notes);
    anchors->Place(m_ta_Notes, 440, 306, 250, 192, T | R | B);
    m_btn_NewRegistrar = MakeButton(this, "btn_NewRegistrar", QStringLiteral("New"));
    anchors->Place(m_btn_NewRegistrar, 340, 510, 80, 20, R | B);
    m_lbl_TitleRegistrarList =
        MakeLabel(this, "lbl_TitleRegistrarList", QStringLiteral("Registrar List"), true);
    anchors->Place(m_lbl_TitleRegistrarList, 20, 20, 288, 20, L | T);
    m_lbl_Level = MakeLabel(this, "lbl_Level", QStringLiteral("Year"));
    anchors->Place(m_lbl_Level, 440, 219, 54, 20, T | R);
    m_lbl_FirstName = MakeLabel(this, "lbl_FirstName", QStringLiteral("First Name"));
    anchors->Place(m_lbl_FirstName, 440, 108, 71, 20, T | R);
    m_btn_LevelUp = MakeButton(this, "btn_LevelUp", QStringLiteral("Level Up"));
    m_btn_LevelUp->setToolTip(QStringLiteral("Move all registrars up by 1 year"));
    anchors->Place(m_btn_LevelUp, 20, 510, 80, 20, L | B);
    m_lbl_TitleLeave = MakeLabel(this, "lbl_TitleLeave", QStringLiteral("Leave"), true);
    anchors->Place(m_lbl_TitleLeave, 711, 20, 331, 20, T | R);
    m_lb_Leave =
        MakeList(this, "lb_Leave", {"Start Date", "End Date", "Dur", "Type", " "}, {0, 0, 40, 0, 20});
    anchors->Place(m_lb_Leave, 711, 74, 369, 234, T | R | B);
    m_lbl_StartDate = MakeLabel(this, "lbl_StartDate", QStringLiteral("Start Date"));
    anchors->Place(m_lbl_StartDate, 711, 364, 135, 20, R | B);
    m_lbl_EndDate = MakeLabel(this, "lbl_EndDate", QStringLiteral("End Date"));
    anchors->Place(m_lbl_EndDate, 907, 364, 135, 20, R | B);
    m_tf_StartDate = Make<ProgramTextField>(this, "tf_StartDate");
    // Dates can only come from the calendar buttons; mStartDate and mEndDate hold them, and these
    // fields only display them.
    m_tf_StartDate->setReadOnly(true);
    anchors->Place(m_tf_StartDate, 711, 396, 150, 22, R | B);
    m_ccb_StartDate = Make<CalendarChooserButton>(this, "ccb_StartDate");
    anchors->Place(m_ccb_StartDate, 861, 396, 25, 22, R | B);
    m_ccb_EndDate = Make<CalendarChooserButton>(this, "ccb_EndDate");
    anchors->Place(m_ccb_EndDate, 1055, 396, 25, 22, R | B);
    for (CalendarChooserButton* button : {m_ccb_StartDate, m_ccb_EndDate}) {
        button->ID = QStringLiteral("0");
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_tf_EndDate = Make<ProgramTextField>(this, "tf_EndDate");
    m_tf_EndDate->setReadOnly(true);
    anchors->Place(m_tf_EndDate, 905, 396, 150, 22, R | B);
    m_cb_Type = Make<ProgramComboBox>(this, "cb_Type");
    // Without a completer, typing into the type box is not auto-completed from its entries.
    m_cb_Type->setCompleter(nullptr);
    anchors->Place(m_cb_Type, 706, 454, 221, 20, R | B);
    m_lbl_Type = MakeLabel(this, "lbl_Type", QStringLiteral("Leave Type"));
    anchors->Place(m_lbl_Type, 711, 430, 75, 20, R | B);
    m_btn_SaveLeave = MakeButton(this, "btn_SaveLeave", QStringLiteral("Save"));
    anchors->Place(m_btn_SaveLeave, 1000, 510, 80, 20, R | B);
    m_btn_NewLeave = MakeButton(this, "btn_NewLeave", QStringLiteral("New"));
    // Disabled until a registrar is selected.
    m_btn_NewLeave->setEnabled(false);
    anchors->Place(m_btn_NewLeave, 1000, 320, 80, 20, R | B);
    m_lbl_TitleNewLeave = MakeLabel(this, "lbl_TitleNewLeave", QStringLiteral("New Leave"), true);
    anchors->Place(m_lbl_TitleNewLeave, 711, 332, 94, 20, R | B);
    m_lbl_RegCount = MakeLabel(this, "lbl_RegCount", QStringLiteral("Total: 0"));
    m_lbl_RegCount->setFont(Fonts::SmallSystem());
    m_lbl_RegCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    anchors->Place(m_lbl_RegCount, 320, 52, 100, 20, T | R);
    m_lbl_ShortName = MakeLabel(this, "lbl_ShortName", QStringLiteral("Short Name"));
    anchors->Place(m_lbl_ShortName, 440, 164, 83, 20, T | R);
    m_tf_ShortName = MakeTextField(this, "tf_ShortName");
    anchors->Place(m_tf_ShortName, 440, 186, 250, 22, T | R);
    // An icon button whose icon colour follows its state: dark grey at rest, blue on hover, darker
    // blue while pressed.
    m_btn_LeaveTypes = new IconNavButton(this);
    m_btn_LeaveTypes->IconMask = Pictures::iconadd();
    m_btn_LeaveTypes->setObjectName(QStringLiteral("btn_LeaveTypes"));
    m_btn_LeaveTypes->NormalColor = QColor(34, 34, 34);
    m_btn_LeaveTypes->HoverColor = QColor(0, 0, 255);
    m_btn_LeaveTypes->MouseDownColor = QColor(0, 0, 204);
    m_btn_LeaveTypes->setFocusPolicy(Qt::NoFocus);
    m_btn_LeaveTypes->setToolTip(QStringLiteral("Edit leave types"));
    anchors->Place(m_btn_LeaveTypes, 787, 432, 18, 18, R | B);

    // The new-leave form starts hidden; only the leave list and its New button show at first.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             m_lbl_StartDate, m_lbl_EndDate, m_tf_StartDate, m_ccb_StartDate, m_ccb_EndDate, m_tf_EndDate,
             m_cb_Type, m_lbl_Type, m_btn_SaveLeave, m_lbl_TitleNewLeave, m_btn_LeaveTypes})
        hidden->setVisible(false);

    // The keyboard walks the form in design order; the lists and the icon buttons are left out.
    const std::initializer_list<QWidget*> tabOrder = {
        m_btn_NewRegistrar, m_tf_LastName,  m_tf_FirstName, m_pum_level,  m_ta_Notes,
        m_pum_Transition,   m_btn_LevelUp,  m_tf_StartDate, m_tf_EndDate, m_cb_Type,
        m_btn_SaveLeave,    m_btn_NewLeave, m_tf_ShortName};
    // Links the controls pairwise, so Tab goes from each control to the next one in the list.
    QWidget* previous = nullptr;
    for (QWidget* control : tabOrder) {
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
}

void cc_Registrars::AttachHandlers() {
    connect(m_lb_Registrars, &EditableListBox::ChangeTriggered, this,
            &cc_Registrars::lb_Registrars_ChangeTriggered);
    connect(m_lb_Registrars, &EditableListBox::ButtonPressed, this,
            &cc_Registrars::lb_Registrars_ButtonPressed);
    // The three text fields and the notes write through on every change unless mFillingEditor is
    // raised.
    connect(m_tf_LastName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!mFillingEditor)
            UpdateRegistrarInfo(QStringLiteral("LastName"), Variant(text));
    });
    connect(m_tf_FirstName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!mFillingEditor)
            UpdateRegistrarInfo(QStringLiteral("FirstName"), Variant(text));
    });
    connect(m_pum_level, &ProgramPopupMenu::ChangeTriggered, this, [this] {
        // The popup menus test the selected row instead of the flag: an index of -1, as
        // ClearEditor sets, writes nothing.
        const int row = m_pum_level->SelectedRowIndex();
        if (row >= 0)
            UpdateRegistrarInfo(QStringLiteral("Level"), m_pum_level->RowTag(row));
    });
    connect(m_pum_Transition, &ProgramPopupMenu::ChangeTriggered, this, [this] {
        const int row = m_pum_Transition->SelectedRowIndex();
        if (row >= 0)
            UpdateRegistrarInfo(QStringLiteral("Transition"),
                                Variant(m_pum_Transition->RowTag(row).StringValue()));
    });
    connect(m_ta_Notes, &QTextEdit::textChanged, this, [this] {
        if (!mFillingEditor)
            UpdateRegistrarInfo(QStringLiteral("Notes"), Variant(m_ta_Notes->toPlainText()));
    });
    connect(m_btn_NewRegistrar, &QPushButton::clicked, this, &cc_Registrars::btn_NewRegistrar_Action);
    connect(m_btn_LevelUp, &QPushButton::clicked, this, &cc_Registrars::btn_LevelUp_Action);
    connect(m_lb_Leave, &EditableListBox::ButtonPressed, this, &cc_Registrars::lb_Leave_ButtonPressed);
    // Each calendar button opens the date picker at the date held for its field; clearing resets
    // both the held date and the shown text.
    connect(m_ccb_StartDate, &CanvasButton::PostClick, this,
            [this] { OpenDatePicker(m_ccb_StartDate, mStartDate); });
    connect(m_ccb_StartDate, &CalendarChooserButton::ReceivedDate, this,
            &cc_Registrars::ccb_StartDate_ReceivedDate);
    connect(m_ccb_StartDate, &CalendarChooserButton::ReceivedClear, this, [this] {
        mStartDate = QDate();
        m_tf_StartDate->setText(QString());
    });
    connect(m_ccb_EndDate, &CalendarChooserButton::ReceivedClear, this, [this] {
        mEndDate = QDate();
        m_tf_EndDate->setText(QString());
    });
    connect(m_ccb_EndDate, &CalendarChooserButton::ReceivedDate, this,
            &cc_Registrars::ccb_EndDate_ReceivedDate);
    connect(m_ccb_EndDate, &CanvasButton::PostClick, this,
            [this] { OpenDatePicker(m_ccb_EndDate, mEndDate); });
    connect(m_btn_SaveLeave, &QPushButton::clicked, this, &cc_Registrars::InsertNewLeave);
    connect(m_btn_NewLeave, &QPushButton::clicked, this, &cc_Registrars::AddNewLeave);
    connect(m_tf_ShortName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!mFillingEditor)
            UpdateRegistrarInfo(QStringLiteral("ShortName"), Variant(text));
    });
    connect(m_btn_LeaveTypes, &CanvasButton::PostClick, this, &cc_Registrars::btn_LeaveTypes_PostClick);
}

// The level and transition menus are filled before the list, because FillEditor maps a level to a
// row by the level menu's row count.
void cc_Registrars::Open() {
    m_lb_Registrars->Open();
    m_lb_Leave->Open();
    pum_level_Open();
    pum_Transition_Open();
    cb_Type_Open();
    RefreshRegistrarListbox();
}
