#!/bin/sh
# The presets Quicklook of the real program as a new user meets it: a first start in a
# fresh home (which installs the built-in presets) with a generated photo, the window
# moved to the top-left corner and made 1400 x 980, "P" pressed, the grid shot once its
# first thumbnail shows, then a click on that thumbnail.
#
#   run_preset_quicklook.sh <program> <output folder>
#
# Writes into the output folder: stdout.txt, geometry (xdotool's shell form), before.ppm
# (the window with the pointer over the tray, so its strip shows), grid.ppm, and
# applied.ppm (after the click, the pointer over the tray again).
set -u
program="$1"
out="$2"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
mkdir -p "$out/photos"

# True when the screen pixel at ($1, $2) is brighter than $3 (the mean of its channels).
pixel_brighter() {
    pixel_at "$1" "$2" | awk -v t="$3" 'NF == 3 && ($1 + $2 + $3) / 3 > t { ok = 1 } END { exit !ok }'
}

# Colour, light and shade everywhere, so every look changes it its own way.
convert -size 1500x1000 -seed 7 plasma:'#d08060'-'#3070c0' "$out/photos/scene.png"
cd "$out/photos" || exit 1

"$program" scene.png > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - scene.png") || exit 1
wait_for_quiet $pid || exit 1
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1400 980
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
eval "$(cat "$out/geometry")"
# The tray's strip slides in while the pointer is near the bottom.
xdotool mousemove $((X + 300)) $((Y + HEIGHT - 30))
wait_for_quiet $pid || exit 1
import -window root "$out/before.ppm"

# The grid: 300 x 200 cells, four to a row centred in 1400 (from x 64), the first row
# under the first title; its first cell's middle is about (214, 185).
xdotool windowfocus --sync "$window"
xdotool key P
wait_until pixel_brighter $((X + 214)) $((Y + 185)) 8 || exit 1
# The rest of the first screen fills in a few ticks later.
wait_for_quiet $pid || exit 1
import -window root "$out/grid.ppm"

xdotool mousemove $((X + 214)) $((Y + 185)) click 1
# The grid goes: the menu bar shows again.
wait_until pixel_brighter $((X + 700)) $((Y + 10)) 20 || exit 1
xdotool mousemove $((X + 300)) $((Y + HEIGHT - 30))
wait_for_quiet $pid || exit 1
import -window root "$out/applied.ppm"
