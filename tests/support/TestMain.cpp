// Runs every registered test class. "test_x ClassName [qtest options]" runs one class only, and
// "test_x -ClassName" every class but that one.
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#ifdef PLENMOOR_TEST_GUILESS
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

namespace {

// Each run gets a home and XDG folders of its own, so that two runs at once never share preferences.
void IsolateFolders(const QTemporaryDir& root) {
    const QString base = root.path();
    const struct {
        const char* variable;
        const char* folder;
    } kFolders[] = {{"HOME", "home"},
                    {"XDG_CONFIG_HOME", "config"},
                    {"XDG_DATA_HOME", "data"},
                    {"XDG_CACHE_HOME", "cache"},
                    {"XDG_STATE_HOME", "state"},
                    {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& entry : kFolders) {
        const QString path = base + QLatin1Char('/') + QLatin1String(entry.folder);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(entry.variable, path.toLocal8Bit());
    }
}

// An exception that escapes a test class fails that class; the other classes still run.
int RunClass(const TestRegistry::Entry& entry, int argc, char** argv) {
    try {
        std::unique_ptr<QObject> test = entry.create();
        return QTest::qExec(test.get(), argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL!  : %s escaped with an exception: %s\n", entry.name, e.what());
    } catch (...) {
        std::fprintf(stderr, "FAIL!  : %s escaped with an unknown exception\n", entry.name);
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // A crashing test must fail, not hang with a debugger attached to it.
    qputenv("QTEST_DISABLE_STACK_DUMP", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folders;
    if (!folders.isValid()) {
        std::fprintf(stderr, "Cannot create the test run's temporary folders\n");
        return 1;
    }
    IsolateFolders(folders);
    TestApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));

    const char* only = nullptr;
    std::vector<const char*> skipped;
    // A crash ends the program at once and fails the run; Qt Test's own handler could spin until the
    // time-out instead.
    static char noCrashHandler[] = "-nocrashhandler";
    std::vector<char*> args{argv[0], noCrashHandler};
    const auto isClass = [](const char* name) {
        for (const auto& entry : TestRegistry::Entries())
            if (std::strcmp(entry.name, name) == 0)
                return true;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        if (isClass(argv[i]))
            only = argv[i];
        else if (argv[i][0] == '-' && isClass(argv[i] + 1))
            skipped.push_back(argv[i] + 1);
        else
            args.push_back(argv[i]);
    }

    int failures = 0;
    for (const auto& entry : TestRegistry::Entries()) {
        if ((only && std::strcmp(entry.name, only) != 0) ||
            std::any_of(skipped.begin(), skipped.end(),
                        [&entry](const char* name) { return std::strcmp(entry.name, name) == 0; }))
            continue;
        failures += RunClass(entry, static_cast<int>(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
