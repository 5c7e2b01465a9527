// RosterHeaderDatesListBox: the dates column left of the roster grid, one row per day of the loaded term with
// weekend and public-holiday colours, the holiday's name as tooltip, and a mark telling whether the active
// shift has a registrar that day.
#pragma once

#include "core/model/Shift.h"
#include "ui/grid/RosterHeaderListBox.h"

#include <QColor>
#include <QDate>
#include <optional>
#include <vector>

class RosterHeaderDatesListBox : public RosterHeaderListBox {
    Q_OBJECT
public:
    explicit RosterHeaderDatesListBox(QWidget* parent = nullptr);

    // One right-aligned column over the whole width, whatever the design said.
    void Open();
    // Refills the rows from the loaded term's daily roster, in its order.
    void InitializeDates();
    // The shift whose slots the marks report (none: no marks); repaints every row.
    void SetActiveShift(const std::optional<Roster::Shift>& shift);
    const std::optional<Roster::Shift>& ActiveShift() const { return mActiveShift; }
    // The day of a row; an invalid date outside the rows.
    QDate RowDate(int row) const;

protected:
    bool Event_CellBackgroundPaint(QPainter& g, const QSize& cell, int row, int column) override;

private:
    void PopulateDates();

    std::optional<Roster::Shift> mActiveShift;
    // Worked out once per fill: weekends and holidays do not change while the page is shown.
    std::vector<QColor> mRowColours;
};
