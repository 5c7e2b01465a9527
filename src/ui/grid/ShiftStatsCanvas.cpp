/*
 * Counts, for one shift, the days of the current term on which it runs and how many of those days
 * hold it, and paints the result as "allocated/total". Initialize builds the shift from its id and
 * counts. UpdateStats walks the term's daily roster day by day, while UpdateStatsFromCoverage
 * takes both numbers from the roster's coverage. Either way the canvas then repaints.
 */
#include "ui/grid/ShiftStatsCanvas.h"

#include "core/base/Global.h"
#include "core/model/DailyRoster.h"
#include "core/model/DateText.h"
#include "core/model/Roster.h"

#include <QPainter>

namespace Roster {

ShiftStatsCanvas::ShiftStatsCanvas(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void ShiftStatsCanvas::Initialize(qint64 shiftID) {
    SourceShift.emplace(shiftID);
    UpdateStats();
}

void ShiftStatsCanvas::UpdateStats() {
    if (!SourceShift)
        return;
    qint64 total = 0;
    qint64 allocated = 0;
    // Without a loaded daily roster both counts become 0.
    if (const auto roster = CurrentTermDailyRoster()) {
        for (const Dictionary::Entry& entry : *roster) {
            // The roster's keys are SQL date texts.
            const QDate day = ParseSQLDateText(entry.first.StringValue());
            if (!SourceShift->IsActiveOnDate(day))
                continue;
            ++total;
            if (roster->IsHeld(day, *SourceShift))
                ++allocated;
        }
    }
    mTotalShifts = total;
    SetAllocatedShifts(allocated);
    update();
}

void ShiftStatsCanvas::UpdateStatsFromCoverage() {
    const auto roster = CurrentTermDailyRoster();
    // Unlike UpdateStats, a missing roster here leaves the previous counts in place.
    if (!SourceShift || !roster)
        return;
    const DailyRosterDictionary::Coverage coverage = roster->ShiftCoverage(*SourceShift);
    mTotalShifts = coverage.Total;
    SetAllocatedShifts(coverage.Allocated);
    update();
}

void ShiftStatsCanvas::SetAllocatedShifts(qint64 value) {
    mAllocatedShifts = value;
    update();
}

QString ShiftStatsCanvas::Text() const {
    return QStringLiteral("%1/%2").arg(mAllocatedShifts).arg(mTotalShifts);
}

QColor ShiftStatsCanvas::TextColour() const {
    // A count of 0 of 0 also counts as complete and shows green.
    return mAllocatedShifts == mTotalShifts
               ? Module_Global::DIstinctColor(Module_Global::DistinctColorEnum::Green)
               : QColor(0xAA, 0xAA, 0xAA);
}

void ShiftStatsCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(TextColour());
    painter.drawText(QRect(0, 2, width(), height() - 2), Qt::AlignRight | Qt::AlignTop, Text());
}

} // namespace Roster
