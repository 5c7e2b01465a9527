// Start-up of the application up to the main window shown with a new document.
#include "ScriptedDialogs.h"
#include "core/document/Database.h"
#include "core/document/FileTypes.h"
#include "ui/app/App.h"
#include "ui/app/MainWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>

static void BM_StartupToNewDocumentWindow(benchmark::State& state) {
    ScriptedDialogsGuard dialogs;
    ImageFileTypes::Initialize();
    FileTypes1::Initialize();
    DocFileTypes::Initialize();
    for (auto _ : state) {
        Module_Database::ResetForTesting();
        auto app = std::make_unique<App>();
        app->Quitter = [](int) {};
        app->Startup({QStringLiteral("plenmoor")});
        MainWindow* window = MainWindow::Existing();
        if (!window || !window->isVisible() || !Module_Database::HasDocument())
            state.SkipWithError("no window with a new document");
        QApplication::processEvents();
        state.PauseTiming();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToNewDocumentWindow)->Unit(benchmark::kMillisecond);
