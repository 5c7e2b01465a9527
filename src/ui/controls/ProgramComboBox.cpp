/*
 * An editable combo box whose rows and tags are kept by a ComboRows helper. Index and text changes
 * become Change and TextChanged, unless EnableChangeEvent is false or the helper reports Busy.
 */
#include "ui/controls/ProgramComboBox.h"

#include "ui/controls/ComboRows.h"

#include <QWheelEvent>

ProgramComboBox::ProgramComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Typed text never becomes a new row.
    setInsertPolicy(QComboBox::NoInsert);
    mRows = new ComboRows(this);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (EnableChangeEvent && !mRows->Busy())
            emit Change();
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (EnableChangeEvent && !mRows->Busy())
            emit TextChanged();
    });
}

void ProgramComboBox::AddRow(const QString& text, const Variant& tag) {
    mRows->AddRow(text, tag);
}

void ProgramComboBox::RemoveAllRows() {
    mRows->RemoveAllRows();
}

Variant ProgramComboBox::RowTag(int row) const {
    return mRows->RowTag(row);
}

void ProgramComboBox::SetRowTag(int row, const Variant& tag) {
    mRows->SetRowTag(row, tag);
}

void ProgramComboBox::SetTextOnly(const QString&) {}

void ProgramComboBox::wheelEvent(QWheelEvent* event) {
    // The ignored event passes on to the parent widget, which can scroll.
    event->ignore();
}
