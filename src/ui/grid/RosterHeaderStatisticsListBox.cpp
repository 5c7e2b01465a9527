/*
 * Fills the registrar-by-shift count cells and paints their backgrounds. Each row is tagged with a
 * Roster::Shift, and column j stands for the registrar returned by Roster::Reg("index", j).
 * UpdateRow writes that registrar's count and tags the cell with it; the background step reads the
 * tag to grey registrars not participating in the row's shift. The full update recounts every
 * registrar first, and the filtered one reuses the counts already kept.
 */
#include "ui/grid/RosterHeaderStatisticsListBox.h"

#include "core/base/Global.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

#include <QPainter>
#include <memory>

namespace {

using RegistrarTag = std::shared_ptr<Roster::Registrar>;

} // namespace

RosterHeaderStatisticsListBox::RosterHeaderStatisticsListBox(QWidget* parent) : RosterHeaderListBox(parent) {}

void RosterHeaderStatisticsListBox::SetActiveShift(const Roster::Shift& shift) {
    mActiveShiftId = shift.Shift_ID();
    viewport()->update();
}

const Roster::Shift* RosterHeaderStatisticsListBox::RowShift(int row) const {
    // Null when the row's tag holds no Roster::Shift or the row is out of range.
    return std::any_cast<Roster::Shift>(&RowTagAt(row));
}

void RosterHeaderStatisticsListBox::UpdateRow(int row) {
    const Roster::Shift* shift = RowShift(row);
    for (int j = 0; j <= LastColumnIndex(); ++j) {
        const RegistrarTag registrar = Roster::Reg(QStringLiteral("index"), j);
        const qint64 count = shift ? registrar->AllocationCount(*shift) : 0;
        // Zero counts are left blank, and so are rows without a shift.
        SetCellValueAt(row, j, count == 0 ? QString() : QString::number(count));
        SetCellTagAt(row, j, registrar);
    }
}

void RosterHeaderStatisticsListBox::UpdateHeaderStatistics() {
    // One walk over each registrar's days counts every shift at once.
    for (int j = 0; j <= LastColumnIndex(); ++j)
        Roster::Reg(QStringLiteral("index"), j)->RecountAllocations();
    for (int i = 0; i <= LastRowIndex(); ++i)
        UpdateRow(i);
    emit StatisticsUpdated();
}

void RosterHeaderStatisticsListBox::UpdateHeaderStatistics(const QList<qint64>& shiftIDs) {
    for (int i = 0; i <= LastRowIndex(); ++i) {
        const Roster::Shift* shift = RowShift(i);
        // A row's shift needs data and a listed ID to be updated.
        if (shiftIDs.isEmpty() || (shift && shift->HasData() && shiftIDs.contains(shift->Shift_ID())))
            UpdateRow(i);
    }
    emit StatisticsUpdated();
}

bool RosterHeaderStatisticsListBox::Event_CellBackgroundPaint(QPainter& g, const QSize& cell, int row,
                                                              int column) {
    if (row >= 0 && row < RowCount() && column <= LastColumnIndex()) {
        const QRect whole(QPoint(0, 0), cell);
        const Roster::Shift* shift = RowShift(row);
        const RegistrarTag* registrar = std::any_cast<RegistrarTag>(&CellTagAt(row, column));
        // White covers cells off the active shift.
        if (shift && shift->Shift_ID() == mActiveShiftId)
            g.fillRect(whole, shift->ShiftColor());
        else
            g.fillRect(whole, Qt::white);
        if (shift && registrar && *registrar && !(*registrar)->IsParticipantIn(*shift))
            g.fillRect(whole, Module_Global::ColorFromTransparencyARGB(0xAAAAAAAA));
    }
    // The owner's hook runs after the class's own background.
    return RaiseCellBackgroundPaint(g, cell, row, column);
}
