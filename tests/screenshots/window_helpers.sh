# Shell helpers of the whole-program runs (sourced): a fresh home for a new user, and
# waiting for a window by its name on the X server that xvfb-run made.

# A fresh home under $1, no settings, the X server's platform plugin.
fresh_home() {
    export HOME="$1/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_RUNTIME_DIR="$1/runtime"
    unset XDG_DOCUMENTS_DIR
    export QT_QPA_PLATFORM=xcb
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# The id of the first visible window whose name is exactly $1, waiting up to 10 s, and
# then until its place and size have held for 0.3 s: the main window restores its saved
# geometry after it shows, which a slow (sanitizer) build does visibly later.
wait_for_window() {
    i=0
    while [ $i -lt 500 ]; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { wait_for_settled "$id"; echo "$id"; return 0; }
        sleep 0.02
        i=$((i + 1))
    done
    return 1
}

# Waits up to 10 s until the window's geometry reads the same twice, 0.3 s apart.
wait_for_settled() {
    before=$(xdotool getwindowgeometry "$1" 2>/dev/null)
    j=0
    while [ $j -lt 33 ]; do
        sleep 0.3
        now=$(xdotool getwindowgeometry "$1" 2>/dev/null)
        [ "$now" = "$before" ] && return 0
        before="$now"
        j=$((j + 1))
    done
    return 0
}
