// The loaded term's roster as CSV text, one column per registrar or one per shift.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace RosterCSV {

// One row of the roster grid: its day and the cell texts as the grid shows them, left to right.
struct GridRow {
    QDate day;
    QStringList cells;
};

// Header "Date" and the registrars' full names, then one line per grid row: the short date and the cells.
// Every cell is quoted; CR LF between lines, none after the last.
QString ByRegistrar(const QStringList& registrarNames, const std::vector<GridRow>& rows);
// From the loaded term: header "Date" and the term's shift names, then one line per day of the daily
// roster: the bare short date and the full name of each slot's holder (quoted, "" for nobody).
QString ByShift();
// The grid's registrar header: the full name of the registrar of each of the first columnCount columns.
QStringList RegistrarNames(int columnCount);
// "Roster <year> Term <number> - by <mode>.csv" for the current term.
QString SuggestedFileName(const QString& mode);

} // namespace RosterCSV
