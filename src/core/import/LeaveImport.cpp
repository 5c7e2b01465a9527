/*
 * Writes leave records to table Leave in one transaction, checking each record for a duplicate
 * before inserting it.
 */
#include "core/import/LeaveImport.h"

#include "core/document/Database.h"

namespace Import {

int ImportLeave(const std::vector<LeaveRecord>& records) {
    SQLiteDatabase& db = Module_Database::DB();
    Transaction transaction(db);
    int inserted = 0;
    for (const LeaveRecord& record : records) {
        // A record with no registrar or with either day empty is skipped without being counted.
        if (record.RegID <= 0 || record.StartSQLDate.isEmpty() || record.EndSQLDate.isEmpty())
            continue;
        const RowSet present = db.SelectSQL(
            QStringLiteral(
                "SELECT Leave_ID FROM Leave WHERE Reg_fID = ? AND StartSQLDate = ? AND EndSQLDate = ?"),
            {record.RegID, record.StartSQLDate, record.EndSQLDate});
        if (!present.IsEmpty())
            continue;
        db.ExecuteSQL(
            QStringLiteral("INSERT INTO Leave(Reg_fID, Type, StartSQLDate, EndSQLDate) VALUES(?, ?, ?, ?)"),
            {record.RegID, record.Type, record.StartSQLDate, record.EndSQLDate});
        ++inserted;
        // Marked only per insert, so a call that inserts nothing leaves the document unchanged.
        Module_Database::SetChanged(true);
    }
    // A thrown DatabaseException skips this Commit, so no insert of the call is kept.
    transaction.Commit();
    return inserted;
}

} // namespace Import
