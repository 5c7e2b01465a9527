// Plenmoor: duty rosters for registrars over a training term.
#include "core/base/Version.h"
#include "core/document/FileTypes.h"
#include "core/update/UpdateCheckerHook.h"
#include "ui/app/App.h"
#include "ui/app/PlenmoorApplication.h"
#include "ui/app/QtDialogs.h"

#include <QDebug>

namespace {

void InitFileTypes() {
    ImageFileTypes::Initialize();
    FileTypes1::Initialize();
    DocFileTypes::Initialize();
}

} // namespace

int main(int argc, char* argv[]) {
    PlenmoorApplication application(argc, argv);
    QApplication::setApplicationName(AppVersion::PackageInfo());
    QApplication::setApplicationVersion(AppVersion::ShortVersion());
    QApplication::setDesktopFileName(QStringLiteral("plenmoor"));
    // The run ends when the main window closes, whatever other windows are open.
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        Dialogs::Install(std::make_unique<QtDialogs>());
        InitFileTypes();
        Vesk::InstallUpdateCheckerFactory();
        App app;
        app.Startup(QCoreApplication::arguments());
        if (app.HasEnded())
            return app.ExitCode();
        return QApplication::exec();
    } catch (const std::exception& e) {
        qCritical().noquote() << "Plenmoor could not start:" << e.what();
        return 1;
    }
}
