#!/bin/sh
# Runs a command on an X server of its own, the way xvfb-run does, but safe to start many
# times side by side: the server picks its display number itself (-displayfd) instead of
# the caller guessing a free one from the lock files, so two runs never share a display.
# The server stops when the command ends, however it ends.
#
#   own_x_server.sh <screen geometry, as 1600x1000x24> <command> [argument...]
#
# Exits with the command's status, or 1 when no server started.
set -u
geometry="$1"
shift

dir=$(mktemp -d) || exit 1
server=
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb writes the number of its display into the pipe once it accepts connections, and
# closes it; when it fails to start, the pipe closes empty. It never resets: by default
# an X server resets when its last client leaves, and drops a connection still being set
# up at that moment ("could not connect to display"), as the program's is when it starts
# while a script's xdotool calls come and go looking for its window. It repeats no key
# (-r): xdotool holds a key down from its press to its release, which a loaded machine may
# stretch past the repeat delay, and a key that came twice would toggle a window back.
mkfifo "$dir/display" || exit 1
Xvfb -displayfd 3 -noreset -r -screen 0 "$geometry" -nolisten tcp 3> "$dir/display" > "$dir/server.txt" 2>&1 &
server=$!
read -r number < "$dir/display"
if [ -z "${number:-}" ]; then
    echo "own_x_server.sh: the X server did not start:" >&2
    cat "$dir/server.txt" >&2
    exit 1
fi

DISPLAY=":$number"
export DISPLAY
"$@"
