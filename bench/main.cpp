// Entry point of the benchmark program: a headless application object, then every registered benchmark, or,
// in a second copy started by a benchmark, that copy's commands.
#include "SecondCopy.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    if (SecondCopy::Requested())
        return SecondCopy::Serve();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
