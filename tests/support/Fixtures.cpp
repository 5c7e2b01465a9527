/*
 * Builds test documents. NewDocument resets the database module and opens a fresh in-memory main
 * document. Exec then runs each statement through the module's shared connection, and FileHash
 * gives bytes to compare before and after a save.
 */
#include "Fixtures.h"

#include "core/base/Exceptions.h"
#include "core/document/Database.h"

#include <QCryptographicHash>
#include <QFile>

namespace Fixtures {

SQLiteDatabase& NewDocument() {
    Module_Database::ResetForTesting();
    // A failed open throws, so a caller never gets a connection to no document.
    if (!Module_Database::OpenMainDatabaseInMemory(QString()))
        throw DatabaseException(QStringLiteral("Could not create a test document"));
    return Module_Database::DB();
}

void Exec(const QStringList& statements) {
    for (const QString& statement : statements)
        Module_Database::DB().ExecuteSQL(statement);
}

QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace Fixtures
