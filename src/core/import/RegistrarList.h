// A pasted registrar list (LastName, FirstName and ShortName separated by TABs) turned into preview rows,
// and the chosen rows stored in table Registrars of the open document.
#pragma once

#include <QSet>
#include <QString>
#include <vector>

class SQLiteDatabase;

namespace Import {

enum class RegistrarStatus { Import, Exists, Ignore };
// "import", "exists", "ignore".
QString StatusText(RegistrarStatus status);

struct RegistrarRow {
    QString LastName;
    QString FirstName;
    QString ShortName;
    RegistrarStatus Status = RegistrarStatus::Ignore;

    // Only rows with three fields and a short name may be stored.
    bool CanImport() const { return !ShortName.isEmpty(); }
};

// The short names stored in table Registrars, in the form ShortNameKey gives; NULL reads as empty.
QSet<QString> StoredShortNames(SQLiteDatabase& db);

// One row per line, in order; an empty text gives none. Fields are kept exactly as pasted. A line without
// exactly three fields, or with an empty short name, gives an empty row marked "ignore"; a short name
// already stored (case aside) gives "exists", any other "import".
std::vector<RegistrarRow> ParseRegistrarText(const QString& text, const QSet<QString>& storedShortNames);

// Inserts the rows that have a short name, in order and in one transaction; each insert marks the document
// changed. Returns the number inserted. A database error rolls every insert back and propagates as
// DatabaseException.
int ImportRegistrars(const std::vector<RegistrarRow>& rows);

} // namespace Import
