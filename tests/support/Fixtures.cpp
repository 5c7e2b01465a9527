#include "Fixtures.h"

#include "core/base/Exceptions.h"
#include "core/document/Database.h"

namespace Fixtures {

SQLiteDatabase& NewDocument() {
    Module_Database::ResetForTesting();
    if (!Module_Database::OpenMainDatabaseInMemory(QString()))
        throw DatabaseException(QStringLiteral("Could not create a test document"));
    return Module_Database::DB();
}

void Exec(const QStringList& statements) {
    for (const QString& statement : statements)
        Module_Database::DB().ExecuteSQL(statement);
}

} // namespace Fixtures
