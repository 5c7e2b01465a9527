// Opening and saving a document of about 5 MB through the backup copy, beside the plain write and sync of
// as many bytes, which is as fast as any safe save can be on the same disk; and opening a document of
// everyday size, and saving it over its file and into a new one. Compare "Time" (wall) with the plain write,
// and "CPU" with what the program itself spends; "faults" are the page faults of one open or save.
#include "Documents.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using BenchDocuments::SavedDocument;

// Page faults of the process, minor and major, since it started.
long PageFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Reports the page faults from the construction on, per round.
class FaultCounter {
public:
    explicit FaultCounter(benchmark::State& state) : mState(state), mStart(PageFaults()) {}
    ~FaultCounter() {
        mState.counters["faults"] = benchmark::Counter(static_cast<double>(PageFaults() - mStart),
                                                       benchmark::Counter::kAvgIterations);
    }
    FaultCounter(const FaultCounter&) = delete;
    FaultCounter& operator=(const FaultCounter&) = delete;

private:
    benchmark::State& mState;
    long mStart;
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
    {
        const FaultCounter faults(state);
        for (auto _ : state)
            Module_Database::WriteDocumentToFile(document.path);
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(document.path).size());
}
BENCHMARK(BM_SaveFiveMegabytes)->Unit(benchmark::kMillisecond);

// Open a document of everyday size from its file, as File > Open does. Its instructions per open, which the
// machine's load does not move: the Ir of the line naming this benchmark, divided by its calls (Nx), from
//   valgrind --tool=callgrind --callgrind-out-file=open.callgrind
//     --toggle-collect='Module_Database::OpenMainDatabase(QString const&)'
//     build/bench/plenmoor_bench --benchmark_filter='^BM_OpenSmallDocument$'
//   callgrind_annotate --inclusive=yes --tree=caller open.callgrind 2>/dev/null |
//     grep '< .*BM_OpenSmallDocument'
void BM_OpenSmallDocument(benchmark::State& state) {
    SavedDocument document(BenchDocuments::BuildSmall);
    {
        const FaultCounter faults(state);
        for (auto _ : state) {
            if (!Module_Database::OpenMainDatabase(document.path))
                state.SkipWithError("open failed");
        }
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(document.path).size());
}
BENCHMARK(BM_OpenSmallDocument)->Unit(benchmark::kMillisecond);

// Save over the document's own file. Its instructions per save, which the machine's load does not move:
// the Ir of the line naming this benchmark, divided by its calls (Nx), from
//   valgrind --tool=callgrind --callgrind-out-file=save.callgrind
//     --toggle-collect='Module_Database::WriteDocumentToFile(QString const&, Module_Database::FileState
//     const*)' build/bench/plenmoor_bench --benchmark_filter='^BM_SaveSmallDocument'
//   callgrind_annotate --inclusive=yes --tree=caller save.callgrind 2>/dev/null |
//     grep '< .*BM_SaveSmallDocument'
void BM_SaveSmallDocument(benchmark::State& state) {
    SavedDocument document(BenchDocuments::BuildSmall);
    {
        const FaultCounter faults(state);
        for (auto _ : state)
            Module_Database::WriteDocumentToFile(document.path);
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(document.path).size());
}
BENCHMARK(BM_SaveSmallDocument)->Unit(benchmark::kMillisecond);

// The same save as File > Save makes it: the file is judged against what the window knows of it.
void BM_SaveSmallDocumentAsTheWindowDoes(benchmark::State& state) {
    SavedDocument document(BenchDocuments::BuildSmall);
    Module_Database::SetMainDatabaseFile(document.path);
    {
        const FaultCounter faults(state);
        for (auto _ : state) {
            const Module_Database::FileState known = Module_Database::MainDatabaseFileState();
            Module_Database::WriteDocumentToFile(document.path, &known);
        }
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(document.path).size());
}
BENCHMARK(BM_SaveSmallDocumentAsTheWindowDoes)->Unit(benchmark::kMillisecond);

// The same save where no file is yet: nothing to lock, and no old file to let go. The difference from the
// save over the file is what replacing a file costs.
void BM_SaveSmallDocumentToNewFile(benchmark::State& state) {
    SavedDocument document(BenchDocuments::BuildSmall);
    {
        const FaultCounter faults(state);
        for (auto _ : state) {
            state.PauseTiming();
            QFile::remove(document.path);
            state.ResumeTiming();
            Module_Database::WriteDocumentToFile(document.path);
        }
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(document.path).size());
}
BENCHMARK(BM_SaveSmallDocumentToNewFile)->Unit(benchmark::kMillisecond);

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
