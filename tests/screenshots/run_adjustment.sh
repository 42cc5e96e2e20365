#!/bin/sh
# One live adjustment in the real program, on an X server of its own: a
# generated mid-grey photo opens from the command line, a click on the tool panel's
# "Exposure" row adds the effect as the selected tile with its controls, and the Amount
# slider is dragged to the right with the mouse; "Ctrl+Z" takes the drag back.
#
#   run_adjustment.sh <program> <output folder>
#
# Writes into the output folder: geometry (xdotool's shell form), strip.png (the
# controls of the selected tile), dragged.png (after the drag), undone.png (after
# Ctrl+Z), and for the first move of the drag: moved-at (its time in ms), and captures,
# one line per screen capture of the photo's centre taken around it: start and end
# times in ms and the green level there.
set -u
program="$1"
out="$2"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
mkdir -p "$out/photos"

ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The green level of one screen pixel.
level_at() {
    import -window root -crop "1x1+$1+$2" +repage "$out/probe.png" 2>/dev/null &&
        convert "$out/probe.png" -format '%[fx:int(255*g+0.5)]' info:
}

# Waits up to 20 s (slow sanitizer builds, a busy machine) until the pixel's green
# level lies within [$3, $4].
wait_for_level() {
    i=0
    while [ $i -lt 100 ]; do
        v=$(level_at "$1" "$2")
        [ -n "$v" ] && [ "$v" -ge "$3" ] && [ "$v" -le "$4" ] && return 0
        sleep 0.2
        i=$((i + 1))
    done
    return 1
}

convert -size 1600x1200 xc:'#808080' "$out/photos/grey.png"
cd "$out/photos" || exit 1

"$program" grey.png > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - grey.png") || exit 1
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
eval "$(cat "$out/geometry")"

# The window lays itself out with fixed numbers (a 25-pixel menu bar, the 224-pixel
# panel, the 96-pixel tray row): in a fresh home the panel's "Exposure" row is the
# second of Basics, 312 pixels below the panel's top; the photo sits in the middle of
# the document area, and the slider's handle (Amount 1 of 0..2) in the middle of the
# strip above the area's bottom.
areaWidth=$((WIDTH - 236))
areaBottom=$((HEIGHT - 103))
middle=$((X + 6 + areaWidth / 2))
centreY=$((Y + 59 + (areaBottom - 59) / 2))
handleY=$((Y + areaBottom - 20 - 15))
# The photo has loaded and shows before anything is clicked.
wait_for_level "$middle" "$centreY" 126 130 || exit 1
# The pointer leaves the row (whose help box animates its picture) for the Basics header
# above it while the strip settles.
rowX=$((X + WIDTH - 224 + 60))
xdotool mousemove "$rowX" $((Y + 25 + 312)) click 1 mousemove "$rowX" $((Y + 25 + 240))
wait_for_quiet $pid || exit 1
import -window root "$out/strip.png"

# Captures for 0.9 s, however long each one takes: the move comes 0.3 s in. A busy
# machine takes long over a capture and the render after the move, so the captures go
# on, for up to 15 s, until there are three and one taken after the move shows the
# change.
capture() {
    i=0
    now=$(ms)
    until=$((now + 900))
    latest=$((now + 15000))
    first=""
    changed=""
    : > "$out/captures.raw"
    while [ "$now" -lt $latest ] && [ $i -lt 60 ]; do
        [ "$now" -ge $until ] && [ $i -ge 3 ] && [ -n "$changed" ] && break
        start=$(ms)
        import -window root -crop "1x1+$middle+$centreY" +repage "$out/capture-$i.png"
        now=$(ms)
        echo "$start $now $i" >> "$out/captures.raw"
        level=$(convert "$out/capture-$i.png" -format '%[fx:int(255*g+0.5)]' info:)
        [ -z "$first" ] && first=$level
        movedAt=$(cat "$out/moved-at" 2>/dev/null)
        [ -n "$movedAt" ] && [ "$start" -ge "$movedAt" ] && [ "${level:-0}" -gt $((first + 5)) ] && changed=yes
        i=$((i + 1))
    done
}

xdotool mousemove "$middle" "$handleY" mousedown 1
sleep 0.4
capture &
capturing=$!
sleep 0.3
ms > "$out/moved-at"
xdotool mousemove $((middle + 60)) "$handleY"
wait $capturing
for step in 120 180 240; do
    xdotool mousemove $((middle + step)) "$handleY"
    sleep 0.1
done
xdotool mouseup 1
# The sharp pass after the drag has been shown.
wait_for_level "$middle" "$centreY" 170 255
wait_for_quiet $pid || exit 1
import -window root "$out/dragged.png"

: > "$out/captures"
while read -r start end i; do
    level=$(convert "$out/capture-$i.png" -format '%[fx:int(255*g+0.5)]' info:)
    echo "$start $end $level" >> "$out/captures"
done < "$out/captures.raw"

xdotool key ctrl+z
wait_for_level "$middle" "$centreY" 126 130
wait_for_quiet $pid || exit 1
import -window root "$out/undone.png"
