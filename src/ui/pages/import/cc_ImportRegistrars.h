// The Registrars tab of the Import page: a pasted registrar list previewed with the registrars that are
// new ticked, and the ticked rows stored in one transaction.
#pragma once

#include "ui/pages/import/ImportStepsPanel.h"

class cc_ImportRegistrars : public ImportStepsPanel {
    Q_OBJECT
public:
    explicit cc_ImportRegistrars(QWidget* parent = nullptr);

    DropCanvas* cv_ImportRegistrars() const { return Canvas(); }
    ImportStepCheckBox* cb_ImportRegistrars(int index) const { return Step(index); }
    QPlainTextEdit* ta_RawData() const { return PasteArea(); }
    EditableListBox* lb_Registrars() const { return List(); }
    QPushButton* btn_ImportRegs() const { return ImportButton(); }
    QLabel* lbl_ImportRegs() const { return CountLabel(); }

    void ParseRawData() override;
    void UpdateRegCount() { UpdateCount(); }
    // Stores the ticked rows and says how it went.
    void ImportRegistrars();

private:
    // Rows whose short name is now stored read "exists" and are unticked, as a new parse would leave them.
    void MarkStoredRows();
};
