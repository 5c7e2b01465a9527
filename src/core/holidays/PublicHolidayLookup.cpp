#include "core/holidays/PublicHolidayLookup.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/Json.h"
#include "core/base/Variant.h"
#include "core/document/Database.h"

#include <optional>

#ifndef PLENMOOR_HOLIDAY_URL
#define PLENMOOR_HOLIDAY_URL "https://holidays.invalid"
#endif
#ifndef PLENMOOR_HOLIDAY_API_KEY
#define PLENMOOR_HOLIDAY_API_KEY "0000000000000000000000000000000000000000"
#endif

namespace Module_Encrypted {

QString MyCalendarificAPIKey() {
    return QStringLiteral(PLENMOOR_HOLIDAY_API_KEY);
}

} // namespace Module_Encrypted

namespace PublicHolidayLookup {

namespace {

QString& BaseOverride() {
    static QString base;
    return base;
}

const QString kReadFailed = QStringLiteral("There was an error retrieving information from Calendarific");

QString Query(const QString& year, const QString& type) {
    return Module_Global::ParameterStringify({QStringLiteral("api_key"), QStringLiteral("country"),
                                              QStringLiteral("location"), QStringLiteral("year"),
                                              QStringLiteral("type")},
                                             {Module_Encrypted::MyCalendarificAPIKey(), QStringLiteral("au"),
                                              QStringLiteral("au-nsw"), year, type});
}

// The answer's status checks: the ending to stop with, or none when the body may be read.
std::optional<Ending> Examine(const HTTPContent& content) {
    switch (content.Status) {
    case HTTPContent::Statuses::Pending:
    case HTTPContent::Statuses::Cancelled:
        return Ending::Cancelled;
    case HTTPContent::Statuses::Failed:
        MsgBox(QStringLiteral("An error occured. Error Code: ") + QString::number(content.ErrorCode) +
               QStringLiteral(". ") + content.ErrorMessage);
        return Ending::RequestFailed;
    case HTTPContent::Statuses::Received:
        break;
    }
    if (content.HTTPStatus != 200) {
        MsgBox(QStringLiteral("There was an error retrieving information from Calendarific. ") +
               QStringLiteral("HTTP Status: ") + QString::number(content.HTTPStatus) +
               QStringLiteral(". Please try again later."));
        return Ending::HTTPError;
    }
    if (!Module_Global::IsValidJSON(QString::fromUtf8(content.Content))) {
        MsgBox(QStringLiteral("There was an error retrieving information from Calendarific."));
        return Ending::NotJSON;
    }
    return std::nullopt;
}

// Date text to name, in the answer's order; a later holiday on the same date replaces the name. A holiday
// counts only when its "iso" begins with a real date, and that date is what is kept. Throws
// KeyNotFoundException for a missing member and TypeMismatchException or NilObjectException for a member of
// another kind.
Dictionary ReadHolidays(const QByteArray& body) {
    const Variant answer = Json::Parse(body);
    const VariantArray holidays =
        answer.DictionaryValue().Value("response").DictionaryValue().Value("holidays").ArrayValue();
    Dictionary result;
    for (const Variant& element : holidays) {
        const Dictionary holiday = element.DictionaryValue();
        const Variant& name = holiday.Value("name");
        const Variant& iso = holiday.Value("date").DictionaryValue().Value("iso");
        if (!name.IsString() || !iso.IsString())
            throw TypeMismatchException(QStringLiteral("A holiday's name or date is not text"));
        const QDate date = Module_Global::FromSQLDate(iso.StringValue().left(10));
        if (date.isValid())
            result.Set(Module_Global::SQLDate(date), name);
    }
    return result;
}

struct Answer {
    std::optional<Ending> ending;
    Dictionary holidays;
};

Answer Fetch(const std::function<QString()>& yearText, const QString& type, const QString& statusText,
             WebRequestRunner& runner) {
    const HTTPContent content =
        runner.RequestData(QStringLiteral("GET"), Query(yearText(), type), ResourceAddress(), statusText);
    Answer answer;
    answer.ending = Examine(content);
    if (answer.ending)
        return answer;
    try {
        answer.holidays = ReadHolidays(content.Content);
    } catch (const KeyNotFoundException& e) {
        Module_ErrorHandling::LogReport(e, QString());
        MsgBox(kReadFailed);
        answer.ending = Ending::MissingMember;
    } catch (const TypeMismatchException& e) {
        Module_ErrorHandling::LogReport(e, QString());
        MsgBox(kReadFailed);
        answer.ending = Ending::MissingMember;
    } catch (const NilObjectException& e) {
        Module_ErrorHandling::LogReport(e, QString());
        MsgBox(kReadFailed);
        answer.ending = Ending::MissingMember;
    }
    return answer;
}

qint64 InsertMissing(SQLiteDatabase& db, const Dictionary& holidays) {
    qint64 inserted = 0;
    for (const auto& [date, name] : holidays) {
        if (!db.SelectSQL(QStringLiteral("SELECT PubHol_ID FROM PublicHolidays WHERE SQLDate = ?"), {date})
                 .IsEmpty())
            continue;
        db.ExecuteSQL(QStringLiteral("INSERT INTO PublicHolidays(SQLDate, Name) VALUES(?, ?)"), {date, name});
        ++inserted;
    }
    return inserted;
}

} // namespace

QString ResourceAddress() {
    const QString base = BaseOverride().isEmpty() ? QStringLiteral(PLENMOOR_HOLIDAY_URL) : BaseOverride();
    return base + QStringLiteral("/api/v2/holidays");
}

void SetBaseAddressForTesting(const QString& base) {
    BaseOverride() = base;
}

Outcome SearchForPublicHolidays(const std::function<QString()>& yearText, WebRequestRunner& runner) {
    const Answer national = Fetch(yearText, QStringLiteral("national"),
                                  QStringLiteral("Retrieving national holidays..."), runner);
    if (national.ending)
        return {*national.ending, 0};
    const Answer local =
        Fetch(yearText, QStringLiteral("local"), QStringLiteral("Retrieving local holidays..."), runner);
    if (local.ending)
        return {*local.ending, 0};

    Outcome outcome;
    try {
        SQLiteDatabase& db = Module_Database::DB();
        Transaction transaction(db);
        outcome.inserted = InsertMissing(db, national.holidays);
        outcome.inserted += InsertMissing(db, local.holidays);
        transaction.Commit();
    } catch (const DatabaseException& e) {
        Module_ErrorHandling::LogReport(e, QString());
        MsgBox(QStringLiteral("There was an error saving data to the PublicHolidays table"));
        return {Ending::DatabaseError, 0};
    }
    if (outcome.inserted == 0) {
        MsgBox(QStringLiteral("No new holidays found"));
        outcome.ending = Ending::NoneNew;
        return outcome;
    }
    Module_Database::SetChanged(true);
    outcome.ending = Ending::Added;
    return outcome;
}

} // namespace PublicHolidayLookup
