#!/bin/sh
# Starts the real program the way a new user does, on an X server of its own:
# a fresh home, no settings. Times how long the main window takes to show, shoots the
# screen, opens the File menu with a click on its title and shoots again.
#
#   run_program.sh <program> <output folder> [no-data-folder | tabs | photos | notice]
#
# The start-up card shows first (shot as card.png) and closes by itself about a second
# later; a home without settings then gets the one-time "New Features!" notice. Except
# in the notice and no-data-folder modes, the home's settings have seen it already.
# notice: the notice is shot (notice.png, its title in notice-title, whether the main
# window showed already in notice-window-shown) and answered with Return.
# no-data-folder: the home's Documents is a plain file, so the data folder cannot be
# made; the message about it is shot, answered with Return, and then the window.
# tabs: after the File menu, two more tabs with Ctrl+T, "Split Screen Horizontal" from
# the View menu (shot), then "T" and "Shift+T" hide the tray and the panel (shot).
# photos: three generated photos a.png (red), b.png (green), c.png (blue) in a folder
# of their own, the program started there with "a.png"; after the first two shots,
# Right opens b.png (shot), then "Load Photo..." from the File menu with c.png typed
# into its dialog (shot). Titles go to photo-title, next-title and loaded-title.
# Writes into the output folder: stdout.txt, elapsed-ms (to the card), main-ms (to the
# main window), card.png, geometry (xdotool's shell
# form), window.png, file-menu.png; for no-data-folder message.png and message-title;
# for tabs split.png and hidden.png.
set -u
program="$1"
out="$2"
mode="${3:-}"

. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"
if [ "$mode" = "notice" ] || [ "$mode" = "no-data-folder" ]; then
    new_user_home
fi
[ "$mode" = "no-data-folder" ] && : > "$HOME/Documents"

title="Lumiyo"
set --
if [ "$mode" = "photos" ]; then
    mkdir -p "$out/photos"
    convert -size 1800x1200 xc:'#c83232' "$out/photos/a.png"
    convert -size 1800x1200 xc:'#32b450' "$out/photos/b.png"
    convert -size 800x1200 xc:'#3250c8' "$out/photos/c.png"
    cd "$out/photos" || exit 1
    set -- a.png
    title="Lumiyo - a.png"
fi

start=$(date +%s%N)
"$program" "$@" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

if [ "$mode" = "no-data-folder" ]; then
    message=$(wait_for_window "Settings Cannot Be Kept") || exit 1
    wait_for_quiet $pid || exit 1
    import -window root "$out/message.png"
    xdotool getwindowname "$message" > "$out/message-title"
    answer_until_gone "$message" "Settings Cannot Be Kept" || exit 1
fi

card=$(wait_for_window "Lumiyo 2026[.]1 [(]DM[)]") || exit 1
end=$(date +%s%N)
echo $(( (end - start) / 1000000 )) > "$out/elapsed-ms"
# The card stays a second: the first shot in which it has painted its blue "Dismiss"
# button, near its lower right corner (the card stands in the middle of the screen,
# 640 x 440).
shoot_until 3 "$out/card.png" colour_count_over 300 140x70+979+649 'rgb(55,133,205)' 2%

# Without a data folder the notice cannot be stored as seen: answered here with Return.
if [ "$mode" = "notice" ] || [ "$mode" = "no-data-folder" ]; then
    notice=$(wait_for_window "New Features!") || exit 1
    if [ "$mode" = "notice" ]; then
        wait_for_quiet $pid || exit 1
        import -window root "$out/notice.png"
        xdotool getwindowname "$notice" > "$out/notice-title"
        if xdotool search --onlyvisible --name "^$title\$" > /dev/null 2>&1; then
            echo yes > "$out/notice-window-shown"
        else
            echo no > "$out/notice-window-shown"
        fi
    fi
    answer_until_gone "$notice" "New Features!" || exit 1
fi

window=$(wait_for_window "$title") || exit 1
end=$(date +%s%N)
echo $(( (end - start) / 1000000 )) > "$out/main-ms"
xdotool getwindowgeometry --shell "$window" > "$out/geometry"
# Let it paint before the first shot, and the menu open before the second.
wait_for_quiet $pid || exit 1
import -window root "$out/window.png"
eval "$(cat "$out/geometry")"
xdotool mousemove $((X + 18)) $((Y + 11)) click 1
wait_until untitled_window > /dev/null || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/file-menu.png"

if [ "$mode" = "tabs" ]; then
    xdotool key Escape
    wait_until eval '! untitled_window > /dev/null' || exit 1
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+t
    wait_for_quiet $pid || exit 1
    xdotool key ctrl+t
    wait_for_quiet $pid || exit 1
    # The View menu's fourth item from the bottom.
    xdotool mousemove $((X + 96)) $((Y + 11)) click 1
    wait_until untitled_window > /dev/null || exit 1
    wait_for_quiet $pid || exit 1
    xdotool key Up Up Up Up Return
    wait_until eval '! untitled_window > /dev/null' || exit 1
    wait_for_quiet $pid || exit 1
    import -window root "$out/split.png"
    xdotool key t
    wait_for_quiet $pid || exit 1
    xdotool key shift+t
    wait_for_quiet $pid || exit 1
    import -window root "$out/hidden.png"
fi

if [ "$mode" = "photos" ]; then
    xdotool getwindowname "$window" > "$out/photo-title"
    xdotool key Escape
    wait_until eval '! untitled_window > /dev/null' || exit 1
    xdotool windowfocus --sync "$window"
    xdotool key Right
    wait_for_window "Lumiyo - b.png" > /dev/null || exit 1
    wait_for_quiet $pid || exit 1
    xdotool getwindowname "$window" > "$out/next-title"
    import -window root "$out/next.png"
    xdotool key ctrl+o
    dialog=$(wait_for_window "Load Image") || exit 1
    wait_for_quiet $pid || exit 1
    import -window root "$out/dialog.png"
    type_and_answer "$dialog" "$out/photos/c.png" "Load Image" || exit 1
    wait_for_window "Lumiyo - c.png" > /dev/null || exit 1
    wait_for_quiet $pid || exit 1
    xdotool getwindowname "$window" > "$out/loaded-title"
    import -window root "$out/loaded.png"
fi
