// Roster::ShiftStatsCanvas: beside each shift button, on how many of the term's days the shift has a
// registrar out of the days on which it runs ("12/13"), green when every such day is covered.
#pragma once

#include "core/model/Shift.h"

#include <QWidget>
#include <optional>

namespace Roster {

class ShiftStatsCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ShiftStatsCanvas(QWidget* parent = nullptr);

    std::optional<Roster::Shift> SourceShift;

    // Takes the shift and counts it.
    void Initialize(qint64 shiftID);
    // Recounts over the loaded term's daily roster; nothing without a shift. The counts change only once
    // the whole count succeeded.
    void UpdateStats();
    // The same from the counts that the daily roster keeps in step with its assignments.
    void UpdateStatsFromCoverage();

    qint64 AllocatedShifts() const { return mAllocatedShifts; }
    qint64 TotalShifts() const { return mTotalShifts; }
    // What the canvas shows.
    QString Text() const;
    QColor TextColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetAllocatedShifts(qint64 value);

    qint64 mAllocatedShifts = 0;
    qint64 mTotalShifts = 0;
};

} // namespace Roster
