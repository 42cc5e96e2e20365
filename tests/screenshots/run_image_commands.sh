#!/bin/sh
# The image commands and the effect hover in the real program, on an X server of its
# own: a large generated photo (a warm-to-cool gradient with a white square)
# opens from the command line; the pointer rests on the panel's "Vignette" row until the
# help box shows its picture; "Ctrl+C" copies the photo and xclip reads the clipboard's
# "image/png" and "PNG" targets; a click on the row adds a Vignette tile, which is baked
# from the Edit menu, then "Ctrl+Z" takes the bake back.
#
#   run_image_commands.sh <program> <output folder>
#
# Writes into the output folder: window.txt (x, y, width, height), hover.png and
# hover-ms (from the pointer's arrival to the first shot with the box's picture),
# clip-image-png.png and clip-PNG.png (the two targets' bytes), tile.png (Vignette
# added), baked.png and undone.png.
set -u
program="$1"
out="$2"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
mkdir -p "$out/photos"
convert -size 6000x4000 gradient:'#d08040-#304080' -fill white -draw 'rectangle 2600,1600 3400,2400' \
    -define png:compression-level=1 "$out/photos/big.png"
cd "$out/photos" || exit 1

"$program" big.png > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

ms() { echo $(( $(date +%s%N) / 1000000 )); }
# The colour of one screen pixel as "r g b".
pixel_at() {
    import -window root -crop "1x1+$1+$2" +repage "$out/probe.png" 2>/dev/null &&
        convert "$out/probe.png" -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info:
}
# Waits up to 20 s until the pixel is not the given grey level on all three channels.
wait_until_not_grey() {
    i=0
    while [ $i -lt 200 ]; do
        set -- "$1" "$2" "$3" $(pixel_at "$1" "$2")
        [ $# -eq 6 ] && { [ "$4" -ne "$3" ] || [ "$5" -ne "$3" ] || [ "$6" -ne "$3" ]; } && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

window=$(wait_for_window "Lumiyo - big.png") || exit 1
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "$X $Y $WIDTH $HEIGHT" > "$out/window.txt"
# The light pixels of the tray's row of tiles (a tile shows there while one is added).
tray_light() {
    import -window root -crop "$((WIDTH - 234))x70+$((X + 5))+$((Y + HEIGHT - 96))" +repage png:- 2>/dev/null |
        convert - -colorspace Gray -threshold 59% -format '%[fx:int(mean * w * h + 0.5)]' info: 2>/dev/null
}
tray_has_tile() { [ "$(tray_light)" -gt 200 ] 2>/dev/null; }
tray_empty() { [ "$(tray_light)" = 0 ]; }
# The photo shows in the document area before anything is pointed at.
areaWidth=$((WIDTH - 236))
middle=$((X + 6 + areaWidth / 2))
wait_until_not_grey "$middle" $((Y + 120)) 38 || exit 1
wait_for_quiet $pid || exit 1

# The panel: "Photographic" opens below Basics; "Vignette" is its first row. The box
# sits left of the panel at the window's top, its picture first.
panelX=$((X + WIDTH - 224))
xdotool mousemove $((panelX + 70)) $((Y + 636)) click 1
wait_for_quiet $pid || exit 1
xdotool mousemove $((panelX + 50)) $((Y + 673))
start=$(ms)
xdotool mousemove $((panelX + 55)) $((Y + 675))
# The box's picture shows 30 pixels left of the panel, 60 below the window's top.
wait_until_not_grey $((panelX - 30)) $((Y + 60)) 38 || exit 1
echo $(( $(ms) - start )) > "$out/hover-ms"
sleep 0.4
import -window root "$out/hover.png"
# Away from the panel: the box goes.
xdotool mousemove "$middle" $((Y + 300))
sleep 0.5

# The large photo takes a moment to render and encode (on a busy machine many seconds);
# the clipboard is read once it offers the targets.
xdotool key ctrl+c
deadline=$(( $(date +%s) + 90 ))
until xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx PNG; do
    [ "$(date +%s)" -lt $deadline ] || exit 1
    sleep 0.1
done
xclip -selection clipboard -t image/png -o > "$out/clip-image-png.png" || exit 1
xclip -selection clipboard -t PNG -o > "$out/clip-PNG.png" || exit 1

# Vignette, then "Edit" > "Bake Adjustments"; each shot once the tray shows what it
# should and the sharp render of the large photo has been shown.
xdotool mousemove $((panelX + 55)) $((Y + 675)) click 1
wait_until tray_has_tile || exit 1
xdotool mousemove "$middle" $((Y + 300))
wait_for_quiet $pid || exit 1
import -window root "$out/tile.png"
xdotool mousemove $((X + 62)) $((Y + 12)) click 1
wait_until untitled_window > /dev/null || exit 1
xdotool mousemove $((X + 114)) $((Y + 343)) click 1
wait_until tray_empty || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/baked.png"
xdotool key ctrl+z
wait_until tray_has_tile || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/undone.png"
