/*
 * Builds the roster's CSV exports as text: one by registrar from rows the caller supplies, and one
 * by shift from the current term's daily roster. It also gives the registrars' header names and a
 * suggested file name. Each export is a header line starting with "Date", then one line per day.
 * The lines are joined with CRLF, with no line end after the last.
 */
#include "core/export/RosterCSV.h"

#include "core/base/Global.h"
#include "core/model/DailyRoster.h"
#include "core/model/ReferenceData.h"
#include "core/model/Registrar.h"
#include "core/model/Roster.h"

namespace RosterCSV {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString HeaderLine(const QStringList& names) {
    QStringList cells{Module_Global::EncodeCSV(QStringLiteral("Date"))};
    for (const QString& name : names)
        cells << Module_Global::EncodeCSV(name);
    return cells.join(QLatin1Char(',')) + kLineEnd;
}

// An unallocated slot gives an empty cell.
QString HolderName(const Roster::ShiftAllocation& slot) {
    const std::shared_ptr<Roster::Registrar> holder = slot.AllocatedReg();
    return holder ? holder->FullName() : QString();
}

} // namespace

QString ByRegistrar(const QStringList& registrarNames, const std::vector<GridRow>& rows) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows.size()));
    for (const GridRow& row : rows) {
        QStringList cells{Module_Global::EncodeCSV(Module_Global::ShortDate(row.day))};
        for (const QString& cell : row.cells)
            cells << Module_Global::EncodeCSV(cell);
        lines << cells.join(QLatin1Char(','));
    }
    // With no rows the result is only the header line, which keeps its line end.
    return HeaderLine(registrarNames) + lines.join(kLineEnd);
}

QString ByShift() {
    QStringList shiftNames;
    for (const Variant& shift : Roster::CurrentTermShifts())
        shiftNames << shift.DictionaryValue().Value(QStringLiteral("Name")).StringValue();
    QStringList lines;
    if (const auto dailyRoster = Roster::CurrentTermDailyRoster()) {
        for (const Dictionary::Entry& entry : *dailyRoster) {
            const Roster::DailyRosterEntry day(entry);
            // The date cell goes out as ShortDate gives it, without EncodeCSV.
            QStringList cells{day.ShortDate()};
            for (const Roster::ShiftAllocation& slot : day.ShiftAllocations)
                cells << Module_Global::EncodeCSV(HolderName(slot));
            lines << cells.join(QLatin1Char(','));
        }
    }
    return HeaderLine(shiftNames) + lines.join(kLineEnd);
}

// The names come in column order, asking Roster::Reg for index 0 up to columnCount - 1.
QStringList RegistrarNames(int columnCount) {
    QStringList names;
    for (int column = 0; column < columnCount; ++column)
        names << Roster::Reg(QStringLiteral("index"), column)->FullName();
    return names;
}

QString SuggestedFileName(const QString& mode) {
    const Dictionary terms = Roster::TermDict();
    const Variant termID = Roster::CurrentTermID();
    const qint64 year = Module_Global::GetValue(terms, termID, QStringLiteral("Year")).IntegerValue();
    const qint64 number = Module_Global::GetValue(terms, termID, QStringLiteral("TermNo")).IntegerValue();
    // Term 3 with mode "shift" gives "Roster <year> Term 3 - by shift.csv".
    return QStringLiteral("Roster %1 Term %2 - by %3.csv").arg(year).arg(number).arg(mode);
}

} // namespace RosterCSV
