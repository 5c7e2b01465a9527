// Mouse handling of EditableListBox: built-in buttons, the delete confirmation, hover and file drops.
#include "ui/controls/EditableListBox.h"

#include "core/base/Alerts.h"

#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

// Columns outside the layout give an empty name, which callers treat as "no button".
QString EditableListBox::ButtonNameAt(int column) const {
    return column >= 0 && column <= BuiltInButtonUbound() ? mBuiltInButtonArray[column] : QString();
}

bool EditableListBox::IsButtonColumn(int column) const {
    // Matches whole entries only: with "1,3", column 3 matches but 13 does not, and an entry
    // written with spaces such as " 3" never matches.
    return ButtonColumns.split(QLatin1Char(',')).contains(QString::number(column));
}

// Columns listed in ButtonColumns take the press even below the last row, passing rowAt's -1 to
// SetListIndex; layout buttons take it only on an existing row.
bool EditableListBox::ConsumePress(const QPoint& at) {
    const int row = rowAt(at.y());
    const int column = columnAt(at.x());
    if (IsButtonColumn(column)) {
        SetListIndex(row);
    } else {
        if (row < 0 || row >= rowCount() || ButtonNameAt(column).isEmpty())
            return false;
        SetListIndex(row);
    }
    // Remembered for the same-cell check in ReleaseOnButton.
    mPressRow = row;
    mPressColumn = column;
    return true;
}

void EditableListBox::mousePressEvent(QMouseEvent* event) {
    // Reset on every press so that a flag left from an earlier press cannot swallow this one's
    // release.
    mPressConsumed = false;
    if (!ConsumePress(event->position().toPoint())) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    mPressConsumed = true;
    event->accept();
    // The base class, which would take focus on a click, is skipped here, so focus is set by hand
    // when the policy allows it.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
}

// A double click on a button is consumed like a press, so it never starts an editor; its release
// reaches ReleaseOnButton too, so a double click reports ButtonPressed on each of its two
// releases.
void EditableListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    mPressConsumed = false;
    if (!ConsumePress(event->position().toPoint())) {
        QTableWidget::mouseDoubleClickEvent(event);
        return;
    }
    mPressConsumed = true;
    event->accept();
}

void EditableListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!mPressConsumed) {
        QTableWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before ReleaseOnButton, whose alert may run further mouse events.
    mPressConsumed = false;
    event->accept();
    ReleaseOnButton(event->position().toPoint());
}

void EditableListBox::ReleaseOnButton(const QPoint& at) {
    const int row = rowAt(at.y());
    const int column = columnAt(at.x());
    if (column < 0 || column > BuiltInButtonUbound())
        return;
    // A release outside every row reports nothing.
    if (row < 0 || row >= rowCount())
        return;
    const QString name = mBuiltInButtonArray[column];
    // An empty entry is reached only through a ButtonColumns press, and MouseUp is not held to the
    // same-cell rule.
    if (name.isEmpty()) {
        emit MouseUp(at.x(), at.y());
        return;
    }
    // A button acts only when pressed and released on the same cell.
    if (row != mPressRow || column != mPressColumn)
        return;
    // The modal alert runs its own event loop in which the list can be destroyed; the guard checks
    // that before anything else is used.
    if (ConfirmTrash && name.compare(QLatin1String("trash"), Qt::CaseInsensitive) == 0) {
        QPointer<EditableListBox> alive(this);
        const qint64 answer = modAlerts::Alert(
            modAlerts::AlertTypes::Caution, QStringLiteral("Are you sure you want to delete this record?"),
            QString(), QStringLiteral("Proceed"), QStringLiteral("Cancel"), QString(), this);
        // Any answer other than 1, or a list destroyed meanwhile, drops the press without
        // ButtonPressed.
        if (!alive || answer != 1)
            return;
    }
    emit ButtonPressed(name, row, column);
}

void EditableListBox::mouseMoveEvent(QMouseEvent* event) {
    // Raised with fractional coordinates before the hover state changes.
    emit PreMouseMove(event->position().x(), event->position().y());
    const QPoint at = event->position().toPoint();
    Hover(rowAt(at.y()), columnAt(at.x()));
    // While a consumed press is held, the base class sees no moves, so dragging from a button does
    // not extend the selection.
    if (!mPressConsumed)
        QTableWidget::mouseMoveEvent(event);
}

void EditableListBox::Hover(int row, int column) {
    // Repaints only when the pointer enters another cell.
    if (row == mHoverRow && column == mHoverColumn)
        return;
    mHoverRow = row;
    mHoverColumn = column;
    viewport()->update();
}

bool EditableListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Elided cells show their whole text; every other tooltip goes to the base class.
        if (ShowElidedTooltip(help->pos(), help->globalPos()))
            return true;
    }
    if (event->type() == QEvent::Leave) {
        // When the pointer leaves, only the previously hovered cell is repainted; with -1 the
        // index is invalid and nothing is repainted.
        const QModelIndex was = model()->index(mHoverRow, mHoverColumn);
        mHoverRow = -1;
        mHoverColumn = -1;
        if (was.isValid())
            viewport()->update(visualRect(was));
    }
    return QTableWidget::viewportEvent(event);
}

void EditableListBox::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting here and on every move keeps file drops allowed while the pointer crosses the
    // list.
    if (DropFileEnabled && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QTableWidget::dragEnterEvent(event);
}

void EditableListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (DropFileEnabled && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QTableWidget::dragMoveEvent(event);
}

void EditableListBox::dropEvent(QDropEvent* event) {
    if (!DropFileEnabled || !event->mimeData()->hasUrls()) {
        QTableWidget::dropEvent(event);
        return;
    }
    QStringList paths;
    // Only local files are passed on, so DropObject can receive an empty list when every dropped
    // address is remote.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    emit DropObject(paths);
}
