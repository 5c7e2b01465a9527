// An Import page on screen over a small document, with scripted dialogs and a fixed clock, and the clicks
// a user makes on it.
#pragma once

#include "Fixtures.h"
#include "HookGuard.h"
#include "ScriptedDialogs.h"
#include "core/document/Database.h"
#include "ui/controls/EditableListBox.h"
#include "ui/pages/import/ImportStepCheckBox.h"
#include "ui/pages/import/cc_Import.h"
#include "ui/pages/import/cc_ImportLeave.h"
#include "ui/pages/import/cc_ImportRegistrars.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <memory>

namespace ImportTest {

// Clicks a check box on its box, where a user would.
inline void ClickBox(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Clicks the tick of a preview row on its check mark.
inline void ClickTick(EditableListBox* list, int row) {
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualRect(list->model()->index(row, 0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect mark = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, mark.center());
}

inline QStringList ColumnTexts(EditableListBox* list, int column) {
    QStringList texts;
    for (int row = 0; row <= list->LastRowIndex(); ++row)
        texts << list->CellText(row, column);
    return texts;
}

inline QList<bool> Ticks(EditableListBox* list) {
    QList<bool> ticks;
    for (int row = 0; row <= list->LastRowIndex(); ++row)
        ticks << list->CellCheck(row, 0);
    return ticks;
}

inline QStringList Select(const QString& sql) {
    QStringList values;
    const RowSet rows = Module_Database::DB().SelectSQL(sql);
    for (const auto& row : rows.rows)
        values << row.at(0).StringValue();
    return values;
}

struct Page {
    explicit Page(const QStringList& documentSql) : clock(QDateTime(QDate(2026, 6, 15), QTime(10, 0))) {
        Fixtures::NewDocument();
        Fixtures::Exec(documentSql);
        Module_Database::SetChanged(false);
        page = std::make_unique<cc_Import>();
        page->resize(1100, 550);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    ~Page() { Module_Database::ResetForTesting(); }

    cc_ImportRegistrars* regs() const { return page->cc_ImportRegistrars1(); }
    cc_ImportLeave* leave() const { return page->cc_ImportLeave1(); }

    // Ticks the tab's first two steps, pastes the text with Ctrl+V and ticks the third step.
    template <typename Tab> static void Paste(Tab* tab, const QString& text) {
        const QList<QCheckBox*> steps = tab->template findChildren<QCheckBox*>();
        ClickBox(steps[0]);
        ClickBox(steps[1]);
        QGuiApplication::clipboard()->setText(text);
        tab->ta_RawData()->setFocus();
        QTest::keyClick(tab->ta_RawData(), Qt::Key_V, Qt::ControlModifier);
        ClickBox(steps[2]);
    }

    ClockGuard clock;
    ScriptedDialogsGuard dialogs;
    std::unique_ptr<cc_Import> page;
};

} // namespace ImportTest
