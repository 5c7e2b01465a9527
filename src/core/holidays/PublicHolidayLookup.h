// Fetches the national and local public holidays of a year from the public-holiday service and adds to
// table PublicHolidays every date that it does not hold yet. The user is told the outcome through the
// dialogs interface; the requests run through whatever WebRequestRunner the caller gives.
#pragma once

#include "core/holidays/WebRequest.h"

#include <QString>
#include <functional>

namespace Module_Encrypted {

// The service's API key (40 hexadecimal digits), fixed when the program is built.
QString MyCalendarificAPIKey();

} // namespace Module_Encrypted

namespace PublicHolidayLookup {

// The holiday resource: the service's base address (fixed when the program is built) and its path.
QString ResourceAddress();
// Tests only: another base address (such as a loopback server); an empty text restores the built-in one.
void SetBaseAddressForTesting(const QString& base);

enum class Ending {
    Added,         // at least one holiday inserted
    NoneNew,       // "No new holidays found"
    Cancelled,     // a sheet closed without an answer; nothing shown
    RequestFailed, // no answer: error number and message shown
    HTTPError,     // an answer with a status other than 200
    NotJSON,       // the body is not UTF-8 JSON
    TooLarge,      // the body passed the size limit
    MissingMember, // the answer lacks a member of the path, or has one of another kind
    DatabaseError, // a statement failed; everything rolled back
};

struct Outcome {
    Ending ending = Ending::Cancelled;
    qint64 inserted = 0;
};

// Runs the whole lookup. yearText gives the year to ask for and is read for each request. Both answers
// are fetched and read before anything is written, so no transaction waits on the user; then both passes
// are written in one transaction (national names first, dates already in the table untouched).
Outcome SearchForPublicHolidays(const std::function<QString()>& yearText, WebRequestRunner& runner);

} // namespace PublicHolidayLookup
