#!/bin/sh
# The side panel of the real program as a new user meets it: the window moved to the
# top-left corner and made large, "Masks" opened with a click on its header so that
# "Basics" and "Masks" show, then the pointer over the first row, pressed on it and
# released.
#
#   run_panel.sh <program> <output folder>
#
# Writes into the output folder: stdout.txt, geometry (xdotool's shell form, after the
# resize), panel-left and panel-top (the panel's top-left corner on the screen),
# sections.ppm, hover.ppm, pressed.ppm and added.ppm (PPM, which ImageMagick writes in a
# fraction of the time a PNG of the screen takes).
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

"$program" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo") || exit 1
# Wherever the window opened, it goes to the screen's top-left corner, large.
wait_for_quiet $pid || exit 1
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1400 980
# The first start installs the presets, so the window may take a moment to lay itself
# out at the new size.
wait_for_quiet $pid || exit 1
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
eval "$(cat "$out/geometry")"
# The panel hangs below the 25-pixel menu bar, 224 pixels wide at the right edge.
left=$((X + WIDTH - 224))
top=$((Y + 25))
echo "$left" > "$out/panel-left"
echo "$top" > "$out/panel-top"

# In the panel: four compact buttons (43 each) from 8, "Favorites" and "Basics" (40
# each), Basics' seven rows (36 each) up to 512, then the sections a new user finds
# folded, 40 pixels each: "Advanced Light", "Advanced Color", "Photographic" and, at
# 632, "Masks", which a click opens.
xdotool mousemove $((left + 60)) $((top + 632 + 20)) click 1
xdotool mousemove $((X + 300)) $((Y + 300))
wait_for_quiet $pid || exit 1
import -window root "$out/sections.ppm"

# The first row of Basics, "Auto Exposure", from 260 to 296; its text begins 30 pixels
# in. While the pointer is on it the help box beside the panel animates its picture, so
# each shot is the first that shows the row's change: its text white under the pointer,
# dimmed while pressed, then the new tile's blue face in the tray.
rowText="120x24+$left+$((top + 266))"
row_lit() { [ "$(brightest_in "$rowText" "$1")" -ge 245 ] 2>/dev/null; }
row_dimmed() { [ "$(brightest_in "$rowText" "$1")" -le 150 ] 2>/dev/null; }
xdotool mousemove $((left + 100)) $((top + 278))
shoot_until 30 "$out/hover.ppm" row_lit
xdotool mousedown 1
shoot_until 30 "$out/pressed.ppm" row_dimmed
xdotool mouseup 1
shoot_until 30 "$out/added.ppm" colour_count_over 500 "${left}x280+0+$((top + 700))" 'rgb(55,133,205)' 1%
