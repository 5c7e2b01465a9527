// Texts of EditableListBox that outgrow their columns: headings are fitted when a column or heading
// changes, cells are elided by the style and show their whole text as tooltip.
#include "ui/controls/EditableListBox.h"

#include "ui/controls/EditableListBoxDelegate.h"
#include "ui/controls/TextFit.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolTip>

void EditableListBox::FitHeadings() {
    for (int column = 0; column < columnCount(); ++column)
        FitHeading(column, horizontalHeader()->sectionSize(column));
}

void EditableListBox::FitHeading(int column, int width) {
    QTableWidgetItem* heading = horizontalHeaderItem(column);
    // Setting a heading's font or tooltip reports a heading change, which must not fit it again.
    if (!heading || mFittingHeadings)
        return;
    const QScopedValueRollback<bool> guard(mFittingHeadings, true);
    QHeaderView* header = horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const TextFit::Fitted fitted = TextFit::Fit(heading->text(), header->font(), width - 2 * margin);
    const QVariant font = fitted.font == header->font() ? QVariant() : QVariant(fitted.font);
    if (heading->data(Qt::FontRole) != font)
        heading->setData(Qt::FontRole, font);
    const QVariant tip = fitted.elided ? QVariant(heading->text()) : QVariant();
    if (heading->data(Qt::ToolTipRole) != tip)
        heading->setData(Qt::ToolTipRole, tip);
}

bool EditableListBox::ShowElidedTooltip(const QPoint& at, const QPoint& globalAt) {
    const QModelIndex index = indexAt(at);
    auto* delegate = qobject_cast<EditableListBoxDelegate*>(itemDelegate());
    if (!index.isValid() || !delegate)
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    if (!delegate->TextElided(option, index))
        return false;
    QToolTip::showText(globalAt,
                       TextFit::ElidedTooltip(index.data(Qt::DisplayRole).toString(),
                                              index.data(Qt::ToolTipRole).toString()),
                       viewport(), option.rect);
    return true;
}
