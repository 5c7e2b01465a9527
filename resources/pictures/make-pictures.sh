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

# The four illustrations of the Import tabs' steps, drawn at the size of the picture area (521 x 289): a
# window of the staff portal or of the exported list, with the thing to do marked in blue. The helpers
# add drawing arguments to $args; draw writes the picture.
window() {
    args=(-size 521x289 xc:'#2b2b2b' -fill '#f7f7f7' -stroke '#9a9a9a' -draw "roundrectangle 10,10 510,278 6,6"
        -fill '#dcdcdc' -draw "roundrectangle 10,10 510,36 6,6" -stroke none -draw "rectangle 11,30 509,36"
        -fill '#ff5f57' -draw "circle 26,23 31,23" -fill '#febc2e' -draw "circle 44,23 49,23"
        -fill '#28c840' -draw "circle 62,23 67,23" -fill '#333333' -font "$font" -pointsize 13 -annotate +90+28 "$1")
}
text() { args+=(-fill "${4:-#333333}" -pointsize 12 -annotate "+$1+$2" "$3"); }
# Table rows from y=70 on, 24 apart, all selected or none.
rows() {
    local selected=$1 y=70
    shift
    for row in "$@"; do
        if [ "$selected" = selected ]; then args+=(-fill '#4363D8'); else args+=(-fill white); fi
        args+=(-stroke '#e0e0e0' -draw "rectangle 24,$y 496,$((y + 22))" -stroke none)
        if [ "$selected" = selected ]; then text 32 $((y + 16)) "$row" white; else text 32 $((y + 16)) "$row"; fi
        y=$((y + 24))
    done
}
# A button or key caption in a blue box at x,y of that width.
badge() {
    args+=(-fill '#4363D8' -draw "roundrectangle $1,$2 $(($1 + $3)),$(($2 + 26)) 6,6" -fill white -pointsize 13
        -annotate "+$(($1 + 10))+$(($2 + 18))" "$4")
}
# A mouse pointer with its tip at x,y.
pointer() {
    local x=$1 y=$2
    args+=(-fill black -stroke white -draw "polygon $x,$y $x,$((y + 18)) $((x + 5)),$((y + 13)) $((x + 9)),$((y + 21)) $((x + 12)),$((y + 19)) $((x + 8)),$((y + 12)) $((x + 14)),$((y + 12))" -stroke none)
}
draw() { convert "${args[@]}" -depth 8 -define png:exclude-chunks=date,time "$1"; }

staff=("Ash          Al          AA" "Birch        Bo          BB" "Cole         Cy          CC" "Dale         Di          DD")
leave=("AAMar 5th - Mar 7th      Approved    Annual Leave    Registrar"
    "BBApr 1st - Apr 3rd       Approved    Study Leave      Registrar"
    "CCMay 2nd - May 9th     Approved    Exam Leave       Registrar")

window "Velmoria - Registrars"
text 24 58 "Registrars (4)" '#666666'
rows plain "${staff[@]}"
text 24 190 "Export the list as text, then open the exported file."
badge 386 40 104 "Export list"
pointer 450 58
draw ExportRegistrars.png

window "registrars.txt"
rows selected "${staff[@]}"
badge 24 200 140 "Select all, copy"
text 180 218 "LastName, FirstName, ShortName"
draw CopyRegistrarData.png

window "Velmoria - Leave"
text 24 58 "Approved leave" '#666666'
rows plain "${leave[@]}"
text 24 166 "Show the approved leave of the coming weeks."
badge 386 40 104 "Upcoming"
pointer 446 58
draw RegistrarLeave.png

window "Velmoria - Leave"
text 24 58 "Approved leave" '#666666'
rows selected "${leave[@]}"
badge 24 176 150 "Select rows, copy"
text 190 194 "Drag over the rows, then Edit > Copy"
draw RegistrarLeaveSelectandCopy.png
