/*
 * Wraps a QComboBox so that every row change is bracketed by Begin and End. AddRow and
 * RemoveAllRows call them directly, and the model's about-to and done signals call them too. A
 * depth counter lets the brackets nest, so only the outermost End can restore an empty selection.
 * Row tags sit on each row under a private data role.
 */
#include "ui/controls/ComboRows.h"

#include "core/base/Exceptions.h"

#include <QAbstractItemModel>
#include <QComboBox>

namespace {
constexpr int RowTagRole = Qt::UserRole + 1;
}

ComboRows::ComboRows(QComboBox* box) : QObject(box), mBox(box) {
    // QComboBox selects row 0 when a row arrives in an empty box and reports index changes while rows go;
    // the hooks keep both out of sight whichever way the rows change.
    QAbstractItemModel* model = box->model();
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { Begin(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { End(); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { Begin(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { End(); });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { Begin(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { End(); });
}

void ComboRows::Begin() {
    // Only the outermost Begin records the index, so the model-signal brackets nested inside
    // AddRow keep the index from before the whole change.
    if (mDepth++ == 0)
        mIndexBefore = mBox->currentIndex();
}

void ComboRows::End() {
    // Example: an empty box at index -1 gets its first row, Qt selects row 0, and End puts the
    // index back to -1. A box that already had a selection keeps whatever index Qt leaves.
    if (mDepth == 1 && mIndexBefore == -1 && mBox->currentIndex() != -1)
        mBox->setCurrentIndex(-1);
    --mDepth;
}

void ComboRows::AddRow(const QString& text, const Variant& tag) {
    Begin();
    mBox->addItem(text);
    // The row just added is the last one, so count minus one addresses it.
    mBox->setItemData(mBox->count() - 1, QVariant::fromValue(tag), RowTagRole);
    End();
}

void ComboRows::RemoveAllRows() {
    Begin();
    mBox->clear();
    End();
}

Variant ComboRows::RowTag(int row) const {
    if (row < 0 || row >= mBox->count())
        throw OutOfBoundsException(QStringLiteral("Row %1 does not exist").arg(row));
    return mBox->itemData(row, RowTagRole).value<Variant>();
}

void ComboRows::SetRowTag(int row, const Variant& tag) {
    if (row < 0 || row >= mBox->count())
        throw OutOfBoundsException(QStringLiteral("Row %1 does not exist").arg(row));
    mBox->setItemData(row, QVariant::fromValue(tag), RowTagRole);
}
