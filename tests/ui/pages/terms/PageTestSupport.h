// What the tests of the Terms and Public Holidays pages share: a page shown on a fresh document, clicks on
// list cells, and the rows of a table read back as text.
#pragma once

#include "Fixtures.h"
#include "HookGuard.h"

#include "core/document/Database.h"
#include "ui/controls/EditableListBox.h"

#include <QLocale>
#include <QTest>

namespace PageTest {

// Fixed date, pinned locale, fresh document with the given rows.
struct Document {
    ClockGuard clock;
    QLocale previous;
    explicit Document(const QDate& today, const QStringList& statements = {},
                      const QLocale& locale = QLocale(QLocale::English, QLocale::Australia))
        : clock(QDateTime(today, QTime(10, 0))) {
        QLocale::setDefault(locale);
        Fixtures::NewDocument();
        Fixtures::Exec(statements);
        Module_Database::SetChanged(false);
    }
    ~Document() { QLocale::setDefault(previous); }
};

template <typename Page> struct Shown {
    Page page;
    Shown() {
        page.resize(1100, 550);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
    }
};

inline QPoint Cell(EditableListBox* list, int row, int column) {
    return list->visualRect(list->model()->index(row, column)).center();
}

inline void Click(EditableListBox* list, int row, int column) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(list, row, column));
}

inline QStringList Column(EditableListBox* list, int column) {
    QStringList cells;
    for (int row = 0; row < list->RowCount(); ++row)
        cells << list->CellText(row, column);
    return cells;
}

// Each row of the query as its columns joined by "|", NULL written as "NULL".
inline QStringList Rows(const QString& sql) {
    QStringList out;
    const RowSet set = Module_Database::DB().SelectSQL(sql);
    for (qsizetype i = 0; i < set.RowCount(); ++i) {
        QStringList cells;
        for (const QString& column : set.columns) {
            const Variant& value = set.Value(i, column);
            cells << (value.IsNull() ? QStringLiteral("NULL") : value.StringValue());
        }
        out << cells.join('|');
    }
    return out;
}

} // namespace PageTest
