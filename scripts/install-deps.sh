#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Plenmoor need.
# Asks dpkg first so that a prepared machine pays nothing: no apt command runs when all is installed,
# so every name below must be a real package (not a name that another package only provides).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libsqlite3-dev nlohmann-json3-dev libssl-dev
    libhunspell-dev hunspell-en-au hunspell-en-gb hunspell-en-us
    libbenchmark-dev
    fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
    xvfb xauth imagemagick unzip zip clang-format poppler-utils git mawk
    desktop-file-utils shared-mime-info
)

installed() {
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = "installed" ]
}

# One question to dpkg for every package: the names it reports as installed.
declare -A present=()
while read -r status name; do
    [ "$status" = "installed" ] && present[$name]=1
done < <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    [ -n "${present[$p]:-}" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
for p in "${missing[@]}"; do
    installed "$p" || { echo "install-deps: $p is still not installed" >&2; exit 1; }
done
