#!/bin/sh
# Saves a processed photo the way a new user does: a black-and-white filter file loaded
# with Ctrl+L, then "Save As..." with "s", "PNG-16 Image" chosen in the options dialog
# with the keyboard and a name typed into the save dialog;
# then "Multi-Export Using" > "Presets In Folder..." from the File menu with a folder of
# three filter files, and "Q" to show the render queue while the exports run.
#
#   run_saving.sh <program> <output folder>
#
# Writes into the output folder: photo.png (2400 x 1600, so the exports take long enough
# to watch: a red left half, a blue right half), bw.lyf, stdout.txt, loaded.png (the
# filtered photo), options.png (the options dialog), saved16.png (the saved file),
# saved-depth (its bit depth by identify), presets/ (Warm, Fade, Mono: eight blurs each),
# exports/ (where the exports go), queue.png (the window while they run), done.png (after
# they finished) and export-files (the names written, one a line).
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

photo="$out/photo.png"
convert -size 1200x1600 xc:'rgb(200,40,40)' xc:'rgb(40,40,200)' +append +repage "$photo" || exit 1
mkdir -p "$out/presets" "$out/exports"
printf '<filter version="4"><mod name="Filtered B+W"/></filter>\n' > "$out/bw.lyf"
# Each preset blurs the photo eight times, so its export renders for a while and the
# queue's rows are still up when the window shows them on a busy machine.
blurs=$(for i in 1 2 3 4 5 6 7 8; do
    printf '<mod name="Blur" version="1" enabled="1"><var name="Amount" type="float">100</var><var name="Mix" type="float">100</var></mod>'
done)
for name in Warm Fade Mono; do
    printf '<filter version="4">%s</filter>\n' "$blurs" > "$out/presets/$name.lyf"
done

"$program" "$photo" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - photo.png") || exit 1
wait_for_quiet $pid || exit 1
xdotool windowfocus --sync "$window"
xdotool key ctrl+l
chooser=$(wait_for_window "Load Filter") || exit 1
wait_for_quiet $pid || exit 1
type_and_answer "$chooser" "$out/bw.lyf" "Load Filter" || exit 1
# The sharp render follows 300 ms after the change.
wait_for_quiet $pid || exit 1
import -window root "$out/loaded.png"

# Save As...: the options dialog; from "Save..." back to the type chooser, three types
# down to "PNG-16 Image", Return for "Save...".
xdotool windowfocus --sync "$window"
xdotool key s
dialog=$(wait_for_window "Choose Save Options") || exit 1
wait_for_quiet $pid || exit 1
xdotool windowfocus --sync "$dialog"
xdotool key shift+Tab shift+Tab shift+Tab Down Down Down
wait_for_quiet $pid || exit 1
import -window root "$out/options.png"
answer_until_gone "$dialog" "Choose Save Options" || exit 1
files=$(wait_for_window "Save File As") || exit 1
wait_for_quiet $pid || exit 1
type_and_answer "$files" "$out/saved16" "Save File As" || exit 1
wait_up_to 60 test -s "$out/saved16.png"
identify -format '%z' "$out/saved16.png" > "$out/saved-depth" 2>/dev/null

# Multi-Export Using > Presets In Folder...: the File menu's submenu is eight items up
# from its bottom.
wait_for_quiet $pid || exit 1
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 18)) $((Y + 11)) click 1
wait_until untitled_window > /dev/null || exit 1
wait_for_quiet $pid || exit 1
xdotool key Up Up Up Up Up Up Up Up Right Down Down Return
chooser=$(wait_for_window "Choose Folder Containing Presets") || exit 1
wait_for_quiet $pid || exit 1
type_and_answer "$chooser" "$out/presets" "Choose Folder Containing Presets" || exit 1
notice=$(wait_for_window "Multi-Preset Export") || exit 1
answer_until_gone "$notice" "Multi-Preset Export" || exit 1
dialog=$(wait_for_window "Choose Save Options") || exit 1
answer_until_gone "$dialog" "Choose Save Options" || exit 1
files=$(wait_for_window "Save File As") || exit 1
wait_for_quiet $pid || exit 1
type_and_answer "$files" "$out/exports/pic" "Save File As" || exit 1
# The shot of the queue is the first that shows its rows.
show_queue_rows 20 "$out/queue.png"
three_exports() { [ "$(ls "$out/exports" | grep -c '\.png$')" -ge 3 ]; }
wait_up_to 120 three_exports
# The poll every 500 ms empties the window once the queue is idle; the shot after it is
# the first without rows.
shoot_until 30 "$out/done.png" no_cancel_rings
ls "$out/exports" > "$out/export-files"
