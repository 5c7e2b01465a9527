#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. --asan builds with sanitizers into build-asan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Cheap checks first: every source formatted, every include pointing down a layer.
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
clang-format --dry-run -Werror "${sources[@]}"
scripts/check-layers.sh

build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--asan" ]; then
    build=build-asan
    options=(-DCMAKE_BUILD_TYPE=Debug -DPLENMOOR_ASAN=ON -DPLENMOOR_BENCH=OFF)
fi

cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build" --parallel "${PLENMOOR_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
cd "$build" && ctest --output-on-failure --parallel "$(nproc)"
