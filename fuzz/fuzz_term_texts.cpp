// A term's stored texts, however damaged, loaded into the Rosters page, then validated and exported as CSV
// (by registrar and by shift) and PDF: the term is either refused with a message or works, nothing escapes
// to the unhandled-error alert, and nothing is written to the document.
//
// Input: the DailyRoster, Participants and Shifts texts of the small term, separated by the byte 0x1E; a
// text left out keeps the small term's own. Seeds: fuzz/term_texts/, dictionary: fuzz/term_texts.dict.
//   LSAN_OPTIONS=suppressions=fuzz/lsan.supp build-fuzz/fuzz/fuzz_term_texts -max_total_time=600
//       -max_len=16384 -dict=fuzz/term_texts.dict -rss_limit_mb=4096 corpus-dir fuzz/term_texts
#include "ScriptedDialogs.h"
#include "TermFixtures.h"

#include "core/base/Exceptions.h"
#include "core/base/Global.h"
#include "core/document/Database.h"
#include "ui/controls/ProgramPopupMenu.h"
#include "ui/grid/RosterListBox.h"
#include "ui/pages/rosters/cc_Rosters.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

namespace {

[[noreturn]] void Broken(const char* step, const QString& what) {
    std::fprintf(stderr, "broken in %s: %s\n", step, qPrintable(what));
    __builtin_trap();
}

// What the program's unhandled-error handling would have caught becomes a crash here.
void Step(const char* name, const std::function<void()>& step) {
    try {
        step();
    } catch (const RuntimeException& e) {
        Broken(name, e.TypeName() + QStringLiteral(": ") + e.Message());
    } catch (const std::exception& e) {
        Broken(name, QString::fromUtf8(e.what()));
    } catch (...) {
        Broken(name, QStringLiteral("unknown exception"));
    }
}

QApplication* Application() {
    static int argc = 1;
    static char name[] = "fuzz_term_texts";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*.warning=false");
        auto* application = new QApplication(argc, argv);
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
        Module_Global::SetActiveApp({QString(), QString(), QStringLiteral("Plenmoor"), QString()});
        return application;
    }();
    return app;
}

// Writes the input's texts over the small term's own.
void StoreTexts(const QByteArray& input) {
    const QList<QByteArray> parts = input.split('\x1e');
    const char* columns[] = {"DailyRoster", "Participants", "Shifts"};
    for (qsizetype i = 0; i < parts.size() && i < 3; ++i)
        Module_Database::DB().ExecuteSQL(
            QStringLiteral("UPDATE Terms SET %1 = ? WHERE Term_ID = 1").arg(QLatin1String(columns[i])),
            {QString::fromUtf8(parts[i])});
    Module_Database::SetChanged(false);
}

void ChooseItem(cc_Rosters* page, const char* text) {
    QAction item(QString::fromLatin1(text));
    page->btn_Action_MenuSelected(&item);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Application();
    TermFixtures::BuildSmallTermDocument();
    StoreTexts(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    ScriptedDialogsGuard dialogs; // every save dialog is cancelled: the exports are built, not written
    QWidget window;
    window.resize(1400, 800);
    window.show();
    auto page = std::make_unique<cc_Rosters>(&window);
    page->show();
    Step("load", [&] { page->pum_Term()->setCurrentIndex(0); });
    if (page->CurrentStage() == cc_Rosters::Stages::Export) {
        // The top left of the frame: a few cells, dates, header rows and the first shift's button and count.
        Step("paint", [&] { page->grab(QRect(0, 150, 500, 150)); });
        Step("validate", [&] { page->btn_Validate()->click(); });
        Step("csv by registrar", [&] { ChooseItem(page.get(), "By Registrar (csv)"); });
        Step("csv by shift", [&] { ChooseItem(page.get(), "By Shift (csv)"); });
        Step("pdf", [&] { ChooseItem(page.get(), "By Registrar (pdf)"); });
        Step("exit validation", [&] { page->btn_ExitValidation()->click(); });
    }
    if (Module_Database::Changed())
        Broken("document", QStringLiteral("loading, validating or exporting changed the document"));
    Step("close", [&] { page.reset(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
