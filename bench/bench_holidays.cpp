// The public-holiday lookup storing an answer of distinct dates into a document that already holds 1,000
// holidays: reading the answer and writing the new rows, with no network in between. 20,000 dates make an
// answer of 1.2 MB; 65,000 one of 3.9 MB, just under the largest answer the lookup takes.
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "core/document/Database.h"
#include "core/holidays/PublicHolidayLookup.h"

#include <QDate>
#include <benchmark/benchmark.h>

namespace {

QByteArray AnswerOf(int first, int count) {
    QByteArray list;
    for (int i = first; i < first + count; ++i) {
        if (!list.isEmpty())
            list += ',';
        list += R"({"name":"Holiday )" + QByteArray::number(i) + R"(","date":{"iso":")" +
                QDate(2000, 1, 1).addDays(i).toString(Qt::ISODate).toUtf8() + R"("}})";
    }
    return R"({"response":{"holidays":[)" + list + "]}}";
}

// Answers the national request with the dates and the local one with none.
class CannedRunner : public WebRequestRunner {
public:
    explicit CannedRunner(QByteArray national) : mNational(std::move(national)) {}
    HTTPContent RequestData(const QString&, const QString& parameters, const QString&,
                            const QString&) override {
        HTTPContent content;
        content.Status = HTTPContent::Statuses::Received;
        content.HTTPStatus = 200;
        content.Content = parameters.endsWith(QLatin1String("national")) ? mNational : AnswerOf(0, 0);
        return content;
    }

private:
    QByteArray mNational;
};

void BM_HolidayLookupStoresDistinctDates(benchmark::State& state) {
    ScriptedDialogsGuard dialogs;
    const int dates = static_cast<int>(state.range(0));
    CannedRunner runner(AnswerOf(0, dates));
    qint64 inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SQLiteDatabase& db = Fixtures::NewDocument();
        {
            Transaction transaction(db);
            for (int i = 0; i < 1000; ++i)
                db.ExecuteSQL(
                    QStringLiteral("INSERT INTO PublicHolidays(SQLDate, Name) VALUES(?, ?)"),
                    {QDate(2000, 1, 1).addDays(i * 40).toString(Qt::ISODate), QStringLiteral("Old")});
            transaction.Commit();
        }
        state.ResumeTiming();
        inserted = PublicHolidayLookup::SearchForPublicHolidays([] { return QStringLiteral("2027"); }, runner)
                       .inserted;
    }
    state.counters["dates"] = dates;
    state.counters["inserted"] = static_cast<double>(inserted);
}
BENCHMARK(BM_HolidayLookupStoresDistinctDates)->Arg(20000)->Arg(65000)->Unit(benchmark::kMillisecond);

} // namespace
