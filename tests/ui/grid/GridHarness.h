// A roster grid on the small fixture term, shown and driven through real pointer events.
#pragma once

#include "Fixtures.h"
#include "TermFixtures.h"
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"
#include "ui/grid/RosterListBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace GridHarness {

using namespace TermFixtures::Small;

constexpr int kAdams = 0, kBrown = 1, kChen = 2;

// The small term's document, its daily roster holding exactly these holders, loaded into the model as the
// Rosters page loads it (leave and "OFF" only: filing the shifts is the grid's work). Changed is false.
inline void LoadSmallTerm(const std::vector<Holder>& holders = StoredHolders()) {
    TermFixtures::BuildSmallTermDocument();
    Module_Database::DB().ExecuteSQL(QStringLiteral("UPDATE Terms SET DailyRoster = ? WHERE Term_ID = 1"),
                                     {DailyRosterText(holders)});
    Module_Database::SetChanged(false);
    Roster::SetCurrentTermID(TermID);
    Roster::DropCurrentTerm();
    Roster::LoadCurrentTerm();
}

inline QString StoredDailyRoster() {
    return Module_Database::DB()
        .SelectSQL(QStringLiteral("SELECT DailyRoster FROM Terms WHERE Term_ID = 1"))
        .rows.at(0)
        .at(0)
        .StringValue();
}

inline QString StoredParticipants() {
    return Module_Database::DB()
        .SelectSQL(QStringLiteral("SELECT Participants FROM Terms WHERE Term_ID = 1"))
        .rows.at(0)
        .at(0)
        .StringValue();
}

struct Grid {
    RosterListBox grid;

    // A grid large enough to show every cell of the small term, filled and with an active shift.
    explicit Grid(std::optional<qint64> activeShift = NightBlock) {
        grid.resize(260, 300);
        grid.InitializeDailyRoster();
        if (activeShift)
            grid.SetActiveShift(Roster::Shift(*activeShift));
        grid.show();
        if (!QTest::qWaitForWindowExposed(&grid))
            qWarning("the grid was not exposed");
    }

    QWidget* Viewport() { return grid.viewport(); }
    QPoint Cell(qint64 row, qint64 column) { return grid.CellRect(row, column).center(); }
    QString Text(qint64 row, qint64 column) { return grid.CellValueAt(row, column); }
    QStringList Column(qint64 column) {
        QStringList texts;
        for (qint64 row = 0; row < grid.RowCount(); ++row)
            texts << grid.CellValueAt(row, column);
        return texts;
    }

    // Sent directly, so that a pointer resting on the same spot still counts as a move.
    void MoveTo(const QPoint& at, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), Viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                         buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    void MoveTo(qint64 row, qint64 column) { MoveTo(Cell(row, column)); }
    void Leave() {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Viewport(), &leave);
    }
    void Click(qint64 row, qint64 column) {
        MoveTo(row, column);
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Cell(row, column));
    }
    void Drag(const QPoint& from, const QPoint& to) {
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, from);
        MoveTo(to, Qt::LeftButton);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, to);
    }
    // A rectangle selected as the user does: the menu-shortcut key held (select mode), press and drag.
    void Select(qint64 row0, qint64 column0, qint64 row1, qint64 column1) {
        grid.SetMode(RosterListBox::Modes::SelectShifts);
        Drag(Cell(row0, column0), Cell(row1, column1));
    }
};

} // namespace GridHarness
