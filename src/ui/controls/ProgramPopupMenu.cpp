/*
 * A combo box with a tag for each row, kept by ComboRows. Index changes emit ChangeTriggered
 * unless TriggerChangeEvent is false or the helper reports Busy; SetListIndexOnly is the path that
 * raises nothing.
 */
#include "ui/controls/ProgramPopupMenu.h"

#include "core/base/Exceptions.h"
#include "ui/controls/ComboRows.h"
#include "ui/controls/SilentFlagGuard.h"

#include <QWheelEvent>

ProgramPopupMenu::ProgramPopupMenu(QWidget* parent) : QComboBox(parent), mRows(new ComboRows(this)) {
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (TriggerChangeEvent && !mRows->Busy())
            emit ChangeTriggered();
    });
}

void ProgramPopupMenu::AddRow(const QString& text, const Variant& tag) {
    mRows->AddRow(text, tag);
}

void ProgramPopupMenu::RemoveAllRows() {
    mRows->RemoveAllRows();
}

Variant ProgramPopupMenu::RowTag(int row) const {
    return mRows->RowTag(row);
}

void ProgramPopupMenu::SetRowTag(int row, const Variant& tag) {
    mRows->SetRowTag(row, tag);
}

void ProgramPopupMenu::SetListIndexOnly(qint64 index) {
    // The guard is made before the range check, so the flag is turned back on even when the check
    // throws.
    SilentFlagGuard silent(TriggerChangeEvent);
    if (index < -1 || index >= count())
        throw OutOfBoundsException(QStringLiteral("Row %1 does not exist").arg(index));
    // After the check the index fits in an int; -1 clears the selection.
    setCurrentIndex(static_cast<int>(index));
}

void ProgramPopupMenu::SelectRowTagValue(const Variant& value) {
    // Clears the selection first, so no row stays selected when no tag matches. For example, tags
    // 5, 7, 7 and the value 7 select row 1.
    SetListIndexOnly(-1);
    for (int i = 0; i < count(); ++i) {
        if (RowTag(i) == value) {
            SetListIndexOnly(i);
            return;
        }
    }
}

void ProgramPopupMenu::wheelEvent(QWheelEvent* event) {
    // The ignored event passes on to the parent widget, which can scroll.
    event->ignore();
}
