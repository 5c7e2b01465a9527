// Update lists, signed packets and a checker wired to the loopback server, for the update tests.
#pragma once

#include "HookGuard.h"
#include "LoopbackHttpServer.h"
#include "UpdateSigning.h"
#include "core/update/UpdateChecker.h"
#include "core/update/UpdateWindowHook.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

namespace UpdateFixtures {

// One element of an update list for this platform, with the given version and any further members
// (written as JSON members, e.g. "\"MinimumRequiredVersion\": \"1.2.5\"").
inline QString Entry(const QString& version, const QString& more = {}) {
    QString entry = QString::fromUtf8(R"({"AppName": "Plenmoor", "Version": "%1", "Security Token": "s3cr3t",
 "LinuxBinary64bit": {"URL": "http://127.0.0.1:1/Plenmoor-%1.tar.gz", "Hash": "00ff", "ExecutableName": "plenmoor"})")
                        .arg(version);
    if (!more.isEmpty())
        entry += QStringLiteral(", ") + more;
    return entry + QLatin1Char('}');
}

inline QString List(const QStringList& entries) {
    return QStringLiteral("[\n") + entries.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n");
}

// Records what the update window was given, and can claim to be open.
struct WindowRecorder {
    bool open = false;
    int calls = 0;
    QStringList offered;
    Vesk::UpdateChecker* checker = nullptr;
};

class WindowHooksGuard : public HookGuard {
public:
    explicit WindowHooksGuard(WindowRecorder& recorder) : HookGuard([] { Vesk::SetUpdateWindowHooks({}); }) {
        Vesk::UpdateWindowHooks hooks;
        hooks.IsOpen = [&recorder] { return recorder.open; };
        hooks.ChooseUpdate = [&recorder](Vesk::UpdateChecker& checker,
                                         const std::vector<Vesk::UpdateInformationPtr>& offers) {
            ++recorder.calls;
            recorder.checker = &checker;
            recorder.offered.clear();
            for (const auto& offer : offers)
                recorder.offered << offer->Version;
        };
        Vesk::SetUpdateWindowHooks(std::move(hooks));
    }
};

// A checker as the program configures it, aimed at a path of the loopback server.
inline std::unique_ptr<Vesk::UpdateChecker> MakeChecker(const QTemporaryDir& prefs,
                                                        const LoopbackHttpServer& server,
                                                        const QString& path = QStringLiteral("/versions")) {
    auto checker = std::make_unique<Vesk::UpdateChecker>(prefs.path(), QStringLiteral("Vesk_Preferences"));
    checker->HonorIgnored = true;
    checker->Allow32bitTo64bitUpdates = false;
    checker->UpdateURL = server.BaseUrl().toString() + path;
    checker->AllowRedirection = true;
    checker->ServerPublicRSAKey = SigningKey::Shared().PublicKeyHex();
    checker->AllowedInteraction = Vesk::kAllowUpdateWindow;
    checker->AllowedStage = 0;
    return checker;
}

// Runs one asynchronous check to its end; false when it did not end in time. Counts the end events.
inline bool RunAsync(Vesk::UpdateChecker& checker, int* completions = nullptr) {
    QSignalSpy done(&checker, &Vesk::Checker::ExecuteAsyncComplete);
    checker.ExecuteAsync();
    const bool ended = done.count() > 0 || done.wait(5000);
    // Any second event would come right after the first.
    QTest::qWait(50);
    if (completions)
        *completions = static_cast<int>(done.count());
    return ended;
}

} // namespace UpdateFixtures
