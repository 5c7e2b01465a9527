#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick. Run by hand when a picture changes; the PNGs are committed.
set -euo pipefail
cd "$(dirname "$0")"
font=DejaVu-Sans
icon() { convert -size 32x32 xc:none -fill black -stroke black "$@"; }

icon -draw "rectangle 14,4 18,28" -draw "rectangle 4,14 28,18" iconadd.png
icon -draw "rectangle 4,14 28,18" iconremove.png
icon -draw "rectangle 4,6 28,9" -draw "rectangle 4,14 28,17" -draw "rectangle 4,22 28,25" iconcollection.png
icon -draw "rectangle 6,6 26,8" -draw "rectangle 12,3 20,5" -draw "polygon 8,10 24,10 22,29 10,29" \
    -fill none -stroke white -strokewidth 1.5 -draw "line 13,13 13,26" -draw "line 19,13 19,26" icontrashcan.png
icon -fill none -strokewidth 2 -draw "roundrectangle 3,6 29,29 3,3" -fill black \
    -draw "rectangle 3,6 29,11" -draw "rectangle 9,2 11,8" -draw "rectangle 21,2 23,8" \
    -draw "rectangle 8,15 11,18" -draw "rectangle 15,15 18,18" -draw "rectangle 22,15 25,18" \
    -draw "rectangle 8,22 11,25" -draw "rectangle 15,22 18,25" iconcalendar.png

convert -size 128x128 radial-gradient:'#ffe119'-'#e6194b' \
    \( -size 128x128 xc:none -fill white -draw "circle 64,64 64,4" \) -compose DstIn -composite \
    -fill white -font "$font" -pointsize 40 -gravity center -annotate 0 "1.2" rainbowtamsel.png
convert -size 128x128 xc:none -fill '#4363D8' -draw "roundrectangle 4,4 123,123 20,20" \
    -fill white -font "$font" -pointsize 84 -gravity center -annotate 0 "P" Plenmoorlogo.png

step() {
    local file=$1 title=$2 detail=$3
    convert -size 480x300 xc:'#f4f4f4' -fill '#ffffff' -stroke '#a9a9a9' -draw "rectangle 20,50 460,280" \
        -stroke none -fill '#333333' -font "$font" -pointsize 20 -annotate +20+34 "$title" \
        -fill '#666666' -pointsize 14 -annotate +40+90 "$detail" \
        -fill '#4363D8' -draw "rectangle 40,120 440,140" -fill '#dddddd' \
        -draw "rectangle 40,150 440,170" -draw "rectangle 40,180 440,200" -draw "rectangle 40,210 440,230" \
        "$file"
}
step ExportRegistrars.png "1. Export the registrar list" "Staff portal > Registrars > Export as text"
step CopyRegistrarData.png "2. Select and copy the list" "Select all rows, then Edit > Copy"
step RegistrarLeave.png "1. Look up upcoming leave" "Staff portal > Leave > Approved, upcoming"
step RegistrarLeaveSelectandCopy.png "2. Select and copy the leave" "Select the table, then Edit > Copy"
