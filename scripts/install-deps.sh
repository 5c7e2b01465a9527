#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Plenmoor need.
# Asks dpkg first so that a prepared machine pays nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6svg6-dev libgl-dev
    libsqlite3-dev nlohmann-json3-dev libssl-dev
    libbenchmark-dev
    fonts-dejavu-core fonts-liberation2
    xvfb xauth imagemagick unzip zip clang-format poppler-utils git
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg -s "$p" >/dev/null 2>&1; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
