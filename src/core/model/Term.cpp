/*
 * Reads one Terms row by id at construction and serves its id and dates from that snapshot. Every
 * read goes through Field, which throws when no row was found.
 */
#include "core/model/Term.h"

#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/model/DateText.h"

namespace Roster {

Term::Term(qint64 termID)
    : mData(Module_Database::DB().SelectSQL(QStringLiteral("SELECT * FROM Terms WHERE Term_ID = ?"),
                                            {termID})) {}

const Variant& Term::Field(const QString& column) const {
    if (mData.IsEmpty())
        throw KeyNotFoundException(QStringLiteral("The term is not in the document"));
    return mData.Value(0, column);
}

qint64 Term::Term_ID() const {
    return Field(QStringLiteral("Term_ID")).IntegerValue();
}

QDate Term::StartDate() const {
    // The date is parsed from the stored text on each call, not kept.
    return ParseSQLDateText(Field(QStringLiteral("StartDate")).StringValue());
}

QDate Term::EndDate() const {
    return ParseSQLDateText(Field(QStringLiteral("EndDate")).StringValue());
}

} // namespace Roster
