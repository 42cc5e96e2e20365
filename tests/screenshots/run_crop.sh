#!/bin/sh
# Crops a photo the way a new user does: "c" opens the crop frame over a generated
# 1200 x 800 photo, the frame's left edge is dragged 100 screen pixels to the right, the
# tool's "Done" button is clicked, and "Save As..." ("s") saves the result.
#
#   run_crop.sh <program> <output folder>
#
# Writes into the output folder: photo.png (quadrants red, green, blue, yellow from the top
# left), stdout.txt, geometry (xdotool's shell form), placed ("LEFT TOP WIDTH HEIGHT" of the
# photo on the screen with the tool open), loaded.png, tool.png (the tool open), drag.png
# (during the drag, the button held), done.png (after "Done"), saved-size ("W H" of the
# saved file) and saved (its path).
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

photo="$out/photo.png"
quadrant_photo "$photo" 600 400 || exit 1

# The red quadrant's box on the screen as "W H X Y" (nothing when it does not show).
red_box() {
    import -window root "$1" 2>/dev/null &&
        convert "$1" -fill black +opaque 'rgb(200,40,40)' -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}

"$program" "$photo" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - photo.png") || exit 1
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
eval "$(cat "$out/geometry")"

# Waits up to 10 s until the red quadrant shows 3:2, the same in two shots in a row and
# not at "$2" (a box to move away from); the box goes to $box, the shot to "$1".
stable_red_box() {
    i=0
    previous=""
    while :; do
        box=$(red_box "$1")
        set -- "$1" "$2" $box 0 0 0 0
        [ "$3" -gt 100 ] 2>/dev/null && [ $(( $3 * 20 / $4 )) -ge 29 ] && [ $(( $3 * 20 / $4 )) -le 30 ] &&
            [ "$box" = "$previous" ] && [ "$box" != "$2" ] && return 0
        previous="$box"
        i=$((i + 1)); [ $i -lt 100 ] || return 1
        sleep 0.1
    done
}

stable_red_box "$out/loaded.png" "" || exit 1
loadedBox="$box"

# The tool hides the panel, so the photo is fitted into the wider area: find it again. The
# frame's white line covers the photo's first column and row.
xdotool windowfocus --sync "$window"
xdotool key c
stable_red_box "$out/tool.png" "$loadedBox" || exit 1
set -- $box
left=$(($3 - 1)); top=$(($4 - 1)); width=$(( $1 * 2 + 1 )); height=$(( $2 * 2 + 1 ))
echo "$left $top $width $height" > "$out/placed"

# Grab the left edge halfway down, drag it 100 pixels right in steps, and shoot while the
# button is still held, once the window has drawn the last move.
y=$((top + height / 2))
xdotool mousemove $((left + 3)) "$y"
sleep 0.1
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((left + 3 + 10 * step)) "$y"
    sleep 0.02
done
wait_for_quiet $pid || exit 1
import -window root "$out/drag.png"
xdotool mouseup 1

# "Done" is the strip's last control: the rightmost pixels in the strip's row that are not
# the window's background are its right edge.
row=$((Y + HEIGHT - 55))
background=$(convert "$out/tool.png" -format "%[pixel:p{$((X + 3)),$row}]" info:)
set -- $(convert "$out/tool.png" -crop "${WIDTH}x1+${X}+${row}" +repage -bordercolor "$background" -border 1 \
    -fuzz 3% -trim -format '%w %X' info: | tr -d '+')
doneX=$((X + $2 + $1 - 1 - 30 - 1))
xdotool mousemove "$doneX" "$row" click 1
# The tool has gone once the panel is back and the cropped photo is laid out anew: its
# red quadrant is narrower than half the photo, and the same in two shots in a row.
i=0
previous=""
while :; do
    box=$(red_box "$out/done.png")
    set -- $box 0 0 0 0
    [ "$1" -gt 10 ] 2>/dev/null && [ $(( $1 * 20 / $2 )) -lt 29 ] && [ "$box" = "$previous" ] && break
    previous="$box"
    i=$((i + 1)); [ $i -lt 100 ] || exit 1
    sleep 0.1
done

# Save As...: the options as offered, then the name.
xdotool windowfocus --sync "$window"
xdotool key s
dialog=$(wait_for_window "Choose Save Options") || exit 1
sleep 0.3
xdotool windowfocus --sync "$dialog"
xdotool key Return
files=$(wait_for_window "Save File As") || exit 1
sleep 0.3
type_and_answer "$files" "$out/cropped" "Save File As" || exit 1
i=0
while :; do
    saved=$(ls "$out"/cropped.* 2>/dev/null | head -n 1)
    [ -n "$saved" ] && [ -s "$saved" ] && identify -format '%w %h' "$saved" > "$out/saved-size" 2>/dev/null && break
    i=$((i + 1)); [ $i -lt 250 ] || exit 1
    sleep 0.02
done
echo "$saved" > "$out/saved"
