#!/usr/bin/env bash
# After a successful install (the test run starts with one), a second run of install-deps.sh runs no apt
# command: every package it names is found installed by name.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
for tool in apt-get apt sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$tool" "$fake" >"$fake/$tool"
    chmod +x "$fake/$tool"
done
rc=0
out="$(PATH="$fake:$PATH" "$repo/scripts/install-deps.sh" 2>&1)" || rc=$?
if [ -s "$fake/calls" ]; then
    echo "FAIL: a second run called: $(cat "$fake/calls")"
    exit 1
fi
[ "$rc" -eq 0 ] || { echo "FAIL: install-deps.sh failed on an installed machine: $out"; exit 1; }
[ -z "$out" ] || { echo "FAIL: a second run printed: $out"; exit 1; }
echo "PASS"
