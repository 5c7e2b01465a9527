/*
 * Holds the one list of test classes, built on first use so registrars in static initialisers find
 * it.
 */
#include "TestRegistry.h"

namespace TestRegistry {
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
} // namespace TestRegistry
