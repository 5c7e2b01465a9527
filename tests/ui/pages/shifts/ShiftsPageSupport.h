// Shared steps of the shift page tests: a shown page on a fixture document, clicks on list cells, popup
// choices and reading rows back from the document.
#pragma once

#include "Fixtures.h"
#include "core/document/Database.h"
#include "ui/controls/EditableListBox.h"
#include "ui/controls/ProgramPopupMenu.h"

#include <QTest>
#include <memory>

namespace ShiftsPageTest {

// The page shown at its design size, with the document marked unchanged.
template <typename Page> std::unique_ptr<Page> Show() {
    auto page = std::make_unique<Page>();
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get()))
        return nullptr;
    Module_Database::SetChanged(false);
    return page;
}

inline EditableListBox* List(QWidget* page) {
    return page->findChild<EditableListBox*>(QStringLiteral("lb_List"));
}

inline QPoint Cell(EditableListBox* list, int row, int column) {
    return list->visualRect(list->model()->index(row, column)).center();
}

inline void ClickCell(EditableListBox* list, int row, int column) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(list, row, column));
}

inline QStringList RowTexts(EditableListBox* list, int row) {
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->CellText(row, column);
    return texts;
}

inline QStringList Captions(const ProgramPopupMenu* popup) {
    QStringList captions;
    for (int row = 0; row < popup->count(); ++row)
        captions << popup->itemText(row);
    return captions;
}

inline Variant SelectedTag(const ProgramPopupMenu* popup) {
    return popup->SelectedRowIndex() == -1 ? Variant() : popup->RowTag(popup->SelectedRowIndex());
}

// The user's choice of a row: the ordinary selection, as the popup's own menu makes it.
inline void Choose(ProgramPopupMenu* popup, const QString& caption) {
    popup->setCurrentIndex(popup->findText(caption));
}

inline Variant Stored(const QString& sql) {
    const RowSet rows = Module_Database::DB().SelectSQL(sql);
    return rows.IsEmpty() ? Variant() : rows.rows[0][0];
}

} // namespace ShiftsPageTest
