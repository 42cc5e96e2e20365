#!/bin/sh
# Cancels a long slideshow the way a user does: "Create Slideshow..." with one photo and
# a minute of music, "Fit To Audio Length" and the size as offered (1920 x 1080), then,
# a second into the writing, the progress box's "Cancel". Measures how long after the
# click the box is gone and the partial video has left its folder.
#
#   run_slideshow_cancel.sh <program> <output folder>
#
# Writes into the output folder: photos/a.png (red, 640 x 480), minute.mp3 (60 s),
# stdout.txt (the program's printed lines, whole once it has closed), settings.png (the settings as chosen), progress.png, cancelled.png (after
# the cancel), titles (each dialog's title as found, one a line), box_ms and folder_ms
# (milliseconds from the click until the box was gone, and until the video's folder was
# empty again; "never" when that took longer than 30 s), windows_after (the names of
# the windows up once the program had settled after the cancel) and videos/, the
# folder the video was to go to.
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
. "$(dirname "$0")/slideshow_helpers.sh"
fresh_home "$out"
cc -O1 -o "$out/close_window" "$(dirname "$0")/close_window.c" -lX11 || exit 1

mkdir -p "$out/photos" "$out/videos"
convert -size 640x480 xc:'#c83232' "$out/photos/a.png" || exit 1
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=60" \
    -c:a libmp3lame -b:a 128k "$out/minute.mp3" || exit 1
cd "$out/photos" || exit 1

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

start_slideshow "$program" || exit 1

dialog "Choose Slideshow Files"
answer_until_gone "$id" "Choose Slideshow Files" || exit 1
dialog "Choose multiple files for slideshow"
type_and_answer "$id" '"a.png"' "Choose multiple files for slideshow" || exit 1
dialog "Add Audio"
answer_until_gone "$id" "Add Audio" || exit 1
dialog "Choose Audio File"
type_and_answer "$id" "$out/minute.mp3" "Choose Audio File" || exit 1
dialog "Slideshow Settings"
# The third field, "Duration Type", set to its second choice with the keyboard.
xdotool key Tab Tab Down
wait_for_quiet $pid || exit 1
import -window root "$out/settings.png"
answer_until_gone "$id" "Slideshow Settings" || exit 1
dialog "Choose Save Options"
answer_until_gone "$id" "Choose Save Options" || exit 1
dialog "Choose Output File"
type_and_answer "$id" "$out/videos/show" "Choose Output File" || exit 1
box=$(wait_for_window "Saving Video") || exit 1
echo "Saving Video" >> "$out/titles"
# The box's text is up: frames are being written. A second later, as a user might,
# the box's one button, "Cancel".
shoot_until 30 "$out/progress.png" colour_count_over 5 60x25+830+450 white 25% || exit 1
sleep 1
eval "$(xdotool getwindowgeometry --shell "$box")"
clicked=$(now_ms)
xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 25)) click 1

until ! xdotool search --onlyvisible --name "^Saving Video\$" > /dev/null 2>&1; do
    [ $(( $(now_ms) - clicked )) -lt 30000 ] || break
    sleep 0.01
done
xdotool search --onlyvisible --name "^Saving Video\$" > /dev/null 2>&1 && echo never > "$out/box_ms" ||
    echo $(( $(now_ms) - clicked )) > "$out/box_ms"
until [ -z "$(ls -A "$out/videos")" ]; do
    [ $(( $(now_ms) - clicked )) -lt 30000 ] || break
    sleep 0.01
done
[ -z "$(ls -A "$out/videos")" ] && echo $(( $(now_ms) - clicked )) > "$out/folder_ms" || echo never > "$out/folder_ms"

wait_for_quiet $pid || exit 1
import -window root "$out/cancelled.png"
for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xdotool getwindowname "$id" 2>/dev/null
done | sort -u > "$out/windows_after"
# The window closed as a user closes it, so the program's printed lines are written out.
"$out/close_window" "$window"
wait_up_to 30 eval '! kill -0 $pid 2>/dev/null'
wait $pid 2>/dev/null
