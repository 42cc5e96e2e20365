# Shell helpers of the whole-program runs (sourced): a fresh home for a new user, and
# waiting for a window by its name on the X server that xvfb-run made.

# A fresh home under $1, the X server's platform plugin, and no settings but one: the
# one-time "New Features!" notice counts as seen, so the main window follows the
# start-up card by itself (new_user_home below takes that away again).
fresh_home() {
    export HOME="$1/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_RUNTIME_DIR="$1/runtime"
    unset XDG_DOCUMENTS_DIR
    export QT_QPA_PLATFORM=xcb
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    notice_seen
}

# The id of the first visible window whose name is exactly $1, waiting up to 10 s (or
# $2 polls of 20 ms).
wait_for_window() {
    i=0
    while [ $i -lt "${2:-500}" ]; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.02
        i=$((i + 1))
    done
    return 1
}

# The settings of a user who has seen the one-time "New Features!" notice.
notice_seen() {
    mkdir -p "$HOME/Documents/com.dunmarrow.lumiyo"
    echo '<VersionNewFeaturesPopup type="int">33</VersionNewFeaturesPopup>' \
        > "$HOME/Documents/com.dunmarrow.lumiyo/LumiyoPrefs.xml"
}

# After fresh_home: no settings at all, as on a first start (the notice will show).
new_user_home() {
    rm -rf "$HOME/Documents"
}

# Types the text into the dialog window $1 and answers it with Return once its name
# completer has settled, again until the dialog has gone (a slow build may take the
# first Return for the completer's list).
type_and_answer() {
    xdotool windowfocus --sync "$1"
    xdotool type --delay 4 "$2"
    sleep 0.3
    n=0
    while xdotool getwindowname "$1" > /dev/null 2>&1 && xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | grep -qx "$1"; do
        [ $((n % 25)) -eq 0 ] && { xdotool windowfocus --sync "$1" 2>/dev/null; xdotool key Return; }
        sleep 0.04
        n=$((n + 1))
        [ $n -lt 250 ] || return 1
    done
}
