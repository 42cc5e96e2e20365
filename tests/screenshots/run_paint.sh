#!/bin/sh
# Painting a mask in the real program, on an X server of its own: a 24-megapixel
# grey photo opens from the command line; "Painted Mask" and then "Exposure" are added
# from the side panel, so the mask stands in front of the Exposure tile; the Exposure's
# Amount is dragged up (nothing shows yet: the mask is empty); a click on the mask's tile
# brings its brush, and one stroke is painted across the photo. A click on the Exposure
# tile shows the result; Ctrl+Z takes the stroke back.
#
#   run_paint.sh <program> <output folder>
#
# Writes into the output folder: geometry (xdotool's shell form), photo (left top width
# height on the screen), stroke (its row and first and last column), during.png (taken
# while the stroke goes on), painted.png (after it, the mask still selected),
# exposed.png (the Exposure tile selected) and undone.png (after Ctrl+Z).
set -u
program="$1"
out="$2"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
mkdir -p "$out/photos"

convert -size 6000x4000 xc:'#606060' "$out/photos/grey.png"
cd "$out/photos" || exit 1
"$program" grey.png > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - grey.png") || exit 1
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1400 980
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
eval "$(cat "$out/geometry")"

# The photo fits inside the document area.
fit_photo 6000 4000
echo "$photoLeft $photoTop $photoWidth $photoHeight" > "$out/photo"
centreX=$((photoLeft + photoWidth / 2))
centreY=$((photoTop + photoHeight / 2))
wait_for_channel "$centreX" "$centreY" g 94 98 || exit 1

# In the panel: the folded "Masks" header 632 pixels down opens; its third row is
# "Painted Mask". Then Basics' second row, "Exposure", is added to its right. The
# pointer leaves a row it clicked for the empty menu bar (a row's help box may animate
# its picture) while the window settles.
left=$((X + WIDTH - 224))
top=$((Y + 25))
xdotool mousemove $((left + 60)) $((top + 652)) click 1
wait_for_quiet $pid || exit 1
xdotool mousemove $((left + 60)) $((top + 762)) click 1 mousemove $((X + 400)) $((Y + 12))
wait_for_quiet $pid || exit 1
xdotool mousemove $((left + 60)) $((top + 314)) click 1

# The Amount slider's handle sits in the middle of the strip above the area's bottom;
# dragged to the right it brightens wherever the mask lets it.
handleX=$((X + 6 + areaWidth / 2))
handleY=$((Y + HEIGHT - 103 - 35))
xdotool mousemove "$handleX" "$handleY"
wait_for_quiet $pid || exit 1
xdotool mousedown 1
for step in 60 120 180 240; do
    xdotool mousemove $((handleX + step)) "$handleY"
    sleep 0.05
done
xdotool mouseup 1
wait_for_quiet $pid || exit 1

# The two tiles sit 90 pixels apart around the middle of the tray's row.
trayY=$((Y + HEIGHT - 56))
maskTileX=$((handleX - 45))
exposureTileX=$((handleX + 45))
xdotool mousemove "$maskTileX" "$trayY" click 1
wait_for_quiet $pid || exit 1

# One stroke along the middle row, from 30 % to 70 % across and back, a move every 4
# pixels (a busy window may merge some moves, so the band is painted twice). The shot
# of the stroke under way waits, the button held, at the middle until the window has
# painted the moves so far.
fromX=$((photoLeft + photoWidth * 3 / 10))
toX=$((photoLeft + photoWidth * 7 / 10))
echo "$centreY $fromX $toX" > "$out/stroke"
xdotool mousemove "$fromX" "$centreY" mousedown 1
x=$fromX
while [ $x -lt $toX ]; do
    x=$((x + 4))
    xdotool mousemove "$x" "$centreY"
    if [ $x -ge "$centreX" ] && [ ! -f "$out/during.png" ]; then
        wait_for_quiet $pid || exit 1
        import -window root "$out/during.png"
    fi
done
while [ $x -gt $fromX ]; do
    x=$((x - 4))
    xdotool mousemove "$x" "$centreY"
done
xdotool mouseup 1
# The mask shows in red while it is selected.
wait_for_channel "$centreX" "$centreY" r 130 255 || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/painted.png"

xdotool mousemove "$exposureTileX" "$trayY" click 1
wait_for_channel "$centreX" "$centreY" g 108 255 || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/exposed.png"

xdotool key ctrl+z
wait_for_channel "$centreX" "$centreY" g 94 98 || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/undone.png"
