/*
 * Holds one process-wide checker factory in a function-local static; installing replaces any
 * earlier factory, and every later MakeUpdateChecker call uses the current one.
 */
#include "core/update/UpdateCheckerHook.h"

namespace Vesk {

namespace {
CheckerFactory& Factory() {
    static CheckerFactory factory;
    return factory;
}
} // namespace

void SetCheckerFactory(CheckerFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<Checker> MakeUpdateChecker(const QString& prefFolder, const QString& prefFileName) {
    if (!Factory())
        return nullptr;
    return Factory()(prefFolder, prefFileName);
}

} // namespace Vesk
