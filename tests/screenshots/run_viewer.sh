#!/bin/sh
# Opens a photo of four flat quadrants from the command line as a new user does, then
# zooms in with the wheel over the picture's centre and drags the picture.
#
#   run_viewer.sh <program> <output folder>
#
# Writes into the output folder: quadrants.png (the photo, 800 x 600: red, green, blue and
# yellow quadrants from the top left), stdout.txt, centre (the picture's centre on the
# screen as "X Y", where the quadrants meet), loaded.png, wheel.png (one notch up at the
# centre) and dragged.png (then dragged by 120, 60).
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

photo="$out/quadrants.png"
quadrant_photo "$photo" 400 300 || exit 1

"$program" "$photo" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - quadrants.png") || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/loaded.png"

# The red quadrant's bounding box ends where the four quadrants meet.
box=$(convert "$out/loaded.png" -fill black +opaque 'rgb(200,40,40)' -trim -format '%w %h %X %Y' info:) || exit 1
set -- $box
cx=$(( $3 + $1 ))
cy=$(( $4 + $2 ))
echo "$cx $cy" > "$out/centre"

xdotool mousemove "$cx" "$cy"
sleep 0.2
xdotool click 4
# The sharp render follows 300 ms after the last change.
wait_for_quiet $pid || exit 1
import -window root "$out/wheel.png"

xdotool mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove $((cx + 20 * step)) $((cy + 10 * step))
    sleep 0.05
done
xdotool mouseup 1
wait_for_quiet $pid || exit 1
import -window root "$out/dragged.png"
