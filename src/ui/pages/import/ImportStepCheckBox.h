// One step of an Import tab's three-step checklist; its index tells the step.
#pragma once

#include "ui/controls/ProgramCheckBox.h"

class ImportStepCheckBox : public ProgramCheckBox {
    Q_OBJECT
public:
    ImportStepCheckBox(int index, const QString& caption, QWidget* parent)
        : ProgramCheckBox(caption, parent), mIndex(index) {}

    int Index() const { return mIndex; }

private:
    int mIndex;
};
