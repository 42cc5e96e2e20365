# Shell helpers of the two slideshow runs (sourced after window_helpers.sh, with $out
# set): the program started in the current folder and "Create Slideshow..." chosen from
# its File menu; each dialog waited for, noted and focused.

# Starts the program $1 (its output in stdout.txt and stderr.txt of $out, ended with the
# script), sets pid and window, and chooses "Create Slideshow..." from the File menu.
start_slideshow() {
    "$1" > "$out/stdout.txt" 2> "$out/stderr.txt" &
    pid=$!
    trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
    window=$(wait_for_window "Lumiyo") || return 1
    wait_for_quiet $pid || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + 18)) $((Y + 11)) click 1
    wait_until untitled_window > /dev/null || return 1
    wait_for_quiet $pid || return 1
    # "Create Slideshow..." is the eleventh item from the bottom of the File menu.
    xdotool key Up Up Up Up Up Up Up Up Up Up Up Return
}

# Waits for the dialog named $1, notes its name in $out/titles, lets it paint, shoots it
# into $out/$2 (when a name is given) and focuses it; sets id. Ends the script when the
# dialog does not show.
dialog() {
    id=$(wait_for_window "$1") || { echo "no window $1" >&2; exit 1; }
    echo "$1" >> "$out/titles"
    wait_for_quiet $pid || exit 1
    [ -n "${2:-}" ] && import -window root "$out/$2"
    xdotool windowfocus --sync "$id"
}
