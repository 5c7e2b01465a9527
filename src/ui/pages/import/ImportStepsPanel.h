// What the two Import tabs share: the picture, the three-step checklist that shows the paste area and the
// preview one step at a time, the ticked preview rows and their count.
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class Anchors;
class DropCanvas;
class EditableListBox;
class ImportStepCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class ImportStepsPanel : public QWidget {
    Q_OBJECT
public:
    // Recounts the ticked rows into the count label and enables Import when there is one.
    void UpdateCount();

protected:
    struct Design {
        QString canvasName, stepsName, listName, buttonName, labelName;
        std::array<QString, 3> stepCaptions;
        // Shown before step 1 is ticked, and after.
        std::function<QImage()> firstPicture, secondPicture;
        QStringList headers;
        // "20,*,120": pixels, or "*" for an equal share of what is left.
        QString columnWidths;
        QString countCaption;
        // "reg" gives "No new regs", "1 new reg", "2 new regs".
        QString countNoun;
        bool tabMovesFocus = false;
    };

    ImportStepsPanel(const Design& design, QWidget* parent);

    // Fills the preview from the paste area; runs when step 3 is ticked.
    virtual void ParseRawData() = 0;

    DropCanvas* Canvas() const { return mCanvas; }
    ImportStepCheckBox* Step(int index) const { return mSteps.at(index); }
    QPlainTextEdit* PasteArea() const { return mPasteArea; }
    EditableListBox* List() const { return mList; }
    QPushButton* ImportButton() const { return mImportButton; }
    QLabel* CountLabel() const { return mCountLabel; }

    static constexpr int kStatusColumn = 4;
    // Status texts of the rows a tick of the user changed.
    static QString TickedStatus(bool ticked);
    // A row the user cannot tick: one that lacks what an import needs.
    void LockTick(int row);

private:
    void StepAction(int index);
    void ClearStep(int index);
    void CellAction(int row, int column);

    Design mDesign;
    DropCanvas* mCanvas;
    std::array<ImportStepCheckBox*, 3> mSteps;
    QPlainTextEdit* mPasteArea;
    EditableListBox* mList;
    QPushButton* mImportButton;
    QLabel* mCountLabel;
};
