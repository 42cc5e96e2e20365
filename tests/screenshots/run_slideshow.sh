#!/bin/sh
# Makes a slideshow of two generated photos the way a new user does: "Create
# Slideshow..." from the File menu, the photos typed into the chooser, no audio, the
# settings as offered, a small size, a name typed into the save dialog; then waits for
# the video.
#
#   run_slideshow.sh <program> <output folder>
#
# Writes into the output folder: photos/a.png (red, 640 x 480) and photos/b.png (blue,
# 480 x 640), stdout.txt, intro.png, audio.png, settings.png, size.png, progress.png
# (the progress box while it writes), done.png, titles (each dialog's title as it was
# found, one a line) and show.mov.
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

mkdir -p "$out/photos"
convert -size 640x480 xc:'#c83232' "$out/photos/a.png" &&
convert -size 480x640 xc:'#3250c8' "$out/photos/b.png" || exit 1
cd "$out/photos" || exit 1

"$program" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

# Waits for the dialog, lets it paint, shoots it (when a name is given) and focuses it.
dialog() {
    id=$(wait_for_window "$1") || { echo "no window $1" >&2; exit 1; }
    echo "$1" >> "$out/titles"
    if [ -n "${2:-}" ]; then
        sleep 0.3
        import -window root "$out/$2"
    fi
    xdotool windowfocus --sync "$id"
}

window=$(wait_for_window "Lumiyo") || exit 1
sleep 0.7
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 18)) $((Y + 11)) click 1
sleep 0.5
# "Create Slideshow..." is the eleventh item from the bottom of the File menu.
xdotool key Up Up Up Up Up Up Up Up Up Up Up Return

dialog "Choose Slideshow Files" intro.png
xdotool key Return
dialog "Choose multiple files for slideshow"
xdotool type '"a.png" "b.png"'
xdotool key Return
dialog "Add Audio" audio.png
xdotool key Escape
dialog "Slideshow Settings" settings.png
xdotool key Return
dialog "Choose Save Options" size.png
# Width and height are the first two fields, 30 pixels apart, left of the middle.
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove $((X + 294)) $((Y + 93)) click 1 key ctrl+a type 320
xdotool mousemove $((X + 294)) $((Y + 123)) click 1 key ctrl+a type 240
xdotool key Return
dialog "Choose Output File"
xdotool type "$out/show"
xdotool key Return
id=$(wait_for_window "Saving Video") || exit 1
echo "Saving Video" >> "$out/titles"
sleep 0.15
import -window root "$out/progress.png"

# The video takes its name when it is finished.
i=0
while [ ! -s "$out/show.mov" ] && [ $i -lt 1000 ]; do
    sleep 0.02
    i=$((i + 1))
done
sleep 0.3
import -window root "$out/done.png"
[ -s "$out/show.mov" ]
