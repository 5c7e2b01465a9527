// Opening and saving a document of about 5 MB through the backup copy, beside the plain write and sync of
// as many bytes, which is as fast as any safe save can be on the same disk. Compare "Time" (wall) with the
// plain write, and "CPU" with what the program itself spends.
#include "core/document/Database.h"
#include "core/document/Sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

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

// The large document saved once into a folder of its own.
struct SavedDocument {
    QTemporaryDir dir;
    QString path;
    SavedDocument() : path(dir.filePath("Large.qvdblite")) {
        BuildLargeDocument();
        Module_Database::WriteDocumentToFile(path);
    }
};

void BM_OpenAndSaveFiveMegabytes(benchmark::State& state) {
    SavedDocument document;
    for (auto _ : state) {
        if (!Module_Database::OpenMainDatabase(document.path))
            state.SkipWithError("open failed");
        Module_Database::WriteDocumentToFile(document.path);
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(document.path).size());
}
BENCHMARK(BM_OpenAndSaveFiveMegabytes)->Unit(benchmark::kMillisecond);

void BM_SaveFiveMegabytes(benchmark::State& state) {
    SavedDocument document;
    for (auto _ : state)
        Module_Database::WriteDocumentToFile(document.path);
    state.counters["bytes"] = static_cast<double>(QFileInfo(document.path).size());
}
BENCHMARK(BM_SaveFiveMegabytes)->Unit(benchmark::kMillisecond);

// The floor: the document's bytes written into a new file with one write and one fsync.
void BM_WriteAndSyncSameBytes(benchmark::State& state) {
    SavedDocument document;
    QFile saved(document.path);
    if (!saved.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no document");
        return;
    }
    const QByteArray bytes = saved.readAll();
    const QByteArray copy = QFile::encodeName(document.dir.filePath("Plain.bin"));
    for (auto _ : state) {
        const int fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() ||
            ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        if (fd >= 0)
            ::close(fd);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_WriteAndSyncSameBytes)->Unit(benchmark::kMillisecond);

} // namespace
