// Documents for tests, built in code from SQL.
#pragma once

#include "core/document/Sqlite.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Fixtures {

// Makes a fresh new document (schema and leave types) the open document and returns its connection.
SQLiteDatabase& NewDocument();
// Runs each statement on the open document.
void Exec(const QStringList& statements);
// SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray FileHash(const QString& path);

} // namespace Fixtures
