#!/usr/bin/env bash
# An install into an empty prefix holds what a double-clicked roster needs: the extension known as the
# roster type, a valid desktop entry that takes that type and passes the file on, and a program there that
# starts with the build and source folders out of its reach.
#   test-install.sh <build folder> <bin folder> <data folder>   (the last two relative to the prefix)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
bindir="$2"
datadir="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
program="$prefix/$bindir/plenmoor"
entry="$prefix/$datadir/applications/plenmoor.desktop"
mime="$prefix/$datadir/mime"
[ -x "$program" ] || fail "no program at $program"
[ -f "$entry" ] || fail "no desktop entry at $entry"

desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "the desktop entry: $(cat "$work/validate.log")"
key() { sed -n "s/^$1=//p" "$entry"; }
read -r command arguments <<<"$(key Exec)"
[ -x "$prefix/$bindir/$command" ] || fail "Exec names $command, which is not in $prefix/$bindir"
[ "$(key TryExec)" = "$command" ] || fail "TryExec $(key TryExec) is not the program of Exec, $command"
[[ " $arguments " == *" %f "* || " $arguments " == *" %F "* ]] || fail "Exec passes no file: $(key Exec)"

# The extension maps to the entry's type in the rebuilt database, and the type to the entry.
type="$(key MimeType)"
type="${type%%;*}"
[ -f "$mime/$type.xml" ] || fail "the entry's type $type is not in the installed MIME database"
grep -q "^[0-9]*:$type:\*\.qvdblite$" "$mime/globs2" || fail "*.qvdblite is not $type in: $(cat "$mime/globs2")"
grep -qx "$type=plenmoor.desktop;" "$prefix/$datadir/applications/mimeinfo.cache" ||
    fail "$type is not opened by plenmoor.desktop"

# No run-time search path leads back into the trees the program was built from.
if readelf -d "$program" | grep -E 'R(UN)?PATH' | grep -qF -e "$build" -e "$repo"; then
    fail "the program searches the build tree: $(readelf -d "$program" | grep -E 'R(UN)?PATH')"
fi

# It starts in a home of its own and keeps running until stopped. The daily update check would leave the
# machine, so the last check is dated in the future.
home="$work/home"
mkdir -p "$home/data/Plenmoor" "$home/config" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
printf '{"LastUpdateCheck":"9999-12-31"}' >"$home/data/Plenmoor/Plenmoor.pref"
start=(env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
    XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen timeout 5 "$program")
# Empty folders are mounted over both trees, in a mount namespace of the program's own.
# shellcheck disable=SC2016 # expanded by the inner shell
hide='mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && [ ! -e "$1/CMakeCache.txt" ] && shift 2 && exec "$@"'
if unshare -r -m true 2>/dev/null; then
    start=(unshare -r -m sh -c "$hide" hide "$build" "$repo" "${start[@]}")
else
    echo "note: no mount namespace here, the build and source folders stay reachable"
fi
rc=0
"${start[@]}" >"$work/run.log" 2>&1 || rc=$?
[ "$rc" -eq 124 ] || fail "the installed program ended with $rc before it was stopped: $(cat "$work/run.log")"
echo "PASS"
