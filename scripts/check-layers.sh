#!/usr/bin/env bash
# Fails when a file under src/ includes a layer above its own. Includes point down only:
# the table gives, for each folder, the folders it may include (a folder may always include itself),
# and the files of a folder that stand in layers of their own.
#   check-layers.sh [root]   (root defaults to the repository)
# One find and one awk over the whole tree: the check runs in every test run, often beside other builds.
# Files are found on disk, not asked of git, so a new file is checked before it is committed.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort | awk -v prefix="$root/src/" '
BEGIN {
    core_low = "core/base core/document core/model"
    allowed["core/base"] = ""
    allowed["core/document"] = "core/base"
    allowed["core/model"] = "core/base core/document"
    allowed["core/rules"] = "core/base core/document core/model"
    allowed["core/export"] = core_low
    allowed["core/import"] = core_low
    allowed["core/platform"] = core_low
    allowed["core/report"] = core_low " core/platform"
    allowed["core/update"] = core_low " core/platform"
    allowed["core/holidays"] = core_low
    allowed["ui/controls"] = "core/*"
    allowed["ui/datepicker"] = "core/* ui/controls"
    allowed["ui/grid"] = "core/* ui/controls"
    allowed["ui/pages"] = "core/* ui/controls ui/datepicker ui/grid"
    allowed["ui/update"] = "core/* ui/controls"
    allowed["ui/report"] = "core/* ui/controls"
    # Only ui/app reaches into a page folder: no other row names one or ends in "ui/*", and a page
    # folder (which follows the ui/pages row) reaches only its own folder and ui/pages itself.
    allowed["ui/app"] = "core/* ui/*"
    # Within a folder, files that stand in layers of their own, from the lowest: a file includes only those
    # below it.
    n = split("core/document/Sqlite core/document/LockWait core/document/DocumentFile core/document/Database core/document/DocumentSave", order, " ")
    for (i = 1; i <= n; i++)
        rank[order[i]] = i
    failures = 0
}

function stem(path) { sub(/\.(h|cpp)$/, "", path); return path }

function starts(s, head) { return substr(s, 1, length(head)) == head }

# The folder a path belongs to: core/<x>, ui/<x>, or ui/pages/<page>; empty above every layer.
function folder_of(path,    top, rest) {
    if (starts(path, "ui/pages/")) {
        rest = substr(path, 10)
        return index(rest, "/") ? "ui/pages/" substr(rest, 1, index(rest, "/") - 1) : "ui/pages"
    }
    if (!starts(path, "core/") && !starts(path, "ui/"))
        return ""
    top = substr(path, 1, index(path, "/") - 1)
    rest = substr(path, index(path, "/") + 1)
    return index(rest, "/") ? top "/" substr(rest, 1, index(rest, "/") - 1) : ""
}

# The table row of a folder: a page folder follows the row of ui/pages.
function rule_of(folder) { return starts(folder, "ui/pages/") ? "ui/pages" : folder }

function may_include(from, to,    row, patterns, n, i, p) {
    if (from == to)
        return 1
    # Every page folder may use the registry and the other shared files of ui/pages itself.
    if (starts(from, "ui/pages/") && to == "ui/pages")
        return 1
    row = rule_of(from)
    n = split(allowed[row], patterns, " ")
    for (i = 1; i <= n; i++) {
        p = patterns[i]
        if (p ~ /\/\*$/ ? starts(to, substr(p, 1, length(p) - 1)) : to == p)
            return 1
    }
    return 0
}

{
    file = $0
    from = folder_of(substr(file, length(prefix) + 1))
    if (from == "")
        next # main.cpp sits above every layer
    if (!(rule_of(from) in allowed)) {
        print file ": folder " from " is not in the layer table of scripts/check-layers.sh"
        failures++
        next
    }
    number = 0
    while ((status = getline text < file) > 0) {
        number++
        if (text !~ /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/)
            continue
        target = substr(text, index(text, "\"") + 1)
        if (index(target, "\""))
            target = substr(target, 1, index(target, "\"") - 1)
        to = folder_of(target)
        if (to != "" && !may_include(from, to)) {
            print file ":" number ": " from " may not include " target
            failures++
        }
        own = stem(substr(file, length(prefix) + 1))
        if ((own in rank) && (stem(target) in rank) && stem(target) != own && rank[stem(target)] > rank[own]) {
            print file ":" number ": " own " may not include " target ", which stands above it"
            failures++
        }
    }
    if (status < 0) {
        print file ": cannot be read"
        failures++
    }
    close(file)
}

END {
    if (failures > 0) {
        print "check-layers: " failures " upward include(s)"
        exit 1
    }
}
'
