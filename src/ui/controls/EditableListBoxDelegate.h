// Paints the cells of an EditableListBox (stripe, built-in button, text) and reports the user's cell edits.
#pragma once

#include <QStyledItemDelegate>

class EditableListBox;

class EditableListBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit EditableListBoxDelegate(EditableListBox* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // True when the cell's text is wider than the room the style gives it, so that it shows elided.
    bool TextElided(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    EditableListBox* mList;
};
