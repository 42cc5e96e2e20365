#!/bin/sh
# Heals a blemish the way a new user does: a generated 1200 x 800 photo of a flat field
# with one dark dot opens from the command line, the panel's "Spot Heal" button starts the
# brush, and a click on the dot heals it.
#
#   run_spotheal.sh <program> <output folder>
#
# Writes into the output folder: photo.png, stdout.txt, geometry (xdotool's shell form),
# dot ("X Y" of the dot's centre on the screen with the tool open), before.png (the tool
# open, the pointer away), brush.png (the brush circle over the photo), healed.png (after
# the click, the pointer away again).
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

field='rgb(120,140,160)'
photo="$out/photo.png"
convert -size 1200x800 xc:"$field" -fill 'rgb(20,20,20)' -draw 'circle 400,300 406,300' "$photo" || exit 1

# The box of the pixels near that colour on the screen as "W H X Y" (nothing when none).
box_of() {
    import -window root "$2" 2>/dev/null &&
        convert "$2" -fuzz "$3" -fill black +opaque "$1" -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}

# Waits up to 10 s until the field's box is wider than 300 pixels, the same in two shots in
# a row and not "$2"; the box goes to $box, the shot to "$1".
stable_field() {
    i=0
    previous=""
    while :; do
        box=$(box_of "$field" "$1" 1%)
        set -- "$1" "$2" $box 0 0 0 0
        [ "$3" -gt 300 ] 2>/dev/null && [ "$box" = "$previous" ] && [ "$box" != "$2" ] && return 0
        previous="$box"
        i=$((i + 1)); [ $i -lt 100 ] || return 1
        sleep 0.1
    done
}

"$program" "$photo" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo - photo.png") || exit 1
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
eval "$(cat "$out/geometry")"
stable_field "$out/loaded.png" "" || exit 1
loaded="$box"

# "Spot Heal" is the second of the panel's big buttons, under "Crop/Straighten", in the
# 224-pixel panel at the window's right edge.
xdotool mousemove $((X + WIDTH - 224 + 60)) $((Y + 98)) click 1
# The panel goes, the photo is fitted anew; the pointer waits in the window's corner.
xdotool mousemove $((X + 3)) $((Y + 40))
stable_field "$out/before.png" "$loaded" || exit 1
# The dot: the dark pixels inside the photo's box.
set -- $box
photoX=$3; photoY=$4
set -- $(convert "$out/before.png" -crop "$1x$2+$3+$4" +repage -fuzz 3% -fill white +opaque 'rgb(20,20,20)' \
    -negate -trim -format '%w %h %X %Y' info: | tr -d '+')
[ "$1" -lt 40 ] 2>/dev/null || exit 1
dotX=$((photoX + $3 + $1 / 2)); dotY=$((photoY + $4 + $2 / 2))
echo "$dotX $dotY" > "$out/dot"

xdotool mousemove $((dotX + 120)) "$dotY"
wait_for_quiet $pid || exit 1
import -window root "$out/brush.png"
xdotool mousemove "$dotX" "$dotY" click 1
xdotool mousemove $((X + 3)) $((Y + 40))
# Healed once the dot's dark pixels are gone from the screen.
i=0
while :; do
    import -window root -crop "40x40+$((dotX - 20))+$((dotY - 20))" +repage "$out/probe.png" 2>/dev/null
    darkest=$(convert "$out/probe.png" -format '%[fx:int(255*minima.r+0.5)]' info: 2>/dev/null)
    [ "${darkest:-0}" -gt 80 ] && break
    i=$((i + 1)); [ $i -lt 100 ] || exit 1
    sleep 0.05
done
wait_for_quiet $pid || exit 1
import -window root "$out/healed.png"
