// How the checker reaches the update window, which lives above the core: the window installs both hooks.
// Without them no window counts as open and offers are only recorded in the checker's Result.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace Vesk {

class UpdateChecker;
class UpdateInformation;

struct UpdateWindowHooks {
    // True while an update window is open.
    std::function<bool()> IsOpen;
    // Shows the offers (in packet order) in the open update window, or a new one, and returns without
    // waiting for the user. The window keeps the checker for Skip Version (IgnoreVersion), DryRun, Result,
    // QuitOnCancelIfRequired and the default picture. An exception it raises becomes the check's error.
    std::function<void(UpdateChecker& checker, const std::vector<std::shared_ptr<UpdateInformation>>& offers)>
        ChooseUpdate;
};

void SetUpdateWindowHooks(UpdateWindowHooks hooks);
const UpdateWindowHooks& CurrentUpdateWindowHooks();

} // namespace Vesk
