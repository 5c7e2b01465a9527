// Opening and saving a document of about 5 MB through the backup copy.
#include "core/document/Database.h"
#include "core/document/Sqlite.h"

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Fills a new document with terms whose roster texts add up to about 5 MB.
void BuildLargeDocument() {
    Module_Database::ResetForTesting();
    Module_Database::OpenMainDatabaseInMemory(QString());
    SQLiteDatabase& db = Module_Database::DB();
    Transaction transaction(db);
    const QString roster = QString(R"({"Shift_ID":12,"AllocatedReg":null},)").repeated(2500);
    for (int term = 0; term < 60; ++term)
        db.ExecuteSQL("INSERT INTO Terms (Year, TermNo, DailyRoster) VALUES (?, ?, ?)",
                      {2000 + term, 1, roster});
    for (int reg = 0; reg < 500; ++reg)
        db.ExecuteSQL("INSERT INTO Registrars (LastName, FirstName) VALUES (?, ?)",
                      {QString("Name%1").arg(reg), "First"});
    transaction.Commit();
}

void BM_OpenAndSaveFiveMegabytes(benchmark::State& state) {
    BuildLargeDocument();
    QTemporaryDir dir;
    const QString path = dir.filePath("Large.qvdblite");
    Module_Database::WriteDocumentToFile(path);
    for (auto _ : state) {
        if (!Module_Database::OpenMainDatabase(path))
            state.SkipWithError("open failed");
        Module_Database::WriteDocumentToFile(path);
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_OpenAndSaveFiveMegabytes)->Unit(benchmark::kMillisecond);

} // namespace
