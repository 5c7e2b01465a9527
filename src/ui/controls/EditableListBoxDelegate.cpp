/*
 * Paints and edits the cells of an EditableListBox. Each cell is painted in two passes: first the
 * list's PaintCellBackground (stripe, built-in button or owner hook, selection brush) in cell
 * coordinates, then the style draws only the check box and text, optionally after the owner's
 * PreCellTextPaint hook has drawn the text itself. createEditor records the edited index in the
 * list's mEditing, and CellAction is raised after a committed edit or a check state that really
 * changed.
 */
#include "ui/controls/EditableListBoxDelegate.h"

#include "ui/controls/EditableListBox.h"

#include <QApplication>
#include <QPainter>

EditableListBoxDelegate::EditableListBoxDelegate(EditableListBox* list)
    : QStyledItemDelegate(list), mList(list) {}

void EditableListBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QRect cell = option.rect;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // No focus rectangle is drawn on any cell.
    opt.state &= ~QStyle::State_HasFocus;
    // The list paints the background itself, so the style must not fill it again.
    opt.backgroundBrush = Qt::NoBrush;
    // Picks the colour group matching the widget's enabled and active state, so the selection
    // brush matches what the style would use.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    // An unselected cell passes NoBrush, so the selection fill in PaintCellBackground paints
    // nothing.
    const QBrush selection = selected ? opt.palette.brush(group, QPalette::Highlight) : QBrush(Qt::NoBrush);

    painter->save();
    // Translate and clip so that the background code and hooks draw from (0, 0) and cannot spill
    // into neighbouring cells.
    painter->translate(cell.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), cell.size()));
    const bool complete =
        mList->PaintCellBackground(*painter, cell.size(), index.row(), index.column(), selection);
    painter->restore();
    // A complete background already decided how a selected cell looks, so the style treats it as
    // unselected.
    if (complete)
        opt.state &= ~QStyle::State_Selected;
    // The highlight came with the background (or was left out); the style draws only check box and text.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        opt.palette.setBrush(g, QPalette::Highlight, Qt::transparent);

    // Falls back to the application style when the option carries no widget.
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    if (mList->PreCellTextPaint) {
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const QFontMetrics metrics(opt.font);
        // x is the left edge of the style's text box in cell coordinates; y is the text baseline,
        // centred: text top 2, height 20, ascent 12, descent 3 gives y = 2 + (20 + 12 - 3) / 2 =
        // 16.
        const int x = text.left() - cell.left();
        const int y = text.top() - cell.top() + (text.height() + metrics.ascent() - metrics.descent()) / 2;
        painter->save();
        painter->translate(cell.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), cell.size()));
        const bool drawn = mList->PreCellTextPaint(*painter, cell.size(), index.row(), index.column(), x, y);
        painter->restore();
        // The owner drew the text, so the style draws the check box and icon but no text.
        if (drawn)
            opt.text.clear();
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

bool EditableListBoxDelegate::TextElided(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (opt.text.isEmpty())
        return false;
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    // The style keeps a focus-frame margin free on either side of the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    // Compares the full text width with the text box less both margins; a 120-pixel text in a
    // 118-pixel box with margin 2 (room 114) counts as elided.
    return QFontMetrics(opt.font).horizontalAdvance(opt.text) > text.width() - 2 * margin;
}

QWidget* EditableListBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
    // The persistent index keeps pointing at the edited cell even if rows move while the editor is
    // open.
    mList->mEditing = index;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void EditableListBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                           const QModelIndex& index) const {
    QStyledItemDelegate::setModelData(editor, model, index);
    // Raised after the model holds the new value, so handlers read the edited text.
    emit mList->CellAction(index.row(), index.column());
}

bool EditableListBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                          const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The check state is compared before and after, so only a press that really toggled the box
    // raises CellAction.
    const QVariant before = index.data(Qt::CheckStateRole);
    const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
    if (handled && index.data(Qt::CheckStateRole) != before)
        emit mList->CellAction(index.row(), index.column());
    return handled;
}
