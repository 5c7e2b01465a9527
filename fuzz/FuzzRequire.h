// Stops a fuzz run at once, naming what broke, so that libFuzzer keeps the input that did it.
#pragma once

#include <cstdio>

inline void Require(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "broken: %s\n", what);
    __builtin_trap();
}
