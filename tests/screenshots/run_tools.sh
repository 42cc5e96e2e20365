#!/bin/sh
# The start-up card's company in the real program, on the X server that xvfb-run made:
# a user changes "Zoom To Fit" to Ctrl+9 in the shortcut editor and finds it again after
# a restart, adds Vignette through Quick Search, reads the photo's Media Info and opens
# About.
#
#   run_tools.sh <program> <output folder>
#
# The photo (3000 x 2000, flat orange, with camera data and a GPS position) opens from
# the command line. Writes into the output folder: editor.png (the editor as it opens),
# question.png (the question after Ctrl+9), overrides (the settings file after the
# editor closed), zoom100.png (after a restart and "6"), fit.png (then Ctrl+9),
# geometry (the main window, xdotool's shell form), palette.png ("vig" typed after K),
# vignette.png (after Return), mediainfo.png (after Ctrl+I),
# about.png (About from the Help menu) and about-after ("shown" or "gone" after a click
# on "Dismiss").
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

photo="$out/photo.jpg"
convert -size 3000x2000 xc:'rgb(200,120,60)' "$photo" || exit 1
exiv2 -M"set Exif.Image.Make Ascii Maker" -M"set Exif.Image.Model Ascii Model X" \
    -M"set Exif.Photo.ExposureTime Rational 1/250" -M"set Exif.Photo.FNumber Rational 8/1" \
    -M"set Exif.Photo.DateTimeOriginal Ascii 2026:12:24 18:30:05" \
    -M"set Exif.GPSInfo.GPSLatitudeRef Ascii N" -M"set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1 2958/100" \
    -M"set Exif.GPSInfo.GPSLongitudeRef Ascii E" -M"set Exif.GPSInfo.GPSLongitude Rational 2/1 17/1 4020/100" \
    "$photo" || exit 1

pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; wait 2>/dev/null' EXIT
start_program() {
    "$program" "$photo" >> "$out/stdout.txt" 2>> "$out/stderr.txt" &
    pid=$!
    window=$(wait_for_window "Lumiyo - photo.jpg") || exit 1
    sleep 0.8
    xdotool windowfocus --sync "$window"
}

start_program
eval "$(xdotool getwindowgeometry --shell "$window")"

# Edit menu, its last item.
xdotool mousemove $((X + 62)) $((Y + 11)) click 1
sleep 0.4
xdotool key Up Return
editor=$(wait_for_window "Shortcut Editor") || exit 1
sleep 0.4
import -window root "$out/editor.png"
# End selects the last command, "Zoom Toggle"; the row above it is "Zoom To Fit". The
# selected row is the list's only band of the plain button grey right of the texts.
xdotool key End
sleep 0.3
import -window root "$out/editor-end.png"
eval "$(xdotool getwindowgeometry --shell --prefix E "$editor")"
# Clicks the row $2 rows above the selected one, found on the shot $1.
click_selected_row() {
    band=$(convert "$1" -crop "40x$((EHEIGHT - 160))+$((EX + 320))+$EY" +repage \
        -fill black +opaque 'rgb(100,100,100)' -trim -format '%h %Y' info:) || exit 1
    set -- $band "$2"
    xdotool mousemove $((EX + 60)) $((EY + $2 + $1 / 2 - $3 * $1)) click 1
}
click_selected_row "$out/editor-end.png" 1
sleep 0.3
xdotool key ctrl+9
# The entry takes the keys for a second, then asks.
sleep 1.6
import -window root "$out/question.png"
xdotool key Return
sleep 0.4
# The key entry takes every key, Escape too; a click on the selected row gives the
# focus back to the list without changing the row, and then Escape closes the editor.
import -window root "$out/assigned.png"
click_selected_row "$out/assigned.png" 0
sleep 0.3
xdotool key Escape
sleep 0.5
cat "$HOME/Documents/com.dunmarrow.lumiyo/LumiyoPrefs.xml" > "$out/overrides"

kill $pid
wait $pid 2>/dev/null
start_program
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
xdotool key 6
sleep 1
import -window root "$out/zoom100.png"
xdotool key ctrl+9
sleep 1
import -window root "$out/fit.png"

xdotool key k
sleep 0.5
xdotool type --delay 60 vig
sleep 0.4
import -window root "$out/palette.png"
xdotool key Return
sleep 1.2
import -window root "$out/vignette.png"

xdotool key ctrl+i
sleep 0.8
import -window root "$out/mediainfo.png"
xdotool key Escape
sleep 0.4

# Help menu, its last item.
xdotool mousemove $((X + 158)) $((Y + 11)) click 1
sleep 0.4
xdotool key Up Return
card=$(wait_for_window "Lumiyo 2026[.]1 [(]DM[)]") || exit 1
sleep 1.3
import -window root "$out/about.png"
eval "$(xdotool getwindowgeometry --shell --prefix C "$card")"
xdotool mousemove $((CX + CWIDTH - 50)) $((CY + CHEIGHT - 34)) click 1
sleep 0.4
if xdotool search --onlyvisible --name "^Lumiyo 2026[.]1 [(]DM[)]\$" > /dev/null 2>&1; then
    echo shown > "$out/about-after"
else
    echo gone > "$out/about-after"
fi
