#!/bin/sh
# On-image overlays in the real program, on an X server of its own: a dark
# photo opens from the command line, "Photographic" is opened in the side panel and its
# "Lens Flare" row adds the effect, whose handle then shows on the photo; a click on the
# photo puts the light there, and a drag moves its handle on.
#
#   run_overlays.sh <program> <output folder>
#
# Writes into the output folder: geometry (xdotool's shell form), photo (the photo's
# place on the screen: left top width height), click and target (the two screen points),
# added.png (the effect just added), clicked.png (after the click), dragged.png (after
# the drag).
set -u
program="$1"
out="$2"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
mkdir -p "$out/photos"

convert -size 1200x900 xc:'#303030' "$out/photos/dark.png"
cd "$out/photos" || exit 1
"$program" dark.png > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - dark.png") || exit 1
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1400 980
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
eval "$(cat "$out/geometry")"

# The photo fits inside the document area.
fit_photo 1200 900
echo "$photoLeft $photoTop $photoWidth $photoHeight" > "$out/photo"
# The photo shows before anything is clicked.
wait_for_channel $((photoLeft + photoWidth / 2)) $((photoTop + photoHeight / 2)) g 46 50 || exit 1

# In the panel, below four buttons, "Favorites", "Basics" and its seven rows, the folded
# "Photographic" header lies 592 pixels down; opened, its seventh row is "Lens Flare".
left=$((X + WIDTH - 224))
top=$((Y + 25))
xdotool mousemove $((left + 60)) $((top + 592 + 20)) click 1
wait_for_quiet $pid || exit 1
xdotool mousemove $((left + 60)) $((top + 848 + 18)) click 1
# The handle starts at the photo's top-left corner.
wait_for_channel "$photoLeft" "$photoTop" g 120 140 || exit 1
import -window root "$out/added.png"

# The upper right.
clickX=$((photoLeft + photoWidth * 7 / 10))
clickY=$((photoTop + photoHeight * 3 / 10))
echo "$clickX $clickY" > "$out/click"
xdotool mousemove "$clickX" "$clickY" click 1
# The handle shows under the pointer; the shot waits for the render after it.
wait_for_channel "$clickX" "$clickY" g 120 140 || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/clicked.png"

# Onto the handle, press, and drag it down to the middle of the bottom in steps.
targetX=$((photoLeft + photoWidth / 2))
targetY=$((photoTop + photoHeight * 17 / 20))
echo "$targetX $targetY" > "$out/target"
xdotool mousemove $((clickX + 2)) $((clickY + 1))
sleep 0.1
xdotool mousedown 1
for step in 1 2 3 4 5; do
    xdotool mousemove $((clickX + (targetX - clickX) * step / 5)) $((clickY + (targetY - clickY) * step / 5))
    sleep 0.05
done
xdotool mouseup 1
wait_for_channel "$targetX" "$targetY" g 120 140 || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/dragged.png"
