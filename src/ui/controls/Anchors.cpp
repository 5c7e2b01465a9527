/*
 * Keeps a list of placed controls, each with its design rectangle and lock flags. An event filter
 * on the page recomputes every control through the static Geometry whenever the page is resized.
 * The Anchors object is a child of the page, so it is destroyed with it.
 */
#include "ui/controls/Anchors.h"

#include <QEvent>
#include <QWidget>

Anchors::Anchors(QWidget* page, QSize designSize) : QObject(page), mPage(page), mDesignSize(designSize) {
    page->installEventFilter(this);
}

void Anchors::Place(QWidget* control, int left, int top, int width, int height, int locks) {
    mEntries.push_back({control, QRect(left, top, width, height), locks});
    Apply(mEntries.back());
}

namespace {

// One axis: the start and length in a page of that length.
std::pair<int, int> Axis(int start, int length, bool lockStart, bool lockEnd, int design, int page) {
    // Example: in a design width of 400, a control at 300 that is 80 wide leaves endGap 20. In a
    // page 600 wide, a right lock alone moves it to 500, while left and right locks stretch it to
    // 280.
    const int endGap = design - (start + length);
    if (lockStart && lockEnd)
        return {start, page - start - endGap};
    if (lockEnd)
        return {page - endGap - length, length};
    // Without an end lock, the control keeps its design start and length, whether or not the start
    // is locked.
    return {start, length};
}

} // namespace

QRect Anchors::Geometry(const QRect& design, int locks, QSize designSize, QSize pageSize) {
    const auto [x, width] =
        Axis(design.x(), design.width(), locks & L, locks & R, designSize.width(), pageSize.width());
    const auto [y, height] =
        Axis(design.y(), design.height(), locks & T, locks & B, designSize.height(), pageSize.height());
    return QRect(x, y, width, height);
}

void Anchors::Apply(const Entry& entry) const {
    // A control deleted after it was placed leaves a null QPointer; its entry stays in the list
    // and is skipped.
    if (!entry.control)
        return;
    // Before the page has a size of its own it is at its design size.
    const QSize pageSize = mPage->testAttribute(Qt::WA_Resized) ? mPage->size() : mDesignSize;
    entry.control->setGeometry(Geometry(entry.design, entry.locks, mDesignSize, pageSize));
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mPage && event->type() == QEvent::Resize) {
        for (const Entry& entry : mEntries)
            Apply(entry);
    }
    // The resize is passed on, never consumed, so the page still handles it.
    return QObject::eventFilter(watched, event);
}
