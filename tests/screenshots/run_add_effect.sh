#!/bin/sh
# Adding an effect from the tool panel and heading for the photo, in the real program on
# an X server of its own: a 16-bit TIFF opens from the command line, the "Advanced Light"
# group opens, and each round a click on its "Tone Curve" row adds the effect as the
# selected tile; the pointer then heads up over the photo, which slides the strip of
# controls away, and straight back down to the tray while the strip still slides. Last,
# a click on "Exposure" and a move to the lower photo, below the strip's slide line.
#
#   run_add_effect.sh <program> <output folder>
#
# Writes into the output folder: geometry (xdotool's shell form) and round-N.png, the
# screen once the program has settled after each round (round-4.png: Exposure).
set -u
program="$1"
out="$2"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
mkdir -p "$out/photos"

# The pointer moves the way a hand does: $5 steps of $6 seconds from ($1, $2) to ($3, $4).
glide() {
    i=1
    while [ "$i" -le "$5" ]; do
        xdotool mousemove $(($1 + ($3 - $1) * i / $5)) $(($2 + ($4 - $2) * i / $5))
        sleep "$6"
        i=$((i + 1))
    done
}

convert -size 1600x1200 gradient:'#303030-#d0d0d0' -depth 16 "$out/photos/ramp.tif"
cd "$out/photos" || exit 1

"$program" ramp.tif > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - ramp.tif") || exit 1
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
eval "$(cat "$out/geometry")"
wait_for_quiet $pid || exit 1

# The window's fixed layout (a 25-pixel menu bar, the 224-pixel panel, the 96-pixel tray
# row): in a fresh home the "Advanced Light" header sits 531 pixels below the panel's
# top and, once open, "Tone Curve" is its first row, 37 pixels lower; "Exposure" is the
# second row of Basics, 312 pixels below the top.
panelTop=$((Y + 25))
rowX=$((X + WIDTH - 224 + 60))
areaWidth=$((WIDTH - 236))
areaBottom=$((Y + HEIGHT - 103))
middle=$((X + 6 + areaWidth / 2))
overPhoto=$((Y + 59 + (areaBottom - Y - 59) / 4))
tray=$((areaBottom + 40))

xdotool mousemove "$middle" "$tray"
glide "$middle" "$tray" "$rowX" $((panelTop + 531)) 10 0.02
xdotool click 1
wait_for_quiet $pid || exit 1

toneCurve=$((panelTop + 568))
for round in 1 2 3; do
    glide "$rowX" $((panelTop + 531)) "$rowX" "$toneCurve" 4 0.03
    sleep 0.5
    xdotool click 1
    sleep 0.2
    glide "$rowX" "$toneCurve" "$middle" "$overPhoto" 5 0.01
    glide "$middle" "$overPhoto" "$middle" "$tray" 3 0.01
    wait_for_quiet $pid || exit 1
    import -window root "$out/round-$round.png"
    glide "$middle" "$tray" "$rowX" $((panelTop + 531)) 8 0.02
done

exposure=$((panelTop + 312))
glide "$rowX" $((panelTop + 531)) "$rowX" "$exposure" 6 0.03
sleep 0.5
xdotool click 1
sleep 0.2
glide "$rowX" "$exposure" "$middle" $((areaBottom - 40)) 6 0.02
wait_for_quiet $pid || exit 1
import -window root "$out/round-4.png"
