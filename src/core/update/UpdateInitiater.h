// The pending install of a downloaded update, and the one slot that holds it until the program ends.
#pragma once

#include <QString>
#include <memory>

namespace Vesk {

// Armed while ReplacementAppFolder is set. Nothing happens while it is held: the application's close
// calls Release, which installs an armed initiater once, by starting the update script.
class UpdateInitiater {
public:
    virtual ~UpdateInitiater() = default;
    // Disarms: releasing the installer then does nothing. Cannot fail.
    void Cancel() { ReplacementAppFolder.clear(); }
    bool IsArmed() const { return !ReplacementAppFolder.isEmpty(); }

    // Writes and starts the update script when armed and its new program folder is still there, waits one
    // second for it to start, then removes the marker that tells the script the program still runs. Runs
    // at most once; later calls do nothing. Failures are shown to the user and go no further.
    void Release() noexcept;

    // The unpacked new program folder; empty when disarmed.
    QString ReplacementAppFolder;
    // The executable's name in the new program folder, as the update entry gives it; empty keeps the
    // running program's.
    QString ReplacementExecutableName;

    // The download's temporary folder, removed by the script once the new program is in place.
    QString DownloadFolder;

    // Where the program is installed and its executable; empty means the running program's.
    QString InstalledAppFolder;
    QString InstalledExecutable;

private:
    void RunScript();
    void RunScriptLinux(const QString& scriptFolder, const QString& pidFile);
    QString SaveScript(const QString& script, const QString& folder);
    bool mReleased = false;
};

// The running version text with its bitness, as the relaunch passes it on: "1.2.1_64-bit".
QString GetAppVersionForScript();

// The pending installer of the run, or null.
std::shared_ptr<UpdateInitiater>& PendingUpdateInitiater();

// Makes the initiater the pending installer; the one held before is dropped without installing.
void StartUpdate(std::shared_ptr<UpdateInitiater> initiater);
// Cancels and drops the pending installer; nothing when there is none.
void CancelUpdate();
// The application's last step when it closes: takes the pending installer out of its slot and releases it.
void ReleasePendingUpdate() noexcept;

} // namespace Vesk
