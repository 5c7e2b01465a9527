// Start-up of the application up to a usable main window, with a new document and with a large one, beside
// a bare Qt main window shown the same way. "Usable" is the first page painted, its spell-checked notes area
// included. Each round starts without a spelling dictionary and without the build of the round before, as a
// fresh process does.
#include "ScriptedDialogs.h"
#include "TermFixtures.h"
#include "core/document/Database.h"
#include "core/document/DocumentSave.h"
#include "core/document/FileTypes.h"
#include "core/platform/SpellChecker.h"
#include "ui/app/App.h"
#include "ui/app/MainWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// Runs the event loop until the widget has been painted once; false when that takes past a few seconds.
bool WaitForPaint(QWidget* widget) {
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            seen = seen || event->type() == QEvent::Paint;
            return false;
        }
    } filter;
    widget->installEventFilter(&filter);
    const QDeadlineTimer deadline(5000);
    while (!filter.seen && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    widget->removeEventFilter(&filter);
    return filter.seen;
}

void StartupToUsableWindow(benchmark::State& state, const QStringList& arguments) {
    ScriptedDialogsGuard dialogs;
    ImageFileTypes::Initialize();
    FileTypes1::Initialize();
    DocFileTypes::Initialize();
    for (auto _ : state) {
        Module_Database::ResetForTesting();
        auto app = std::make_unique<App>();
        app->Quitter = [](int) {};
        app->Startup(arguments);
        MainWindow* window = MainWindow::Existing();
        if (!window || !window->isVisible() || !Module_Database::HasDocument()) {
            state.SkipWithError("no window with a document");
            break;
        }
        auto* notes = window->findChild<QTextEdit*>(QStringLiteral("ta_Notes"));
        if (!notes || !WaitForPaint(notes->viewport())) {
            state.SkipWithError("the notes area was not painted");
            break;
        }
        state.PauseTiming();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dictionary that start-up asked for is built on a thread that outlives the window; left running,
        // it would take the next round's time.
        if (!SpellChecker::WaitForBuilds(std::chrono::seconds(10))) {
            state.SkipWithError("the dictionary build did not end");
            break;
        }
        // Forgets the dictionary, so that the next round builds it again if start-up asks for it.
        SpellChecker::SetDictionaryFolder({});
        state.ResumeTiming();
    }
}

void BM_StartupToNewDocumentWindow(benchmark::State& state) {
    StartupToUsableWindow(state, {QStringLiteral("plenmoor")});
}
BENCHMARK(BM_StartupToNewDocumentWindow)->Unit(benchmark::kMillisecond);

// 2,000 registrars, 10,000 leave rows and 40 terms, opened from its file.
void BM_StartupToLargeDocumentWindow(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Large.qvdblite"));
    TermFixtures::BuildLargeDocument();
    Module_Database::WriteDocumentToFile(path);
    StartupToUsableWindow(state, {QStringLiteral("plenmoor"), path});
}
BENCHMARK(BM_StartupToLargeDocumentWindow)->Unit(benchmark::kMillisecond);

// What no program can beat: a plain main window shown and painted.
void BM_StartupBareQtWindow(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        window->resize(1100, 669);
        window->show();
        if (!WaitForPaint(window.get())) {
            state.SkipWithError("the window was not painted");
            break;
        }
        state.PauseTiming();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupBareQtWindow)->Unit(benchmark::kMillisecond);

} // namespace
