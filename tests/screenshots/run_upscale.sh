#!/bin/sh
# Starts the real program as a new user with a small generated photo (flat blue with a
# white square, four of the model's tiles, so its box stays up for a while on any machine), runs "AI Upscale 2X" from the Edit menu with the shipped model (shot while
# its progress box is up, and of the result), then runs it again on the enlarged photo and
# presses the box's Cancel (shot after).
#
#   run_upscale.sh <program> <output folder>
#
# Writes into the output folder: progress.png, result.png, cancelled.png, window.txt (the
# main window's x, y, width and height), and the program's stdout.txt, where the model
# counts its tiles.
set -u
program="$1"
out="$2"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
mkdir -p "$out/photos"
convert -size 480x320 xc:'#3060a0' -fill white -draw 'rectangle 80,80 180,220' "$out/photos/small.png"
cd "$out/photos" || exit 1

# Line-buffered, so the tile counts are in the file when the run is ended.
stdbuf -oL "$program" small.png > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - small.png") || exit 1
wait_for_quiet $pid || exit 1
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "$X $Y $WIDTH $HEIGHT" > "$out/window.txt"

# "Edit", then its "AI Upscale 2X" item, the eleventh; prints the progress box's id.
upscale_from_menu() {
    xdotool mousemove $((X + 62)) $((Y + 12)) click 1
    wait_until untitled_window > /dev/null || return 1
    xdotool mousemove $((X + 114)) $((Y + 272)) click 1
    wait_for_window "Upscaling"
}
# Waits up to 2 minutes (a busy machine runs the model slowly) for the model to report
# the tile matching $1, then for the box to go and the window to settle.
wait_for_run_end() {
    wait_up_to 120 grep -q "$1" "$out/stdout.txt"
    wait_up_to 60 eval '! xdotool search --onlyvisible --name "^Upscaling\$" >/dev/null 2>&1'
    wait_for_quiet $pid
}
# The box over the middle of the window in the shot $1, its text painted.
middle="150x50+$((X + WIDTH / 2 - 75))+$((Y + HEIGHT / 2 - 25))"
box_shown() { colour_count_over 3750 "$middle" 'rgb(60,60,60)' 0 "$1" && colour_count_over 20 "$middle" white 20% "$1"; }

upscale_from_menu >/dev/null || exit 1
# The first shot with the box and its text.
shoot_until 30 "$out/progress.png" box_shown
wait_for_run_end "tile 4 of 4,"
import -window root "$out/result.png"

box=$(upscale_from_menu) || exit 1
# The box's only button, at its lower right.
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + WIDTH - 45)) $((Y + HEIGHT - 24)) click 1
wait_for_run_end "cancel 1"
import -window root "$out/cancelled.png"
