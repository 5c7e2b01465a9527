/*
 * Reads the stored short names once as comparison keys, turns each pasted TAB line into a preview
 * row marked import, exists or ignore, and inserts the rows that have a short name into Registrars
 * inside one transaction.
 */
#include "core/import/RegistrarList.h"

#include "core/document/Database.h"
#include "core/import/PastedText.h"

namespace Import {

QString StatusText(RegistrarStatus status) {
    switch (status) {
    case RegistrarStatus::Import:
        return QStringLiteral("import");
    case RegistrarStatus::Exists:
        return QStringLiteral("exists");
    case RegistrarStatus::Ignore:
        break;
    }
    // Reached by Ignore and by any value outside the enum.
    return QStringLiteral("ignore");
}

QSet<QString> StoredShortNames(SQLiteDatabase& db) {
    QSet<QString> names;
    Statement query(db, QStringLiteral("SELECT ShortName FROM Registrars WHERE TRUE"));
    // Names that differ only in case or surrounding blanks collapse into one key.
    while (query.Step())
        names.insert(ShortNameKey(query.Column(0).StringValue()));
    return names;
}

bool IsStored(const QString& shortName, const QSet<QString>& storedShortNames) {
    return storedShortNames.contains(ShortNameKey(shortName));
}

std::vector<RegistrarRow> ParseRegistrarText(const QString& text, const QSet<QString>& storedShortNames) {
    const QStringList lines = SplitLines(text);
    std::vector<RegistrarRow> rows;
    rows.reserve(lines.size());
    for (const QString& line : lines) {
        RegistrarRow row;
        // "Smith\tAnn\tAS" gives three fields; a line with two or four fields leaves all three
        // names empty, so CanImport fails and the row stays Ignore.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 3) {
            row.LastName = fields.at(0);
            row.FirstName = fields.at(1);
            row.ShortName = fields.at(2);
        }
        if (row.CanImport())
            row.Status =
                IsStored(row.ShortName, storedShortNames) ? RegistrarStatus::Exists : RegistrarStatus::Import;
        rows.push_back(std::move(row));
    }
    return rows;
}

int ImportRegistrars(const std::vector<RegistrarRow>& rows) {
    SQLiteDatabase& db = Module_Database::DB();
    Transaction transaction(db);
    int inserted = 0;
    // Only CanImport is checked, not Status, so a row marked "exists" is inserted as well.
    for (const RegistrarRow& row : rows) {
        if (!row.CanImport())
            continue;
        db.ExecuteSQL(
            QStringLiteral("INSERT INTO Registrars(LastName, FirstName, ShortName) VALUES(?, ?, ?)"),
            {row.LastName, row.FirstName, StoredShortName(row.ShortName)});
        ++inserted;
        // The document is marked changed before Commit runs.
        Module_Database::SetChanged(true);
    }
    // Reached only after every insert has run; an exception from ExecuteSQL leaves the loop before
    // this point.
    transaction.Commit();
    return inserted;
}

} // namespace Import
