// A popup menu whose change event can be silenced, with a row tag per row and a lookup by tag.
#pragma once

#include "core/base/Variant.h"

#include <QComboBox>

class ComboRows;

class ProgramPopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit ProgramPopupMenu(QWidget* parent = nullptr);

    // While False, ChangeTriggered is swallowed; only SetListIndexOnly changes it.
    bool TriggerChangeEvent = true;

    // Adding and removing rows selects nothing and raises nothing.
    void AddRow(const QString& text, const Variant& tag = Variant());
    void RemoveAllRows();
    Variant RowTag(int row) const;
    void SetRowTag(int row, const Variant& tag);

    int SelectedRowIndex() const { return currentIndex(); }
    QString SelectedRowValue() const { return currentText(); }

    // Selects the row (-1: none) without raising ChangeTriggered. Throws OutOfBoundsException for an index
    // outside -1 … last row; the flag is on again afterwards either way.
    virtual void SetListIndexOnly(qint64 index);
    // Selects the first row whose tag equals the value (numbers by value, texts ignoring case), or no row.
    void SelectRowTagValue(const Variant& value);

signals:
    // The selected row changed, by the user or by an ordinary setCurrentIndex.
    void ChangeTriggered();

protected:
    // The wheel scrolls the page around the box and never changes its row: a scroll over a form must not
    // edit a record.
    void wheelEvent(QWheelEvent* event) override;

private:
    ComboRows* mRows;
};
