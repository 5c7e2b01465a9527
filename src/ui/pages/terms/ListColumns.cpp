/*
 * Sets up a record list's columns and keeps their widths matched to the list's inner width. Setup
 * fixes the column count, headers, scroll bars and header behaviour, then attaches a Keeper and
 * applies the widths once. Widths turns a comma-separated spec into pixel widths: numbers are used
 * as given, and each "*" gets an equal part of the width the numbers leave. After that, the Keeper
 * recomputes and reapplies the widths each time the list's viewport is resized.
 */
#include "ui/pages/terms/ListColumns.h"

#include "ui/controls/EditableListBox.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace ListColumns {

namespace {

// The Keeper's parent is the list, so it is deleted with the list. It holds the width spec for the
// list's whole lifetime.
class Keeper : public QObject {
public:
    Keeper(EditableListBox* list, QString widths) : QObject(list), mList(list), mWidths(std::move(widths)) {
        // The filter goes on the viewport, not the list, because the columns share the viewport's
        // width, which excludes the frame and the vertical scroll bar.
        list->viewport()->installEventFilter(this);
    }
    void Apply() const {
        const QList<int> widths = Widths(mWidths, mList->viewport()->width());
        for (int column = 0; column < widths.size(); ++column)
            mList->setColumnWidth(column, widths[column]);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            Apply();
        // Returning false lets the resize still reach the viewport; the Keeper only watches.
        return false;
    }

private:
    EditableListBox* mList;
    QString mWidths;
};

} // namespace

// Example: "60,50,*,*,50,20" with 400 available gives fixed = 180 and shares = 2. Each share is
// (400 - 180) / 2 = 110, so the widths are 60, 50, 110, 110, 50, 20.
QList<int> Widths(const QString& widths, int available) {
    const QStringList entries = widths.split(QLatin1Char(','));
    int fixed = 0;
    int shares = 0;
    for (const QString& entry : entries) {
        if (entry.trimmed() == QLatin1String("*"))
            ++shares;
        else
            fixed += entry.trimmed().toInt();
    }
    // A negative leftover is clamped to 0, so "*" columns shrink to nothing rather than going
    // negative. Integer division drops the remainder: 221 left for 2 shares gives 110 each, with 1
    // pixel unused.
    const int share = shares > 0 ? qMax(0, available - fixed) / shares : 0;
    QList<int> result;
    for (const QString& entry : entries)
        result << (entry.trimmed() == QLatin1String("*") ? share : entry.trimmed().toInt());
    return result;
}

void Setup(EditableListBox* list, const QStringList& headers, const QString& widths) {
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHorizontalHeaderLabels(headers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the vertical bar always shown, the viewport's width does not jump when rows start or
    // stop overflowing. The shares therefore stay steady.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Fixed sections stop the user dragging column edges, so only the Keeper sets widths.
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->setDragEnabled(false);
    auto* keeper = new Keeper(list, widths);
    // Applied at once for the current viewport width, without waiting for the first resize.
    keeper->Apply();
}

} // namespace ListColumns
