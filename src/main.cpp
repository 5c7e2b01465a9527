// Plenmoor: duty rosters for registrars over a training term.
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/PlenmoorApplication.h"
#include "shell/QtDialogs.h"
#include "shell/Version.h"

#include <QDebug>

namespace {

void _InitFileTypes() {
    ImageFileTypes::_Initialize();
    FileTypes1::_Initialize();
    DocFileTypes::_Initialize();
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
        _InitFileTypes();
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
