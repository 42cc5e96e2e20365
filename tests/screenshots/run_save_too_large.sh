#!/bin/sh
# Asks for a save far beyond the machine's memory the way a user does: "Save As..." with
# "s" on a 64 x 48 photo, 40000 typed as the width in the options dialog (the height
# follows to 30000), a name typed into the save dialog; the program answers with its
# message instead of rendering, writes nothing, and goes on running.
#
#   run_save_too_large.sh <program> <output folder>
#
# Writes into the output folder: photo.png, stdout.txt, stderr.txt, options.png (the
# options dialog with the typed size), message.png (the message), written (the files
# named big* afterwards, one a line) and alive (when the main window still answers).
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

photo="$out/photo.png"
convert -size 64x48 xc:'rgb(200,120,40)' "$photo" || exit 1

"$program" "$photo" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - photo.png") || exit 1
wait_for_quiet $pid || exit 1
dialog=$(key_for_window "$window" s "Choose Save Options") || exit 1
wait_for_quiet $pid || exit 1
# From "Save..." back over Cancel, the quality, the type chooser and the height to the width.
xdotool windowfocus --sync "$dialog"
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab ctrl+a
xdotool type --delay 20 40000
wait_for_quiet $pid || exit 1
import -window root "$out/options.png"
answer_until_gone "$dialog" "Choose Save Options" || exit 1
files=$(wait_for_window "Save File As") || exit 1
wait_for_quiet $pid || exit 1
type_and_answer "$files" "$out/big" "Save File As" || exit 1
message=$(wait_for_window "Processing Error" 1500) || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/message.png"
answer_until_gone "$message" "Processing Error" || exit 1
ls "$out" | grep '^big' > "$out/written"
# The window takes keys again: "s" opens the options once more.
dialog=$(key_for_window "$window" s "Choose Save Options") && touch "$out/alive"
exit 0
