/*
 * Keeps one process-wide hook pair in a function-local static; each set call replaces both hooks
 * at once.
 */
#include "core/update/UpdateWindowHook.h"

namespace Vesk {

namespace {
UpdateWindowHooks& Hooks() {
    static UpdateWindowHooks hooks;
    return hooks;
}
} // namespace

void SetUpdateWindowHooks(UpdateWindowHooks hooks) {
    Hooks() = std::move(hooks);
}

const UpdateWindowHooks& CurrentUpdateWindowHooks() {
    return Hooks();
}

} // namespace Vesk
