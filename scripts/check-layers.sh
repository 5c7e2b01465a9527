#!/usr/bin/env bash
# Fails when a file under src/ includes a layer above its own. Includes point down only:
# the table gives, for each folder, the folders it may include (a folder may always include itself).
#   check-layers.sh [root]   (root defaults to the repository)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

core_low="core/base core/document core/model"
declare -A allowed=(
    [core/base]=""
    [core/document]="core/base"
    [core/model]="core/base core/document"
    [core/rules]="core/base core/document core/model"
    [core/export]="$core_low"
    [core/import]="$core_low"
    [core/platform]="$core_low"
    [core/report]="$core_low core/platform"
    [core/update]="$core_low core/platform"
    [core/holidays]="$core_low"
    [ui/controls]="core/*"
    [ui/datepicker]="core/* ui/controls"
    [ui/grid]="core/* ui/controls"
    [ui/pages]="core/* ui/controls ui/datepicker ui/grid"
    [ui/update]="core/* ui/controls"
    [ui/report]="core/* ui/controls"
    [ui/app]="core/* ui/*"
)

# The folder a path belongs to, in $folder: core/<x>, ui/<x>, or ui/pages/<page>.
folder_of() {
    local path="$1"
    local rest
    case "$path" in
    ui/pages/*/*)
        rest="${path#ui/pages/}"
        folder="ui/pages/${rest%%/*}"
        ;;
    ui/pages/*) folder="ui/pages" ;;
    core/*/* | ui/*/*)
        rest="${path#*/}"
        folder="${path%%/*}/${rest%%/*}"
        ;;
    *) folder="" ;;
    esac
}

# The table's row for a folder, in $row: a page folder follows the row of ui/pages.
rule_of() {
    case "$1" in
    ui/pages/*) row="ui/pages" ;;
    *) row="$1" ;;
    esac
}

may_include() {
    local from="$1" to="$2" pattern
    [ "$from" = "$to" ] && return 0
    # Every page folder may use the registry and the other shared files of ui/pages itself.
    [[ "$from" == ui/pages/* && "$to" == "ui/pages" ]] && return 0
    rule_of "$from"
    [ -z "${allowed[$row]+set}" ] && return 1
    for pattern in ${allowed[$row]}; do
        # shellcheck disable=SC2053
        [[ "$to" == $pattern ]] && [[ "$to" != ui/pages/* || "$row" == "ui/app" ]] && return 0
    done
    return 1
}

failures=0
while IFS= read -r file; do
    rel="${file#"$root"/src/}"
    folder_of "$rel"
    from="$folder"
    [ -z "$from" ] && continue # main.cpp sits above every layer
    rule_of "$from"
    if [ -z "${allowed[$row]+set}" ]; then
        echo "$file: folder $from is not in the layer table of scripts/check-layers.sh"
        failures=$((failures + 1))
        continue
    fi
    while IFS=: read -r line include; do
        target="${include#*\"}"
        target="${target%%\"*}"
        folder_of "$target"
        to="$folder"
        [ -z "$to" ] && continue
        if ! may_include "$from" "$to"; then
            echo "$file:$line: $from may not include $target"
            failures=$((failures + 1))
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures upward include(s)"
    exit 1
fi
