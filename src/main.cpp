// Plenmoor: duty rosters for registrars over a training term.
#include "shell/QtDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenmoor"));
    Dialogs::Install(std::make_unique<QtDialogs>());
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plenmoor"));
    window.setCentralWidget(new QLabel(QStringLiteral("Plenmoor")));
    window.resize(1100, 600);
    window.show();
    return app.exec();
}
