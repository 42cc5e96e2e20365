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
. "$(dirname "$0")/slideshow_helpers.sh"
fresh_home "$out"

mkdir -p "$out/photos"
convert -size 640x480 xc:'#c83232' "$out/photos/a.png" &&
convert -size 480x640 xc:'#3250c8' "$out/photos/b.png" || exit 1
cd "$out/photos" || exit 1

start_slideshow "$program" || exit 1

dialog "Choose Slideshow Files" intro.png
answer_until_gone "$id" "Choose Slideshow Files" || exit 1
dialog "Choose multiple files for slideshow"
type_and_answer "$id" '"a.png" "b.png"' "Choose multiple files for slideshow" || exit 1
dialog "Add Audio" audio.png
answer_until_gone "$id" "Add Audio" Escape || exit 1
dialog "Slideshow Settings" settings.png
answer_until_gone "$id" "Slideshow Settings" || exit 1
dialog "Choose Save Options" size.png
# Width and height are the first two fields, 30 pixels apart, left of the middle.
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove $((X + 294)) $((Y + 93)) click 1 key ctrl+a type 320
xdotool mousemove $((X + 294)) $((Y + 123)) click 1 key ctrl+a type 240
answer_until_gone "$id" "Choose Save Options" || exit 1
dialog "Choose Output File"
type_and_answer "$id" "$out/show" "Choose Output File" || exit 1
id=$(wait_for_window "Saving Video") || exit 1
echo "Saving Video" >> "$out/titles"
# The first shot with the box's text: light pixels right of the small main window,
# where the screen is otherwise black.
shoot_until 30 "$out/progress.png" colour_count_over 5 60x25+830+450 white 25%

# The video takes its name when it is finished; the box goes after it.
wait_up_to 120 test -s "$out/show.mov"
wait_for_no_window "Saving Video"
wait_for_quiet $pid || exit 1
import -window root "$out/done.png"
[ -s "$out/show.mov" ]
