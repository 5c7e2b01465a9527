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
    cp "$work/src/$file" "$work/before"
    printf '#include "%s"\n' "$include" >>"$work/src/$file"
    local out
    if out="$("$repo/scripts/check-layers.sh" "$work")"; then
        echo "FAIL: $file including $include passed"
        exit 1
    fi
    local line
    line="$(wc -l <"$work/src/$file")"
    grep -q "src/$file:$line:" <<<"$out" || { echo "FAIL: no file and line in: $out"; exit 1; }
    mv "$work/before" "$work/src/$file"
}

plant core/model/Term.h ui/app/App.h
plant core/base/Variant.h core/document/Database.h
plant core/document/Sqlite.h core/model/Roster.h
plant core/document/DocumentFile.cpp core/document/Database.h
plant core/document/LockWait.h core/document/DocumentFile.h
plant ui/controls/EditableListBox.h ui/grid/RosterListBox.h
plant ui/pages/registrars/RegisterRegistrarsPages.cpp ui/pages/rosters/cc_Rosters.h
plant ui/grid/CellMarker.h ui/pages/PageRegistry.h

# Includes the table allows, including the exceptions for ui/pages, pass.
allow() {
    local file="$1" include="$2"
    cp "$work/src/$file" "$work/before"
    printf '#include "%s"\n' "$include" >>"$work/src/$file"
    "$repo/scripts/check-layers.sh" "$work" >/dev/null || { echo "FAIL: $file including $include failed"; exit 1; }
    mv "$work/before" "$work/src/$file"
}
allow ui/pages/registrars/RegisterRegistrarsPages.cpp ui/pages/PageRegistry.h
allow ui/app/App.h ui/pages/rosters/cc_Rosters.h
allow core/report/BugReport.h core/platform/MailHandOff.h
allow ui/grid/CellMarker.h core/rules/BlockPattern.h
allow core/model/Term.h Term.h

# Page folders are reached from ui/app only, a page folder added without a row of its own included:
# pages never include each other, and no other folder (ui/pages itself neither) includes a page.
mkdir "$work/src/ui/pages/a" "$work/src/ui/pages/b"
touch "$work/src/ui/pages/a/A.h" "$work/src/ui/pages/b/B.h"
allow ui/pages/a/A.h ui/pages/PageRegistry.h
allow ui/app/App.h ui/pages/a/A.h
plant ui/pages/a/A.h ui/pages/b/B.h
plant ui/pages/b/B.h ui/pages/a/A.h
plant ui/pages/PageRegistry.h ui/pages/a/A.h
plant ui/update/VeskUpdateWindow.h ui/pages/a/A.h
plant ui/grid/CellMarker.h ui/pages/b/B.h
rm -r "$work/src/ui/pages/a" "$work/src/ui/pages/b"

# A folder missing from the table fails even when its files include nothing.
mkdir "$work/src/core/unlisted"
touch "$work/src/core/unlisted/Empty.h"
if out="$("$repo/scripts/check-layers.sh" "$work")"; then
    echo "FAIL: a folder missing from the table passed"
    exit 1
fi
grep -q "src/core/unlisted/Empty.h: folder core/unlisted is not in the layer table" <<<"$out" ||
    { echo "FAIL: the unlisted folder is not named in: $out"; exit 1; }
rm -r "$work/src/core/unlisted"

# A root without a source tree has nothing checked, and must not pass as clean.
if "$repo/scripts/check-layers.sh" "$work/nowhere" >/dev/null 2>&1; then
    echo "FAIL: a root without src passed"
    exit 1
fi
echo "PASS"
