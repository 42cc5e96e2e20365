#!/bin/sh
# The real program under a window manager (openbox on an X server of its own),
# its window moved to the screen's top-left corner at its first size, 1200 x 800.
#
#   run_window_manager.sh <program> <output folder> edit-text | lut | presets [bare]
#
# With "bare" no window manager starts: the same run on the bare X server.
# edit-text: a dark photo; Quick Search adds Text Overlay (shot as before.png), its
#   "Edit Text" button opens the dialog (its own pixels dialog.png, its xdotool geometry
#   in dialog-geometry), "Hi" replaces the text and OK closes it (after.png).
# lut: a photo of four flat quadrants (red, green, blue, yellow from the top left) with
#   the "Muted" preset from Quick Search (muted.png); "Export Filter LUT..." from the File
#   menu writes look.cube into the output folder.
# presets: with "Muted" in the tray, "Save Preset..." in the Presets tab stores it under a
#   long name of the user's own (mine.png), then the tab's section menu goes to "Social
#   Media Sizing" (social.png); the pointer is off the panel for both shots.
# Writes photo (the fitted photo's place: left top width height) in every mode.
set -u
program="$1"
out="$2"
mode="$3"
bare="${4:-}"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
mkdir -p "$out/photos"
case "$mode" in
edit-text) convert -size 1200x900 xc:'#303030' "$out/photos/photo.png" ;;
*) quadrant_photo "$out/photos/photo.png" 600 400 ;;
esac
cd "$out/photos" || exit 1

manager=
if [ "$bare" != bare ]; then
    openbox > "$out/openbox.txt" 2>&1 &
    manager=$!
fi
"$program" photo.png > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; [ -n "$manager" ] && kill $manager 2>/dev/null; wait' EXIT

window=$(wait_for_window "Lumiyo - photo.png") || exit 1
wait_for_quiet $pid || exit 1
# Under the window manager the window keeps its frame: moved to the corner, its client
# area starts at the screen's origin (xdotool's own position counts the frame in), as it
# does on the bare server.
xdotool windowmove --sync "$window" 0 0
eval "$(xdotool getwindowgeometry --shell "$window")"
X=0 Y=0
[ "$WIDTH" = 1200 ] && [ "$HEIGHT" = 800 ] || exit 1
# Menus, Quick Search and message boxes are windows without a title of their own.
wait_for_popup() { wait_until untitled_window > /dev/null; }
wait_for_no_popup() { wait_until eval '! untitled_window > /dev/null'; }

case "$mode" in
edit-text) fit_photo 1200 900 ;;
*) fit_photo 1200 800 ;;
esac
echo "$photoLeft $photoTop $photoWidth $photoHeight" > "$out/photo"
centreX=$((photoLeft + photoWidth / 2))
centreY=$((photoTop + photoHeight / 2))
if [ "$mode" = edit-text ]; then
    wait_for_channel "$centreX" "$centreY" g 46 50 || exit 1
else
    wait_for_channel $((photoLeft + photoWidth / 4)) $((photoTop + photoHeight / 4)) r 195 205 || exit 1
fi
xdotool mousemove $((X + 300)) $((Y + 300)) click 1
wait_for_quiet $pid || exit 1

# Quick Search: the text $1, then Return for the best match.
quick_search() {
    xdotool key k
    wait_for_popup || return 1
    xdotool type --delay 60 "$1"
    wait_for_quiet $pid || return 1
    xdotool key Return
    wait_for_no_popup
}

# The "Muted" look: the red quadrant greys.
muted() {
    quick_search "muted" || return 1
    wait_until eval '! pixel_near $((photoLeft + photoWidth / 4)) $((photoTop + photoHeight / 4)) 200 40 40 8'
}

case "$mode" in
edit-text)
    quick_search "text overlay" || exit 1
    # The default text renders in white over the photo's middle.
    wait_for_quiet $pid || exit 1
    import -window root "$out/before.png"
    # The strip's first control is the text button, at the left of its row.
    xdotool mousemove $((X + 85)) $((Y + 653)) click 1
    dialog=$(wait_for_window "Edit Text") || exit 1
    wait_for_quiet $pid || exit 1
    xdotool getwindowgeometry --shell "$dialog" > "$out/dialog-geometry"
    import -window "$dialog" "$out/dialog.png"
    import -window root "$out/dialog-screen.png"
    xdotool windowfocus --sync "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 30 "Hi"
    wait_for_quiet $pid || exit 1
    # OK: the button at the bottom right, 18 pixels in from both edges.
    xdotool mousemove --window "$dialog" 457 271 click 1
    wait_for_no_window "Edit Text" || exit 1
    xdotool mousemove $((X + 300)) $((Y + 760))
    wait_for_quiet $pid || exit 1
    import -window root "$out/after.png"
    ;;
lut)
    muted || exit 1
    xdotool mousemove $((X + 300)) $((Y + 760))
    wait_for_quiet $pid || exit 1
    import -window root "$out/muted.png"
    # "Export Filter LUT..." is the third item from the bottom of the File menu.
    xdotool mousemove $((X + 22)) $((Y + 12)) click 1
    wait_for_popup || exit 1
    wait_for_quiet $pid || exit 1
    import -window root "$out/file-menu.png"
    xdotool key Up Up Up Return
    chooser=$(wait_for_window "Save Filter LUT") || exit 1
    type_and_answer "$chooser" "$out/look.cube" "Save Filter LUT" || exit 1
    wait_until test -s "$out/look.cube" || exit 1
    ;;
presets)
    muted || exit 1
    # The Presets tab, its "Save Preset..." button and the name prompt.
    xdotool mousemove $((X + 1179)) $((Y + 280)) click 1
    wait_for_quiet $pid || exit 1
    xdotool mousemove $((X + 1060)) $((Y + 111)) click 1
    prompt=$(wait_for_window "Choose Preset Name") || exit 1
    type_and_answer "$prompt" "Wedding Portrait 1080x1350" "Choose Preset Name" || exit 1
    xdotool mousemove $((X + 300)) $((Y + 760))
    wait_for_quiet $pid || exit 1
    import -window root "$out/mine.png"
    # The section menu's fourth item from the bottom.
    xdotool mousemove $((X + 1179)) $((Y + 99)) click 1
    wait_for_popup || exit 1
    xdotool key Up Up Up Up Return
    wait_for_no_popup || exit 1
    xdotool mousemove $((X + 300)) $((Y + 760))
    wait_for_quiet $pid || exit 1
    import -window root "$out/social.png"
    ;;
esac
