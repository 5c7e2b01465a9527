// An editable combo box whose change events can be silenced.
#pragma once

#include "core/base/Variant.h"

#include <QComboBox>

class ComboRows;

class ProgramComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ProgramComboBox(QWidget* parent = nullptr);

    // While False, Change and TextChanged are swallowed.
    bool EnableChangeEvent = true;

    // Adding and removing rows selects nothing and raises nothing.
    void AddRow(const QString& text, const Variant& tag = Variant());
    void RemoveAllRows();
    Variant RowTag(int row) const;
    void SetRowTag(int row, const Variant& tag);

    // Deliberately does nothing: the box keeps its text and rows, so a form opened again still offers the
    // choice made last time, and nothing is raised.
    void SetTextOnly(const QString& text);

signals:
    // A row was picked (or set by an ordinary setCurrentIndex).
    void Change();
    // The text changed, by typing or by an ordinary setEditText.
    void TextChanged();

protected:
    // The wheel scrolls the page around the box and never changes its row: a scroll over a form must not
    // edit a record.
    void wheelEvent(QWheelEvent* event) override;

private:
    ComboRows* mRows;
};
