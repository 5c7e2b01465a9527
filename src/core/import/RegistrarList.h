// A pasted registrar list (LastName, FirstName and ShortName separated by TABs) turned into preview rows,
// and the chosen rows stored in table Registrars of the open document.
#pragma once

#include "core/import/PastedText.h"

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

    // Only rows with three fields and a short name other than blanks may be stored.
    bool CanImport() const { return !StoredShortName(ShortName).isEmpty(); }
};

// The short names stored in table Registrars, in the form ShortNameKey gives; NULL reads as empty.
QSet<QString> StoredShortNames(SQLiteDatabase& db);
// Whether a row's short name is among them.
bool IsStored(const QString& shortName, const QSet<QString>& storedShortNames);

// One row per line, in order; an empty text gives none. Fields are kept exactly as pasted. A line without
// exactly three fields, or without a short name, gives an empty row marked "ignore"; a short name already
// stored (as ShortNameKey compares) gives "exists", any other "import".
std::vector<RegistrarRow> ParseRegistrarText(const QString& text, const QSet<QString>& storedShortNames);

// Inserts the rows that have a short name, in order and in one transaction, each short name without the
// blanks around it; each insert marks the document changed. Returns the number inserted. A database error
// rolls every insert back and propagates as DatabaseException.
int ImportRegistrars(const std::vector<RegistrarRow>& rows);

} // namespace Import
