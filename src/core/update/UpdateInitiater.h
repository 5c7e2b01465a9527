// The pending install of a downloaded update, and the one slot that holds it until the program ends.
#pragma once

#include <QString>
#include <memory>

namespace Vesk {

// Armed while ReplacementAppFolder is set. The installer's work (writing and starting the update script
// when the last reference goes) belongs to the class that derives from this one.
class UpdateInitiater {
public:
    virtual ~UpdateInitiater() = default;
    // Disarms: releasing the installer then does nothing. Cannot fail.
    void Cancel() { ReplacementAppFolder.clear(); }
    bool IsArmed() const { return !ReplacementAppFolder.isEmpty(); }

    // The unpacked new program folder; empty when disarmed.
    QString ReplacementAppFolder;
};

// The pending installer of the run, or null. The application releases it as the last step of its Close
// event, which starts an armed installer's update.
std::shared_ptr<UpdateInitiater>& PendingUpdateInitiater();

// Makes the initiater the pending installer; the one held before is released as it is, without Cancel.
void StartUpdate(std::shared_ptr<UpdateInitiater> initiater);
// Cancels and drops the pending installer; nothing when there is none.
void CancelUpdate();

} // namespace Vesk
