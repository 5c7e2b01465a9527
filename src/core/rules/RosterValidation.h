// The whole-term validation: every issue of the loaded term as a report line, and as a record of the grid
// cell it belongs to.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace Roster {

class Registrar;

struct ValidationRecord {
    QDate DateTime;
    // The day's position in the daily roster: its grid row.
    qint64 Row = 0;
    std::shared_ptr<Roster::Registrar> Registrar;
    // The registrar's grid column.
    qint64 Column = 0;
    QString ErrorMessage;
};

struct ValidationReport {
    QStringList Lines;
    std::vector<ValidationRecord> Records;
};

// Walks the loaded term's daily roster. Reads only; NilObjectException when no term is loaded.
ValidationReport ValidateRoster();

} // namespace Roster
