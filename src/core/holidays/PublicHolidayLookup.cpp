#include "core/holidays/PublicHolidayLookup.h"

#include "core/base/Alerts.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/base/Json.h"
#include "core/base/Variant.h"
#include "core/document/Database.h"

#include <QSet>
#include <initializer_list>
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

const QString kNotRead = QStringLiteral("There was an error retrieving information from Calendarific.");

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
    if (content.ContentTooLarge) {
        MsgBox(kNotRead);
        return Ending::TooLarge;
    }
    return std::nullopt;
}

// The body checked and parsed as one text: UTF-8 that is JSON, or none.
std::optional<Variant> ParseBody(const QByteArray& body) {
    const std::optional<QString> text = Module_Global::Utf8Text(body);
    if (!text)
        return std::nullopt;
    try {
        return Json::Parse(*text);
    } catch (const JSONException&) {
        return std::nullopt;
    }
}

// Date text to name, in the answer's order; a later holiday on the same date replaces the name. A holiday
// counts only when its "iso" begins with a real date, and that date is what is kept. Throws
// KeyNotFoundException for a missing member and TypeMismatchException or NilObjectException for a member of
// another kind.
Dictionary ReadHolidays(const Variant& answer) {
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
    const std::optional<Variant> parsed = ParseBody(content.Content);
    if (!parsed) {
        MsgBox(kNotRead);
        answer.ending = Ending::NotJSON;
        return answer;
    }
    try {
        answer.holidays = ReadHolidays(*parsed);
    } catch (const RuntimeException& e) {
        // A missing member, or one of another kind: the answer is not what the service sends.
        Module_ErrorHandling::LogReport(e, QString());
        MsgBox(kReadFailed);
        answer.ending = Ending::MissingMember;
    }
    return answer;
}

// Inserts every date of the passes, in order, that the table lacks: the table's dates are read once and one
// prepared statement inserts, so that the time grows with the number of dates, not with its square.
qint64 InsertMissing(SQLiteDatabase& db, std::initializer_list<const Dictionary*> passes) {
    QSet<QString> present;
    Statement dates(db, QStringLiteral("SELECT SQLDate FROM PublicHolidays WHERE SQLDate IS NOT NULL"));
    while (dates.Step())
        present.insert(dates.Column(0).StringValue());
    Statement insert(db, QStringLiteral("INSERT INTO PublicHolidays(SQLDate, Name) VALUES(?, ?)"));
    qint64 inserted = 0;
    for (const Dictionary* holidays : passes) {
        for (const auto& [date, name] : *holidays) {
            const QString text = date.StringValue();
            if (present.contains(text))
                continue;
            insert.Bind({date, name});
            insert.Step();
            insert.Reset();
            present.insert(text);
            ++inserted;
        }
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
        outcome.inserted = InsertMissing(db, {&national.holidays, &local.holidays});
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
