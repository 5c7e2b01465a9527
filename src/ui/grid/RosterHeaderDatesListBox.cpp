/*
 * Shows the daily roster's dates as a one-column, right-aligned list, coloured for weekends and
 * public holidays. For the active shift, each day it runs on gets a tick if held or a cross if
 * not. PopulateDates fills the rows and a parallel colour vector from the roster's keys, tagging
 * each row with its QDate. The paint hook reads both back by row index.
 */
#include "ui/grid/RosterHeaderDatesListBox.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/model/DailyRoster.h"
#include "core/model/DateText.h"
#include "core/model/ReferenceData.h"
#include "core/model/Roster.h"

#include <QPainter>

namespace {

const QColor kHolidayColour(0xFF, 0xE1, 0x19);
const QString kCheckMark = QString(QChar(0x2714));
const QString kCross = QString(QChar(0x2718));

} // namespace

RosterHeaderDatesListBox::RosterHeaderDatesListBox(QWidget* parent) : RosterHeaderListBox(parent) {}

void RosterHeaderDatesListBox::Open() {
    SetColumnCount(1);
    SetColumnWidths(QStringLiteral("*"));
    SetColumnAlignmentAt(0, Qt::AlignRight);
}

void RosterHeaderDatesListBox::InitializeDates() {
    PopulateDates();
}

void RosterHeaderDatesListBox::PopulateDates() {
    // Rows and colours are emptied together so entry i of mRowColours stays row i; with no roster
    // loaded the list is left empty and the exception reaches the caller.
    RemoveAllRows();
    mRowColours.clear();
    const auto roster = Roster::CurrentTermDailyRoster();
    if (!roster)
        throw NilObjectException(QStringLiteral("No daily roster is loaded"));
    const Dictionary holidays = Roster::PublicHolidayDict();
    const RowBatch batch(*this);
    for (const Variant& key : roster->Keys()) {
        const QDate day = Roster::ParseSQLDateText(key.StringValue());
        AddRow(Module_Global::MediumDate(day));
        SetRowTagAt(LastAddedRowIndex(), day);
        QColor colour = Qt::white;
        const int dayOfWeek = Module_Global::DayOfWeek(day);
        // DayOfWeek values 1 and 7 take the weekend colour.
        if (dayOfWeek == 1 || dayOfWeek == 7)
            colour = Module_Global::DIstinctColor(Module_Global::DistinctColorEnum::Apricot);
        // A holiday's colour is set after the weekend one, so it wins for a day that is both.
        if (const Variant* name = holidays.Find(key.StringValue())) {
            colour = kHolidayColour;
            SetCellTooltipAt(LastAddedRowIndex(), 0, name->StringValue());
        }
        mRowColours.push_back(colour);
    }
}

QDate RosterHeaderDatesListBox::RowDate(int row) const {
    // A row tagged with anything but a QDate gives an invalid date and is painted plain white.
    const QDate* day = std::any_cast<QDate>(&RowTagAt(row));
    return day ? *day : QDate();
}

void RosterHeaderDatesListBox::SetActiveShift(const std::optional<Roster::Shift>& shift) {
    mActiveShift = shift;
    viewport()->update();
}

bool RosterHeaderDatesListBox::Event_CellBackgroundPaint(QPainter& g, const QSize& cell, int row,
                                                         int column) {
    RaiseCellBackgroundPaint(g, cell, row, column);
    // Rows and columns outside the grid get only the base painting.
    if (row < 0 || row >= RowCount() || column > LastColumnIndex())
        return false;
    const QDate day = RowDate(row);
    if (!day.isValid()) {
        g.fillRect(QRect(QPoint(0, 0), cell), Qt::white);
        return false;
    }
    g.fillRect(QRect(QPoint(0, 0), cell), mRowColours[static_cast<std::size_t>(row)]);
    // Nothing more is drawn unless there is an active shift with data that runs on that day.
    if (!mActiveShift || !mActiveShift->HasData() || !mActiveShift->IsActiveOnDate(day))
        return false;
    const auto roster = Roster::CurrentTermDailyRoster();
    const bool held = roster && roster->IsHeld(day, *mActiveShift);
    g.setPen(Module_Global::DIstinctColor(held ? Module_Global::DistinctColorEnum::Green
                                               : Module_Global::DistinctColorEnum::Red));
    g.drawText(2, 10, held ? kCheckMark : kCross);
    return false;
}
