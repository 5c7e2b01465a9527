/*
 * Builds the shared Import layout from a Design and drives its three-step checklist. Only the
 * first step shows at the start. Ticking a step runs StepAction, which shows the next step and its
 * controls. Unticking one hides and clears everything after it through ClearStep, which comes back
 * into StepAction for each later step. Ticking the third step calls the subclass's ParseRawData to
 * fill the preview list; ticks in the list then rewrite the row's status cell, and UpdateCount
 * keeps the count label and the Import button in step.
 */
#include "ui/pages/import/ImportStepsPanel.h"

#include "ui/controls/Anchors.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/FittedLabel.h"
#include "ui/controls/SpellCheck.h"
#include "ui/pages/import/DropCanvas.h"
#include "ui/pages/import/ImportStepCheckBox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// All placements below are given in this design size, and Anchors is told which edges each control
// keeps to.
const QSize kDesignSize(1100, 500);
constexpr int kTickColumn = 0;

// Fixed widths in pixels; "*" columns share the rest equally.
void ApplyColumnWidths(EditableListBox* list, const QString& widths) {
    QHeaderView* header = list->horizontalHeader();
    header->setMinimumSectionSize(1);
    // With "20,120,*,100, 100" on five columns, column 0 gets 20 px, column 1 gets 120, column 2
    // stretches, and columns 3 and 4 get 100 each, the leading space of the last entry being
    // trimmed. Entries beyond the column count are ignored, and columns without an entry keep the
    // header's default.
    const QStringList entries = widths.split(QLatin1Char(','));
    for (int column = 0; column < entries.size() && column < list->columnCount(); ++column) {
        const QString entry = entries.at(column).trimmed();
        if (entry == QLatin1String("*")) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, entry.toInt());
        }
    }
}

} // namespace

ImportStepsPanel::ImportStepsPanel(const Design& design, QWidget* parent) : QWidget(parent), mDesign(design) {
    Anchors* anchors = new Anchors(this, kDesignSize);
    constexpr int LT = Anchors::L | Anchors::T;

    mCanvas = new DropCanvas(this);
    mCanvas->setObjectName(design.canvasName);
    mCanvas->SetImage(design.firstPicture());
    mCanvas->SetBackgroundColor(QColor(0, 0, 0));
    mCanvas->SetBorderColor(QColor(0, 0, 0));
    mCanvas->SetPenSize(0);
    anchors->Place(mCanvas, 20, 67, 521, 289, LT);

    const int stepTops[3] = {3, 35, 368};
    for (int index = 0; index < 3; ++index) {
        auto* step = new ImportStepCheckBox(index, design.stepCaptions.at(index), this);
        step->setObjectName(design.stepsName);
        // Only the first step is visible at the start; the others appear as earlier ones are
        // ticked.
        step->setVisible(index == 0);
        // The index is captured by value, so each box calls StepAction with its own step.
        connect(step, &ProgramCheckBox::Action, this, [this, index] { StepAction(index); });
        anchors->Place(step, 20, stepTops[index], 521, 20, LT);
        mSteps[index] = step;
    }

    mPasteArea = new QPlainTextEdit(this);
    mPasteArea->setObjectName(QStringLiteral("ta_RawData"));
    mPasteArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mPasteArea->setTabChangesFocus(design.tabMovesFocus);
    mPasteArea->hide();
    EnableSpellChecking(mPasteArea);
    anchors->Place(mPasteArea, 20, 400, 521, 80, LT | Anchors::B);

    mList = new EditableListBox(this);
    mList->setObjectName(design.listName);
    mList->setColumnCount(design.headers.size());
    mList->setHorizontalHeaderLabels(design.headers);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->horizontalHeader()->setSectionsMovable(false);
    ApplyColumnWidths(mList, design.columnWidths);
    // This is connected before Open() so the handler is in place when the list opens; it turns the
    // first column into checkboxes.
    connect(mList, &EditableListBox::PostOpen, this,
            [this] { mList->SetColumnType(kTickColumn, EditableListBox::CellTypes::CheckBox); });
    connect(mList, &EditableListBox::CellAction, this, &ImportStepsPanel::CellAction);
    mList->Open();
    mList->hide();
    anchors->Place(mList, 553, 3, 527, 445, LT | Anchors::R | Anchors::B);

    mImportButton = new QPushButton(QStringLiteral("Import"), this);
    mImportButton->setObjectName(design.buttonName);
    mImportButton->setAutoDefault(false);
    mImportButton->hide();
    anchors->Place(mImportButton, 1000, 460, 80, 20, Anchors::R | Anchors::B);

    mCountLabel = new FittedLabel(design.countCaption, this);
    mCountLabel->setObjectName(design.labelName);
    QFont font = mCountLabel->font();
    font.setPointSize(10);
    mCountLabel->setFont(font);
    mCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mCountLabel->setStyleSheet(QStringLiteral("color: black;"));
    mCountLabel->hide();
    anchors->Place(mCountLabel, 888, 460, 100, 20, Anchors::R | Anchors::B);
}

