#!/bin/sh
# Opens a damaged photo the way a user does, with "Load Photo..." (Ctrl+O): the 158-byte
# tiled TIFF whose one tile would take 24 GiB. The program shows its error box, then its
# can't-load message, and keeps running: a good photo opened next shows in the window.
#
#   run_damaged_photo.sh <program> <output folder>
#
# Writes into the output folder: stdout.txt, stderr.txt, error.png and error-title (the
# error box), cant-load.png and cant-load-title (the message after it), loaded.png and
# loaded-title (the good photo, flat blue, 900 x 600), and alive ("yes" when the program
# still ran after both photos).
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

cp "$(dirname "$0")/../fuzz/seeds/fuzz_image_decoder/tile_of_floats.tif" "$out/damaged.tif" || exit 1
convert -size 900x600 xc:'#3250c8' "$out/good.png" || exit 1

"$program" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo") || exit 1
wait_for_quiet $pid || exit 1

open_photo "$out/damaged.tif" || exit 1
error=$(wait_for_window "Error") || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/error.png"
xdotool getwindowname "$error" > "$out/error-title"
answer_until_gone "$error" "Error" || exit 1

message=$(wait_for_window "Can't Load File") || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/cant-load.png"
xdotool getwindowname "$message" > "$out/cant-load-title"
answer_until_gone "$message" "Can't Load File" || exit 1

open_photo "$out/good.png" || exit 1
wait_for_window "Lumiyo - good.png" > /dev/null || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/loaded.png"
xdotool getwindowname "$window" > "$out/loaded-title"
kill -0 $pid 2>/dev/null && echo yes > "$out/alive"
exit 0
