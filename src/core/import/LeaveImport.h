// Storing ticked approved-leave rows in table Leave of the open document.
#pragma once

#include <QString>
#include <vector>

namespace Import {

struct LeaveRecord {
    qint64 RegID = 0;
    QString Type;
    QString StartSQLDate;
    QString EndSQLDate;
};

// Inserts, in one transaction, every record with a registrar and both days whose registrar has no leave
// with the same first and last day yet (whatever its type; records inserted earlier in the same call
// count). Each insert marks the document changed. Returns the number inserted. A database error rolls
// every insert back and propagates as DatabaseException.
int ImportLeave(const std::vector<LeaveRecord>& records);

} // namespace Import
