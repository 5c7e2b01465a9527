// Documents for tests, built in code from SQL.
#pragma once

#include "core/document/Sqlite.h"

#include <QString>
#include <QStringList>

namespace Fixtures {

// Makes a fresh new document (schema and leave types) the open document and returns its connection.
SQLiteDatabase& NewDocument();
// Runs each statement on the open document.
void Exec(const QStringList& statements);

} // namespace Fixtures
