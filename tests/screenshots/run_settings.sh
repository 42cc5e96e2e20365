#!/bin/sh
# Two starts of the real program in one fresh home, on an X server of its own.
# The first start installs the built-in presets; the Presets tab is chosen, the section
# below "My Presets" is collapsed with a click on its header (shot), the window is
# moved and closed as a window manager would close it. The second start is shot with
# the Presets tab chosen again.
#
#   run_settings.sh <program> <output folder>
#
# Writes into the output folder: geometry1, geometry2 (xdotool's shell form, after the
# move and at the second start), presets1.png, presets2.png, stdout1.txt, stdout2.txt,
# closed (written when the first run ended by itself after the close).
set -u
program="$1"
out="$2"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
cc -O1 -o "$out/close_window" "$(dirname "$0")/close_window.c" -lX11 || exit 1

# The Presets tab's button and the first section header below "My Presets", from the
# window's top-right corner.
presets_tab() { xdotool mousemove $((X + WIDTH - 21)) $((Y + 275)) click 1; }

"$program" > "$out/stdout1.txt" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
window=$(wait_for_window "Lumiyo") || exit 1
wait_for_quiet $pid || exit 1
xdotool windowmove --sync "$window" 230 140
eval "$(xdotool getwindowgeometry --shell "$window")"
presets_tab
wait_for_quiet $pid || exit 1
xdotool mousemove $((X + WIDTH - 170)) $((Y + 310)) click 1
wait_for_quiet $pid || exit 1
presets_tab
wait_for_quiet $pid || exit 1
import -window root "$out/presets1.png"
xdotool getwindowgeometry --shell "$window" > "$out/geometry1"
"$out/close_window" "$window"
wait_up_to 30 eval '! kill -0 $pid 2>/dev/null'
kill -0 $pid 2>/dev/null || : > "$out/closed"
wait $pid 2>/dev/null

"$program" > "$out/stdout2.txt" 2>&1 &
pid=$!
window=$(wait_for_window "Lumiyo") || exit 1
wait_for_quiet $pid || exit 1
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool getwindowgeometry --shell "$window" > "$out/geometry2"
presets_tab
wait_for_quiet $pid || exit 1
import -window root "$out/presets2.png"
