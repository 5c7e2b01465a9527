// Any answer of the public-holiday service, as the national or as the local answer, run through the whole
// lookup: it ends in one of its own ways, never with an exception, never with a transaction left open, and a
// lookup that does not end with new holidays leaves the table exactly as it was.
#include "FuzzRequire.h"
#include "core/base/Dialogs.h"
#include "core/base/Exceptions.h"
#include "core/document/Database.h"
#include "core/holidays/PublicHolidayLookup.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <sqlite3.h>

namespace {

// Messages are only counted: no window may wait for an answer here.
class SilentDialogs : public Dialogs {
public:
    int Alert(const AlertRequest&) override { return Action; }
    void Message(const QString&, const QString&, QObject*) override {}
    QString OpenFile(const FileRequest&) override { return {}; }
    QString SaveFile(const FileRequest&) override { return {}; }
};

// The fuzzed body answers one of the two requests; the other gets a small valid answer.
class CannedRunner : public WebRequestRunner {
public:
    CannedRunner(QByteArray fuzzed, bool asNational) : mFuzzed(std::move(fuzzed)), mAsNational(asNational) {}
    HTTPContent RequestData(const QString&, const QString& parameters, const QString&,
                            const QString&) override {
        const bool national = parameters.endsWith(QLatin1String("national"));
        HTTPContent content;
        content.Status = HTTPContent::Statuses::Received;
        content.HTTPStatus = 200;
        content.Content = national == mAsNational
                              ? mFuzzed
                              : QByteArray(R"({"response":{"holidays":[{"name":"Local","date":{"iso":)"
                                           R"("2027-08-02"}}]}})");
        return content;
    }

private:
    QByteArray mFuzzed;
    bool mAsNational;
};

QStringList Table() {
    QStringList rows;
    const RowSet set = Module_Database::DB().SelectSQL(QStringLiteral(
        "SELECT IFNULL(SQLDate, 'NULL') || '|' || Name FROM PublicHolidays ORDER BY PubHol_ID"));
    for (const auto& row : set.rows)
        rows << row[0].StringValue();
    return rows;
}

void RunLookup(const QByteArray& body, bool asNational) {
    SQLiteDatabase& db = Module_Database::DB();
    db.ExecuteSQL(QStringLiteral("DELETE FROM PublicHolidays"));
    db.ExecuteSQL(QStringLiteral("INSERT INTO PublicHolidays(SQLDate, Name) VALUES('2027-01-01', 'Kept'), "
                                 "('', 'Undated'), (NULL, 'Null')"));
    const QStringList before = Table();
    CannedRunner runner(body, asNational);
    PublicHolidayLookup::Outcome outcome;
    try {
        outcome = PublicHolidayLookup::SearchForPublicHolidays([] { return QStringLiteral("2027"); }, runner);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "escaped: %s\n", error.what());
        __builtin_trap();
    }
    Require(sqlite3_get_autocommit(db.Handle()) != 0, "no transaction left open");
    const QStringList after = Table();
    if (outcome.ending == PublicHolidayLookup::Ending::Added) {
        Require(outcome.inserted > 0 && after.size() == before.size() + outcome.inserted,
                "one row per insert");
        Require(after.mid(0, before.size()) == before, "rows held before stay as they were");
    } else {
        Require(outcome.inserted == 0 && after == before, "a lookup that adds nothing writes nothing");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    static QCoreApplication application(*argc, *argv);
    Dialogs::Install(std::make_unique<SilentDialogs>());
    if (!Module_Database::OpenMainDatabaseInMemory(QString()))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    RunLookup(body, true);
    RunLookup(body, false);
    return 0;
}
