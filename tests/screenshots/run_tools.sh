#!/bin/sh
# The start-up card's company in the real program, on an X server of its own:
# a user changes "Zoom To Fit" to Ctrl+9 in the shortcut editor and finds it again after
# a restart, adds Vignette through Quick Search, reads the photo's Media Info and opens
# About.
#
#   run_tools.sh <program> <output folder>
#
# The photo (1500 x 1000, flat orange, with camera data and a GPS position) opens from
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
convert -size 1500x1000 xc:'rgb(200,120,60)' "$photo" || exit 1
exiv2 -M"set Exif.Image.Make Ascii Maker" -M"set Exif.Image.Model Ascii Model X" \
    -M"set Exif.Photo.ExposureTime Rational 1/250" -M"set Exif.Photo.FNumber Rational 8/1" \
    -M"set Exif.Photo.DateTimeOriginal Ascii 2026:12:24 18:30:05" \
    -M"set Exif.GPSInfo.GPSLatitudeRef Ascii N" -M"set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1 2958/100" \
    -M"set Exif.GPSInfo.GPSLongitudeRef Ascii E" -M"set Exif.GPSInfo.GPSLongitude Rational 2/1 17/1 4020/100" \
    "$photo" || exit 1

pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; wait 2>/dev/null' EXIT
# The photo's orange, and the middle of the document area (the window's fixed layout:
# a 25-pixel menu bar and the tab row above it, the 224-pixel panel at its right, the
# tray below it).
orange="200 120 60"
start_program() {
    "$program" "$photo" >> "$out/stdout.txt" 2>> "$out/stderr.txt" &
    pid=$!
    window=$(wait_for_window "Lumiyo - photo.jpg") || exit 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wait_until pixel_near $((X + 5 + (WIDTH - 244) / 2)) $((Y + 50 + (HEIGHT - 160) / 2)) $orange 6 || exit 1
    xdotool windowfocus --sync "$window"
}
# Menus, the question boxes and Quick Search are windows without a title of their own.
wait_for_popup() { wait_until untitled_window > /dev/null; }
wait_for_no_popup() { wait_until eval '! untitled_window > /dev/null'; }

start_program

# Edit menu, its last item.
xdotool mousemove $((X + 62)) $((Y + 11)) click 1
wait_for_popup || exit 1
xdotool key Up Return
editor=$(wait_for_window "Shortcut Editor") || exit 1
eval "$(xdotool getwindowgeometry --shell --prefix E "$editor")"
# The selected row is the list's only band of the plain button grey right of the texts:
# "height top" of that band on a fresh shot $1 of the editor (nothing when none shows).
selected_band() {
    import -window root "$out/$1" &&
        convert "$out/$1" -crop "40x$((EHEIGHT - 160))+$((EX + 320))+$EY" +repage \
            -fill black +opaque 'rgb(100,100,100)' -trim -format '%h %Y' info: 2>/dev/null |
        awk '$1 >= 10 && $1 <= 40'
}
# Waits until the band differs from "$1" and puts it in $band.
wait_for_band_change() {
    i=0
    while [ $i -lt 100 ]; do
        band=$(selected_band "$2")
        [ -n "$band" ] && [ "$band" != "$1" ] && return 0
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}
# Clicks the row $1 rows above the selected one.
click_above_band() {
    set -- $band "$1"
    xdotool mousemove $((EX + 60)) $((EY + $2 + $1 / 2 - $3 * $1)) click 1
}
wait_for_quiet $pid || exit 1
import -window root "$out/editor.png"
# End selects the last command, "Zoom Toggle"; the row above it is "Zoom To Fit".
opened=$(selected_band editor-start.png)
xdotool key End
wait_for_band_change "$opened" editor-end.png || exit 1
click_above_band 1
wait_for_band_change "$band" editor-row.png || exit 1
xdotool key ctrl+9
# The entry takes the keys for a second, then asks.
wait_for_popup || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/question.png"
xdotool key Return
wait_for_no_popup || exit 1
# The key entry takes every key, Escape too; a click on the selected row gives the
# focus back to the list without changing the row, and then Escape closes the editor.
wait_for_band_change "" assigned.png || exit 1
click_above_band 0
wait_for_quiet $pid || exit 1
xdotool key Escape
wait_for_no_window "Shortcut Editor" || exit 1
settings="$HOME/Documents/com.dunmarrow.lumiyo/LumiyoPrefs.xml"
wait_until grep -q 'Zoom To Fit|-!-|Ctrl+9' "$settings"
cat "$settings" > "$out/overrides"

kill $pid
wait $pid 2>/dev/null
start_program
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
# At 100 % the photo covers the document area to its corner; fitted, it leaves a margin.
cornerX=$((X + 12)) cornerY=$((Y + 65))
xdotool key 6
wait_until pixel_near $cornerX $cornerY $orange 6 || exit 1
import -window root "$out/zoom100.png"
xdotool key ctrl+9
wait_until eval '! pixel_near $cornerX $cornerY $orange 6' || exit 1
import -window root "$out/fit.png"
# The fitted photo's top-left corner, for the vignette's darkening.
set -- $(convert "$out/fit.png" -crop "$((WIDTH - 244))x$((HEIGHT - 160))+$((X + 5))+$((Y + 50))" +repage \
    -fuzz 3% -fill white -opaque 'rgb(200,120,60)' -fill black +opaque white -trim -format '%X %Y' info:)
photoX=$((X + 5 + ${1#+} + 3)) photoY=$((Y + 50 + ${2#+} + 3))

xdotool key k
wait_for_popup || exit 1
xdotool type --delay 60 vig
wait_for_quiet $pid || exit 1
import -window root "$out/palette.png"
xdotool key Return
wait_for_no_popup || exit 1
# The vignette has darkened the photo's corners.
wait_until eval '! pixel_near $photoX $photoY $orange 40' || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/vignette.png"

xdotool key ctrl+i
wait_for_window "Media Info" > /dev/null || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/mediainfo.png"
xdotool key Escape
wait_for_no_window "Media Info" || exit 1

# Help menu, its last item. The card of About stays past the start-up card's second.
xdotool mousemove $((X + 158)) $((Y + 11)) click 1
wait_for_popup || exit 1
xdotool key Up Return
card=$(wait_for_window "Lumiyo 2026[.]1 [(]DM[)]") || exit 1
sleep 1.3
import -window root "$out/about.png"
eval "$(xdotool getwindowgeometry --shell --prefix C "$card")"
xdotool mousemove $((CX + CWIDTH - 50)) $((CY + CHEIGHT - 34)) click 1
if wait_for_no_window "Lumiyo 2026[.]1 [(]DM[)]"; then
    echo gone > "$out/about-after"
else
    echo shown > "$out/about-after"
fi
