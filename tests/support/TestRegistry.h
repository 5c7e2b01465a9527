// Several Qt Test classes share one executable per source folder; each registers itself here.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace TestRegistry {

struct Entry {
    const char* name;
    std::function<std::unique_ptr<QObject>()> create;
};

std::vector<Entry>& Entries();

template <typename T> struct Registrar {
    explicit Registrar(const char* name) {
        Entries().push_back({name, [] { return std::unique_ptr<QObject>(new T); }});
    }
};

} // namespace TestRegistry

// Put once after the test class: PLENMOOR_TEST(TestVariant)
#define PLENMOOR_TEST(Class) static TestRegistry::Registrar<Class> registrar_##Class(#Class);
