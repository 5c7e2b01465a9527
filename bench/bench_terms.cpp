// The Public Holidays page filling its list for one year from a document with 5,000 holidays.
#include "Fixtures.h"
#include "core/document/Database.h"
#include "ui/pages/terms/cc_PublicHolidays.h"

#include <QDate>
#include <benchmark/benchmark.h>

namespace {

// 5,000 holidays over twenty years from 2020 (250 a year) and a few undated ones.
void BuildHolidays() {
    SQLiteDatabase& db = Fixtures::NewDocument();
    Transaction transaction(db);
    for (int i = 0; i < 5000; ++i) {
        const QDate day = QDate(2020 + i % 20, 1, 1).addDays(i / 20);
        const Variant date = i % 500 == 0 ? Variant() : Variant(day.toString(Qt::ISODate));
        db.ExecuteSQL(QStringLiteral("INSERT INTO PublicHolidays(SQLDate, Name) VALUES(?, ?)"),
                      {date, QStringLiteral("Holiday %1").arg(i)});
    }
    transaction.Commit();
}

void BM_HolidayListForOneYear(benchmark::State& state) {
    BuildHolidays();
    cc_PublicHolidays page;
    qint64 rows = 0;
    for (auto _ : state) {
        page.RefreshListbox();
        rows = page.SourceDict().Count();
    }
    state.counters["listedRows"] = static_cast<double>(rows);
    state.counters["holidays"] = 5000;
}
BENCHMARK(BM_HolidayListForOneYear)->Unit(benchmark::kMillisecond);

} // namespace
