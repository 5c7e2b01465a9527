// Where the main window gets its update checker. The program installs the factory at start-up (tests
// install fakes); until then the main window keeps no checker and the day's check starts nothing.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace Vesk {

// May open the update window with the offers.
inline constexpr quint32 kAllowUpdateWindow = 0x80;
// May show the checker's error dialog.
inline constexpr quint32 kAllowErrorDialog = 0x08;

// The settings a check runs with.
struct CheckerSettings {
    bool HonorIgnored = true;
    bool Allow32bitTo64bitUpdates = true;
    QString UpdateURL;
    bool AllowRedirection = false;
    QString ServerPublicRSAKey;
    quint32 AllowedInteraction = 0xFFFF;
    qint64 AllowedStage = 0;
};

class Checker : public QObject {
    Q_OBJECT
public:
    ~Checker() override = default;
    // Applies the settings, then starts an asynchronous check and returns at once.
    virtual void ExecuteAsync(const CheckerSettings& settings) = 0;

    // What the update window shows for an offer without a picture of its own.
    QImage DefaultImage;
    bool DefaultUseTransparency = true;

signals:
    // An asynchronous check has ended, whatever its outcome; exactly once per check that sent a request.
    void ExecuteAsyncComplete();
};

// Makes a checker that keeps its own preferences in the named file in that folder.
using CheckerFactory =
    std::function<std::unique_ptr<Checker>(const QString& prefFolder, const QString& prefFileName)>;

void SetCheckerFactory(CheckerFactory factory);
// A checker from the installed factory, or null when none is installed.
std::unique_ptr<Checker> MakeUpdateChecker(const QString& prefFolder, const QString& prefFileName);
// Installs the factory of the real checker (Vesk::UpdateChecker).
void InstallUpdateCheckerFactory();

} // namespace Vesk
