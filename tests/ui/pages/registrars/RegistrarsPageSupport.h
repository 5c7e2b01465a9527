// A Registrars page on a fixture document, shown offscreen, with helpers that click and type as a user would.
#pragma once

#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "core/document/Database.h"
#include "core/model/ReferenceData.h"
#include "ui/controls/EditableListBox.h"
#include "ui/pages/registrars/cc_Registrars.h"

#include <QLineEdit>
#include <QTest>
#include <memory>

namespace RegistrarsTest {

// Six registrars whose order shows byte order within a level: upper case before lower case, a missing
// surname first.
inline QStringList SixRegistrars() {
    return {
        "INSERT INTO Registrars (Reg_ID, LastName, FirstName, ShortName, Level, Transition, Notes) VALUES "
        "(1, 'adams', 'Zoe', 'ZA', 3, 'start', NULL)",
        "INSERT INTO Registrars (Reg_ID, LastName, FirstName, ShortName, Level, Transition, Notes) VALUES "
        "(2, 'Baker', 'Amy', 'AB', 3, 'mid', 'Part time')",
        "INSERT INTO Registrars (Reg_ID, LastName, FirstName, ShortName, Level, Transition, Notes) VALUES "
        "(3, 'Zeller', 'Max', 'MZ', 5, 'start', '')",
        "INSERT INTO Registrars (Reg_ID, LastName, FirstName, ShortName, Level, Transition, Notes) VALUES "
        "(4, NULL, NULL, NULL, 3, 'start', NULL)",
        "INSERT INTO Registrars (Reg_ID, LastName, FirstName, ShortName, Level, Transition, Notes) VALUES "
        "(5, 'Baker', 'Ada', 'AB2', 1, 'start', NULL)",
        "INSERT INTO Registrars (Reg_ID, LastName, FirstName, ShortName, Level, Transition, Notes) VALUES "
        "(6, 'Cole', '', 'C', 2, '', NULL)",
    };
}

// A new document with the statements run on it, unmarked, and a page on it at its design size.
struct Page {
    std::unique_ptr<cc_Registrars> page;

    explicit Page(const QStringList& statements = SixRegistrars()) {
        Fixtures::NewDocument();
        Fixtures::Exec(statements);
        Roster::DropLeaveTypeDict();
        Module_Database::SetChanged(false);
        page = std::make_unique<cc_Registrars>();
        page->resize(1100, 550);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    cc_Registrars* operator->() { return page.get(); }

    // The list row that holds the registrar, or -1.
    int RowOf(qint64 regID) {
        EditableListBox* list = page->lb_Registrars();
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->RowTag(row).IntegerValue() == regID)
                return row;
        return -1;
    }
    static QPoint Cell(EditableListBox* list, int row, int column) {
        list->scrollToItem(list->item(row, 0));
        return list->visualRect(list->model()->index(row, column)).center();
    }
    static void Click(EditableListBox* list, int row, int column) {
        const QPoint at = Cell(list, row, column);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    void Select(qint64 regID) { Click(page->lb_Registrars(), RowOf(regID), 0); }
    // Replaces the field's text the way a user does: select all, then type.
    static void Type(QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }
    QStringList RowCells(int row) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << page->lb_Registrars()->CellText(row, c);
        return cells;
    }
};

inline QVariant Scalar(const QString& sql) {
    const RowSet rows = Module_Database::DB().SelectSQL(sql);
    if (rows.IsEmpty())
        return QVariant();
    const Variant& v = rows.rows.front()[0];
    if (v.IsNull())
        return QVariant();
    if (v.IsNumeric())
        return QVariant(static_cast<qlonglong>(v.IntegerValue()));
    return QVariant(v.StringValue());
}

} // namespace RegistrarsTest
