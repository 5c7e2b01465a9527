/*
 * Keeps each segment as a button in an exclusive QButtonGroup, with ids equal to the vector
 * indices, and lays the buttons side by side at their own widths. Adding a segment restyles every
 * button and resizes the bar. A changed width shows only after the next ResizeSegmentsToFit or
 * resize.
 */
#include "ui/controls/SegmentedButton.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QSignalBlocker>

SegmentedButton::SegmentedButton(QWidget* parent) : QWidget(parent), mGroup(new QButtonGroup(this)) {
    mGroup->setExclusive(true);
    // idClicked fires on every click, including a click on the button that is already checked.
    connect(mGroup, &QButtonGroup::idClicked, this, &SegmentedButton::Pressed);
}

void SegmentedButton::AddSegment(const QString& caption, int width, bool selected) {
    auto* button = new QPushButton(caption, this);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(false);
    // The id is the count before the push, so ids run 0, 1, 2 and match the vector index that
    // SelectedSegmentIndex returns.
    mGroup->addButton(button, SegmentCount());
    mSegments.push_back({button, width});
    if (selected)
        button->setChecked(true);
    // Every button is restyled because the previous last segment loses its right-hand rounding.
    Restyle();
    ResizeSegmentsToFit();
}

QString SegmentedButton::SegmentCaption(int index) const {
    return mSegments.at(static_cast<std::size_t>(index)).button->text();
}

int SegmentedButton::SegmentWidth(int index) const {
    return mSegments.at(static_cast<std::size_t>(index)).width;
}

void SegmentedButton::SetSegmentWidth(int index, int width) {
    mSegments.at(static_cast<std::size_t>(index)).width = width;
}

void SegmentedButton::ResizeSegmentsToFit() {
    int total = 0;
    for (const Segment& segment : mSegments)
        total += segment.width;
    // For example, widths 60, 80 and 60 give a bar 200 wide with buttons at x 0, 60 and 140; the
    // height does not change.
    resize(total, height());
    LayoutButtons();
}

void SegmentedButton::resizeEvent(QResizeEvent*) {
    LayoutButtons();
}

void SegmentedButton::LayoutButtons() {
    int x = 0;
    for (const Segment& segment : mSegments) {
        segment.button->setGeometry(x, 0, segment.width, height());
        x += segment.width;
    }
}

int SegmentedButton::SelectedSegmentIndex() const {
    // checkedId returns -1 while no button is checked.
    return mGroup->checkedId();
}

void SegmentedButton::SetSelectedSegmentIndex(int index) {
    QSignalBlocker block(mGroup);
    // Any index outside 0 to count-1, such as -1, clears the selection.
    if (index < 0 || index >= SegmentCount()) {
        // An exclusive group never lets its last checked button go.
        mGroup->setExclusive(false);
        for (const Segment& segment : mSegments)
            segment.button->setChecked(false);
        mGroup->setExclusive(true);
        return;
    }
    mSegments.at(static_cast<std::size_t>(index)).button->setChecked(true);
}

QAbstractButton* SegmentedButton::SegmentButton(int index) const {
    return mSegments.at(static_cast<std::size_t>(index)).button;
}

void SegmentedButton::Restyle() {
    const QString common = QStringLiteral(
        "QPushButton { border: 1px solid #9a9a9a; border-left-width: %1px; padding: 0 4px; color: #202020;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #e6e6e6);"
        " border-top-left-radius: %2px; border-bottom-left-radius: %2px;"
        " border-top-right-radius: %3px; border-bottom-right-radius: %3px; }"
        " QPushButton:hover { background: #f4f4f4; }"
        " QPushButton:pressed { background: #d6d6d6; }"
        " QPushButton:checked { color: white; border-color: #2f63b8;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b8fe0, stop:1 #3a6fc8); }"
        " QPushButton:focus { outline: none; }");
    const int last = SegmentCount() - 1;
    for (int i = 0; i <= last; ++i) {
        // Only the first button draws a left border, so neighbours share one line instead of two.
        // The outer ends are rounded by 5, and a single segment gets both roundings.
        const int leftBorder = i == 0 ? 1 : 0;
        const int leftRadius = i == 0 ? 5 : 0;
        const int rightRadius = i == last ? 5 : 0;
        // Each arg call fills every occurrence of the lowest remaining marker, so %2 and %3 each
        // set two corners.
        mSegments.at(static_cast<std::size_t>(i))
            .button->setStyleSheet(common.arg(leftBorder).arg(leftRadius).arg(rightRadius));
    }
}