// Each step shows the next one; unticking a step takes back everything after it.
void ImportStepsPanel::StepAction(int index) {
    // Unticking step 0 goes like this. The picture goes back to the first one and step 1 is
    // hidden. ClearStep(1) ends in StepAction(1), which hides step 2 and the paste area and calls
    // ClearStep(2). Its StepAction(2) then hides the list, the button and the label and empties
    // the paste area.
    const bool ticked = mSteps.at(index)->isChecked();
    switch (index) {
    case 0:
        mCanvas->SetImage(ticked ? mDesign.secondPicture() : mDesign.firstPicture());
        mSteps[1]->setVisible(ticked);
        mSteps[2]->hide();
        mPasteArea->hide();
        mList->hide();
        ClearStep(1);
        break;
    case 1:
        mSteps[2]->setVisible(ticked);
        mPasteArea->setVisible(ticked);
        mList->hide();
        ClearStep(2);
        break;
    default:
        mList->setVisible(ticked);
        mImportButton->setVisible(ticked);
        mCountLabel->setVisible(ticked);
        // Each tick of the third step rebuilds the preview from the paste area's current text.
        if (ticked)
            ParseRawData();
        else
            mPasteArea->clear();
        break;
    }
}

// A step cleared by the program takes back what follows it as a click would, also when it was clear
// already, so the paste area never keeps text behind a hidden step.
void ImportStepsPanel::ClearStep(int index) {
    if (mSteps.at(index)->isChecked())
        mSteps[index]->setChecked(false);
    else
        StepAction(index);
}

void ImportStepsPanel::CellAction(int row, int column) {
    // Only clicks on the tick cell of an existing row count; other columns and out-of-range rows
    // are ignored.
    if (column != kTickColumn || row < 0 || row > mList->LastRowIndex())
        return;
    mList->SetCellText(row, kStatusColumn, TickedStatus(mList->CellCheck(row, kTickColumn)));
    UpdateCount();
}

QString ImportStepsPanel::TickedStatus(bool ticked) {
    return ticked ? QStringLiteral("import") : QStringLiteral("ignore");
}

void ImportStepsPanel::LockTick(int row) {
    // A row without a tick cell is left as it is.
    QTableWidgetItem* cell = mList->item(row, kTickColumn);
    // Disabled as well, so the box looks as out of reach as it is.
    if (cell)
        cell->setFlags(cell->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
}

void ImportStepsPanel::UpdateCount() {
    int ticked = 0;
    for (int row = 0; row <= mList->LastRowIndex(); ++row) {
        if (mList->CellCheck(row, kTickColumn))
            ++ticked;
    }
    const QString noun = mDesign.countNoun;
    // With countNoun "record", 0 ticked gives "No new records", 1 gives "1 new record" and 3 gives
    // "3 new records".
    if (ticked == 0)
        mCountLabel->setText(QStringLiteral("No new ") + noun + QLatin1Char('s'));
    else if (ticked == 1)
        mCountLabel->setText(QStringLiteral("1 new ") + noun);
    else
        mCountLabel->setText(QString::number(ticked) + QStringLiteral(" new ") + noun + QLatin1Char('s'));
    mImportButton->setEnabled(ticked > 0);
}
