#!/bin/sh
# Opens damaged JPEGs the way a user does, with "Load Photo..." (Ctrl+O): a photo with one
# broken restart marker (a bit error of a memory card) opens, with one flat band; a photo
# cut at 60 % with an end marker after the cut shows the error box and the can't-load
# message, and the photo before it stays in the window.
#
#   run_damaged_jpeg.sh <program> <output folder>
#
# Writes into the output folder: stdout.txt, stderr.txt, restart.png and restart-title
# (the damaged photo open, 640 x 480), error-title (the error box after the cut photo),
# cant-load-title (the message after it), after.png and after-title (the window once the
# message is answered), and alive ("yes" when the program still ran after both photos).
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

seeds="$(dirname "$0")/../fuzz/seeds/fuzz_image_decoder"
cp "$seeds/broken_restart.jpg" "$out/restart.jpg" || exit 1
cp "$seeds/cut_with_end_marker.jpg" "$out/cut.jpg" || exit 1

"$program" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo") || exit 1
wait_for_quiet $pid || exit 1

open_photo "$out/restart.jpg" || exit 1
wait_for_window "Lumiyo - restart.jpg" > /dev/null || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/restart.png"
xdotool getwindowname "$window" > "$out/restart-title"

open_photo "$out/cut.jpg" || exit 1
error=$(wait_for_window "Error") || exit 1
wait_for_quiet $pid || exit 1
xdotool getwindowname "$error" > "$out/error-title"
answer_until_gone "$error" "Error" || exit 1

message=$(wait_for_window "Can't Load File") || exit 1
wait_for_quiet $pid || exit 1
xdotool getwindowname "$message" > "$out/cant-load-title"
answer_until_gone "$message" "Can't Load File" || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/after.png"
xdotool getwindowname "$window" > "$out/after-title"
kill -0 $pid 2>/dev/null && echo yes > "$out/alive"
exit 0
