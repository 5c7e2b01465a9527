// RosterHeaderStatisticsListBox: the shift rows above the roster grid. The active shift's row shows in the
// shift's colour, a registrar not eligible for a row's shift is greyed, and the counts of each registrar's
// allocations per shift are recomputed on request.
#pragma once

#include "core/model/Shift.h"
#include "ui/grid/RosterHeaderListBox.h"

class RosterHeaderStatisticsListBox : public RosterHeaderListBox {
    Q_OBJECT
public:
    explicit RosterHeaderStatisticsListBox(QWidget* parent = nullptr);

    // -1 until an active shift is set; matches no row.
    qint64 ActiveShiftId() const { return mActiveShiftId; }
    // Only the shift's Shift_ID is kept; every row repaints.
    void SetActiveShift(const Roster::Shift& shift);
    // Rewrites every cell with the column registrar's count of the row's shift ("" for none), counted
    // afresh from the registrar-days, and tags the cell with that registrar.
    void UpdateHeaderStatistics();
    // The same for the rows of the named shifts only (every row for an empty list), from the counts that
    // the registrars keep in step with their writes.
    void UpdateHeaderStatistics(const QList<qint64>& shiftIDs);

    // The row's shift; null for a row without one.
    const Roster::Shift* RowShift(int row) const;

signals:
    void StatisticsUpdated();

protected:
    bool Event_CellBackgroundPaint(QPainter& g, const QSize& cell, int row, int column) override;

private:
    void UpdateRow(int row);

    qint64 mActiveShiftId = -1;
};
