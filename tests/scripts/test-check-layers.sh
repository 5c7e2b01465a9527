#!/usr/bin/env bash
# The layer check passes on the tree and fails, naming file and line, when an upward include is planted.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$repo/src" "$work/src"

"$repo/scripts/check-layers.sh" "$work" >/dev/null || { echo "FAIL: the tree itself does not pass"; exit 1; }

plant() {
    local file="$1" include="$2"
    cp -r "$repo/src/." "$work/src/"
    printf '#include "%s"\n' "$include" >>"$work/src/$file"
    local out
    if out="$("$repo/scripts/check-layers.sh" "$work")"; then
        echo "FAIL: $file including $include passed"
        exit 1
    fi
    local line
    line="$(wc -l <"$work/src/$file")"
    grep -q "src/$file:$line:" <<<"$out" || { echo "FAIL: no file and line in: $out"; exit 1; }
}

plant core/model/Term.h ui/app/App.h
plant core/base/Variant.h core/document/Database.h
plant core/document/Sqlite.h core/model/Roster.h
plant ui/controls/EditableListBox.h ui/grid/RosterListBox.h
plant ui/pages/registrars/RegisterRegistrarsPages.cpp ui/pages/rosters/cc_Rosters.h
echo "PASS"
