// The Leave tab of the Import page: approved leave pasted from the staff portal, previewed with the
// registrar and the days read from each line, and the ticked rows stored in one transaction.
#pragma once

#include "ui/pages/import/ImportStepsPanel.h"

class cc_ImportLeave : public ImportStepsPanel {
    Q_OBJECT
public:
    explicit cc_ImportLeave(QWidget* parent = nullptr);

    DropCanvas* cv_Import() const { return Canvas(); }
    ImportStepCheckBox* cb_ImportSteps(int index) const { return Step(index); }
    QPlainTextEdit* ta_RawData() const { return PasteArea(); }
    EditableListBox* lb_Import() const { return List(); }
    QPushButton* btn_ImportRecs() const { return ImportButton(); }
    QLabel* lbl_ImportCount() const { return CountLabel(); }

    // Rebuilds the preview from the paste area; a missing year is taken from the program's clock.
    void ParseRawData() override;
    // Stores the ticked rows not stored yet and says how it went.
    void ImportData();
};
