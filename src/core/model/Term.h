// Roster::Term: the row of one term of table Terms, with its first and last day.
#pragma once

#include "core/document/Sqlite.h"

#include <QDate>

namespace Roster {

class Term {
public:
    // Reads the row; an id without a row gives a term whose every read throws KeyNotFoundException.
    explicit Term(qint64 termID);

    qint64 Term_ID() const;
    // InvalidArgumentException when the stored text is empty or not SQL date text.
    QDate StartDate() const;
    QDate EndDate() const;

    const RowSet& Data() const { return mData; }

private:
    const Variant& Field(const QString& column) const;

    RowSet mData;
};

} // namespace Roster
