// Rows, row tags and quiet row changes shared by the program's popup menu and combo box: adding or removing
// rows never selects a row by itself and never counts as a change of the selection.
#pragma once

#include "core/base/Variant.h"

#include <QObject>

class QComboBox;

class ComboRows : public QObject {
    Q_OBJECT
public:
    explicit ComboRows(QComboBox* box);

    // True while rows are being added or removed: the box's index signals then mean nothing.
    bool Busy() const { return mDepth > 0; }

    void AddRow(const QString& text, const Variant& tag);
    void RemoveAllRows();
    // Throw OutOfBoundsException for a row that does not exist.
    Variant RowTag(int row) const;
    void SetRowTag(int row, const Variant& tag);

private:
    void Begin();
    void End();

    QComboBox* mBox;
    int mDepth = 0;
    int mIndexBefore = -1;
};
