#!/bin/sh
# Files Quicklook as a new user meets it: "F" with no browsing folder asks for one, the
# folder of generated pictures is typed into the folder chooser, the grid of their
# thumbnails shows over the window; a click on the TIFF's cell opens it; the window is
# closed as a window manager would close it.
#
#   run_quicklook.sh <program> <output folder>
#
# The folder: a JPEG, two PNGs (one with a name too long for its cell), a TIFF, a file
# that is no picture despite its name, and a text file. Writes into the output folder:
# stdout.txt, stderr.txt, geometry (xdotool's shell form), origin (the window's x, y and
# width), grid.png (the grid with every thumbnail), cache-files (the names in "Thumb
# Cache" then, one a line), opened-title (the window's name after the click),
# opened.png, browser.png (the File Browser tab), hover.png (the pointer resting on the
# TIFF's row), closed (written when the program ended by itself after the close) and
# cache-left (written when "Thumb Cache" was still there afterwards).
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
cc -O1 -o "$out/close_window" "$(dirname "$0")/close_window.c" -lX11 || exit 1

pictures="$out/pictures"
mkdir -p "$pictures"
convert -size 640x480 gradient:'rgb(230,90,40)-rgb(40,40,140)' "$pictures/sunset.jpg" || exit 1
convert -size 360x480 gradient:'rgb(40,170,70)-rgb(10,60,30)' "$pictures/Forest.png" || exit 1
convert -size 600x600 radial-gradient:'rgb(250,220,60)-rgb(120,30,140)' "$pictures/x.tif" || exit 1
convert -size 500x260 xc:'rgb(200,200,210)' "$pictures/a long name for a picture that does not fit under its cell.png" || exit 1
printf 'not a picture' > "$pictures/broken.jpg"
printf 'notes' > "$pictures/notes.txt"
cache="$HOME/Documents/com.dunmarrow.lumiyo/Thumb Cache"

"$program" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo") || exit 1
wait_for_quiet $pid || exit 1
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1400 980
wait_for_quiet $pid || exit 1
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
eval "$(cat "$out/geometry")"
echo "$X $Y $WIDTH" > "$out/origin"
xdotool windowfocus --sync "$window"
xdotool key F
chooser=$(wait_for_window "Choose Browsing Folder") || exit 1
wait_for_quiet $pid || exit 1
type_and_answer "$chooser" "$pictures" "Choose Browsing Folder" || exit 1

# The grid caches each thumbnail it makes: four pictures, so four files.
cached_four() { [ "$(ls "$cache" 2>/dev/null | wc -l)" -ge 4 ]; }
wait_up_to 60 cached_four
wait_for_quiet $pid || exit 1
import -window root "$out/grid.png"
ls "$cache" > "$out/cache-files" 2>/dev/null

# Five cells in order (the long name, broken.jpg, Forest.png, sunset.jpg, x.tif): four
# fit across 1400 pixels, so x.tif starts the second row, at x 64 (the rows are centred)
# and y 30 + one cell and its caption + 22.
xdotool mousemove $((X + 64 + 150)) $((Y + 30 + 324 + 22 + 150)) click 1
opened_tiff() {
    name=$(xdotool getwindowname "$window" 2>/dev/null)
    [ "$name" = "Lumiyo - x.tif" ]
}
wait_up_to 30 opened_tiff
echo "$name" > "$out/opened-title"
wait_for_quiet $pid || exit 1
import -window root "$out/opened.png"

# The File Browser tab, its third, lists the folder; the pointer rests on the TIFF's row.
xdotool mousemove $((X + WIDTH - 21)) $((Y + 380)) click 1
wait_for_quiet $pid || exit 1
import -window root "$out/browser.png"
xdotool mousemove $((X + WIDTH - 120)) $((Y + 25 + 8 + 56 + 43 + 4 * 36 + 18))
wait_for_quiet $pid || exit 1
import -window root "$out/hover.png"

"$out/close_window" "$window"
wait_up_to 30 eval '! kill -0 $pid 2>/dev/null'
kill -0 $pid 2>/dev/null || : > "$out/closed"
[ -e "$cache" ] && : > "$out/cache-left"
exit 0
