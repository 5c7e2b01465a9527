// A started application with its main window, scripted dialogs, a fixed clock, a clean preferences
// folder and a fake update checker, for the shell's widget tests.
#pragma once

#include "OtherProgram.h"
#include "ScriptedDialogs.h"
#include "core/base/Clock.h"
#include "core/base/Json.h"
#include "core/document/Database.h"
#include "core/document/Preferences.h"
#include "core/document/Sqlite.h"
#include "core/update/UpdateCheckerHook.h"
#include "ui/app/App.h"
#include "ui/app/MainMenuBar.h"
#include "ui/app/MainWindow.h"
#include "ui/app/win_About.h"
#include "ui/controls/win_TextArea.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace ShellTest {

// Records the checks started and, when asked, what the program looked like when the checker was made.
struct FakeChecker : Vesk::Checker {
    explicit FakeChecker(std::vector<Vesk::CheckerSettings>* calls) : mCalls(calls) {}
    void ExecuteAsync(const Vesk::CheckerSettings& settings) override { mCalls->push_back(settings); }
    std::vector<Vesk::CheckerSettings>* mCalls;
};

inline QString PrefFolderPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Plenmoor"));
}

inline QString PrefFilePath() {
    return QDir(PrefFolderPath()).filePath(QStringLiteral("Plenmoor.pref"));
}

// Writes the preferences file as a previous run would have left it.
inline void WritePrefs(const QString& recentFilesJson,
                       const QString& lastUpdateCheck = QStringLiteral("2000-01-01")) {
    QDir().mkpath(PrefFolderPath());
    Dictionary prefs;
    prefs.Set(QStringLiteral("RecentFiles"), recentFilesJson);
    prefs.Set(QStringLiteral("LastUpdateCheck"), lastUpdateCheck);
    QFile file(PrefFilePath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(Json::GenerateExpanded(Variant(prefs)).toUtf8());
}

inline Dictionary ReadPrefs() {
    QFile file(PrefFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return Dictionary();
    return Json::Parse(file.readAll()).DictionaryValue();
}

// The texts of Open Recent from the top, the separator shown as "-".
inline QStringList RecentMenuTexts() {
    QStringList texts;
    for (QAction* item : MenuItems::FileOpenRecent()->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

// Makes a document file with one registrar of that short name, without touching the open document.
inline void MakeDocumentFile(const QString& path, const QString& shortName = QStringLiteral("AB")) {
    auto db = SQLiteDatabase::OpenFile(path, true);
    for (const QString& statement : Module_Database::SchemaStatements())
        db->ExecuteSQL(statement);
    db->ExecuteSQL(
        QStringLiteral("INSERT INTO Registrars (LastName, FirstName, ShortName) VALUES ('Doe', 'Jo', ?)"),
        {shortName});
}

// Short names of the registrars in the open document.
inline QStringList OpenRegistrars() {
    QStringList names;
    RowSet rows =
        Module_Database::DB().SelectSQL(QStringLiteral("SELECT ShortName FROM Registrars ORDER BY Reg_ID"));
    for (qsizetype i = 0; i < rows.RowCount(); ++i)
        names << rows.Value(i, QStringLiteral("ShortName")).StringValue();
    return names;
}

// Drops windows that were closed and are waiting for their deferred deletion.
inline void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class Fixture {
public:
    // Before the application starts, so that tests can prepare preferences or watch the checker's birth.
    std::function<void()> onCheckerMade;

    explicit Fixture(bool cleanPrefs = true) {
        FlushDeletes();
        Module_Database::ResetForTesting();
        if (cleanPrefs)
            QDir(PrefFolderPath()).removeRecursively();
        Clock::SetNow(QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
        Vesk::SetCheckerFactory([this](const QString& folder, const QString& file) {
            checkerFolder = folder;
            checkerFile = file;
            if (onCheckerMade)
                onCheckerMade();
            return std::make_unique<FakeChecker>(&checks);
        });
        app = std::make_unique<App>();
        app->Quitter = [this](int code) { exitCodes.push_back(code); };
    }

    ~Fixture() {
        delete win_About::Existing();
        delete win_TextArea::Existing();
        app.reset();
        FlushDeletes();
        Vesk::SetCheckerFactory(nullptr);
        Clock::SetNow(QDateTime());
        Module_Database::ResetForTesting();
    }

    void Start(const QStringList& arguments = {}) {
        app->Startup(QStringList{QStringLiteral("plenmoor")} + arguments);
    }

    MainWindow* window() const { return MainWindow::Existing(); }
    QString path(const QString& name) const { return dir.filePath(name); }

    ScriptedDialogsGuard dialogs;
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    std::vector<int> exitCodes;
    std::vector<Vesk::CheckerSettings> checks;
    QString checkerFolder;
    QString checkerFile;
};

} // namespace ShellTest
