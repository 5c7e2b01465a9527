#include "core/update/UpdateInitiater.h"

namespace Vesk {

std::shared_ptr<UpdateInitiater>& PendingUpdateInitiater() {
    static std::shared_ptr<UpdateInitiater> pending;
    return pending;
}

void StartUpdate(std::shared_ptr<UpdateInitiater> initiater) {
    PendingUpdateInitiater() = std::move(initiater);
}

void CancelUpdate() {
    std::shared_ptr<UpdateInitiater>& pending = PendingUpdateInitiater();
    if (!pending)
        return;
    pending->Cancel();
    pending.reset();
}

} // namespace Vesk
