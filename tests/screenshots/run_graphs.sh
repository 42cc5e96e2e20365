#!/bin/sh
# Starts the real program as a new user with a generated photo, black on its left half
# and white on its right, shows the luminance histogram with "1" (shot), then the pixel
# inspector with "I" and clicks on the white half (shot).
#
#   run_graphs.sh <program> <output folder>
#
# Writes into the output folder: histogram.png, inspector.png.
set -u
program="$1"
out="$2"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
mkdir -p "$out/photos"
convert -size 600x400 xc:black \( -size 300x400 xc:white \) -geometry +300+0 -composite "$out/photos/halves.png"
cd "$out/photos" || exit 1

"$program" halves.png > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - halves.png") || exit 1
wait_for_quiet $pid || exit 1
xdotool windowfocus --sync "$window"
xdotool key 1
wait_for_quiet $pid || exit 1
import -window root "$out/histogram.png"
xdotool key i
wait_for_quiet $pid || exit 1
# Low on the white half, clear of the two floating windows in the top-left corner.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 560)) $((Y + 450)) click 1
wait_for_quiet $pid || exit 1
import -window root "$out/inspector.png"
