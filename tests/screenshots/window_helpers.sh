# Shell helpers of the whole-program runs (sourced): a fresh home for a new user,
# waiting for a window by its name or for a pixel on an X server of its own,
# and typing an answer into a dialog.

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
# $2 polls of 20 ms); fails at once when the program (the script's $pid) has ended.
wait_for_window() {
    i=0
    while [ $i -lt "${2:-500}" ]; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ -n "${pid:-}" ] && program_ended "$pid" && { echo "the program ended before \"$1\" showed" >&2; return 1; }
        sleep 0.02
        i=$((i + 1))
    done
    return 1
}

# True when the process $1 has ended (gone, or left for its parent to reap).
program_ended() {
    ! grep -q ') [^Z] ' "/proc/$1/stat" 2>/dev/null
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

# Types the text $2 into the dialog window $1 (named $3) and answers it with Return once
# its name completer has settled, again until the dialog has gone (a slow build may take
# the first Return for the completer's list).
type_and_answer() {
    xdotool windowfocus --sync "$1"
    xdotool type --delay 4 "$2"
    sleep 0.3
    answer_until_gone "$1" "$3"
}

# Waits up to 10 s until no visible window is named exactly $1.
wait_for_no_window() {
    i=0
    while [ $i -lt 500 ]; do
        xdotool search --onlyvisible --name "^$1\$" > /dev/null 2>&1 || return 0
        sleep 0.02
        i=$((i + 1))
    done
    return 1
}

# The id of a visible window of the program without a title of its own (a menu, a
# message box, a popup), which the X server knows by the program's name only in its
# _NET_WM_NAME; fails when none shows.
untitled_window() {
    for id in $(xdotool search --onlyvisible --classname '^lumiyo$' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = lumiyo ] && { echo "$id"; return 0; }
    done
    return 1
}

# Runs the command until it succeeds, every 0.05 s for up to 10 s.
wait_until() {
    i=0
    while [ $i -lt 200 ]; do
        "$@" && return 0
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}

# Runs the command $2... until it succeeds, every 0.05 s for up to $1 seconds of the
# clock (for what a busy machine may take long over: saving, closing, encoding).
wait_up_to() {
    deadline=$(( $(date +%s) + $1 ))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt $deadline ] || return 1
        sleep 0.05
    done
}

# Focuses the dialog window $1 and presses Return (or the key $3) until no window named
# $2 shows it (a key pressed before the dialog takes keys is lost); the key goes only to
# the dialog itself, never to a window that follows it.
answer_until_gone() {
    n=0
    while xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | grep -qx "$1"; do
        [ $((n % 25)) -eq 0 ] && xdotool windowfocus --sync "$1" 2>/dev/null && xdotool key "${3:-Return}"
        sleep 0.04
        n=$((n + 1))
        [ $n -lt 250 ] || return 1
    done
}

# Starts the program $1 on the photo $2 of the working folder (its output in the files
# stdout.txt and stderr.txt of $out, the program ended with the script), sets pid and
# window, and loads the filter file $3 with Ctrl+L.
start_with_filter() {
    "$1" "$2" > "$out/stdout.txt" 2> "$out/stderr.txt" &
    pid=$!
    trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
    window=$(wait_for_window "Lumiyo - $2") || return 1
    chooser=$(key_for_window "$window" ctrl+l "Load Filter") || return 1
    type_and_answer "$chooser" "$3" "Load Filter"
}

# Answers the next window named $1 with Return.
answer() {
    w=$(wait_for_window "$1") || return 1
    answer_until_gone "$w" "$1"
}

# Presses the key $2 in the window $1 until a window named $3 shows (a key pressed while
# the window is still taking back its focus from a dialog is lost); prints its id.
key_for_window() {
    tries=0
    while [ $tries -lt 4 ]; do
        xdotool windowfocus --sync "$1" 2>/dev/null
        xdotool key "$2"
        wait_for_window "$3" 75 && return 0
        tries=$((tries + 1))
    done
    return 1
}

# The colour of the screen pixel at $1,$2 as "r g b" (0..255).
pixel_at() {
    import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
        sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# True when each channel of the screen pixel at $1,$2 lies within $6 levels of $3 $4 $5.
pixel_near() {
    pixel_at "$1" "$2" | awk -v r="$3" -v g="$4" -v b="$5" -v t="$6" \
        'function d(x) { return x < 0 ? -x : x }
         NF == 3 && d($1 - r) <= t && d($2 - g) <= t && d($3 - b) <= t { ok = 1 }
         END { exit !ok }'
}

# A photo of four flat quadrants, each $2 x $3 pixels: red, green, blue and yellow from the
# top left, written to $1.
quadrant_photo() {
    convert -size "$2x$3" xc:'rgb(200,40,40)' xc:'rgb(40,200,40)' +append "$1.top.png" &&
        convert -size "$2x$3" xc:'rgb(40,40,200)' xc:'rgb(220,220,60)' +append "$1.bottom.png" &&
        convert "$1.top.png" "$1.bottom.png" -append +repage "$1" && rm -f "$1.top.png" "$1.bottom.png"
}

# The level (0 to 255) of channel $3 (r, g or b) of the screen pixel ($1, $2).
channel_at() {
    pixel_at "$1" "$2" | awk -v c="$3" 'NF == 3 { print c == "r" ? $1 : c == "g" ? $2 : $3 }'
}

# Waits up to 20 s (slow builds, a busy machine) until channel $3 of the screen pixel
# ($1, $2) lies within [$4, $5].
wait_for_channel() {
    i=0
    while [ $i -lt 100 ]; do
        v=$(channel_at "$1" "$2" "$3")
        [ -n "$v" ] && [ "$v" -ge "$4" ] && [ "$v" -le "$5" ] && return 0
        sleep 0.2
        i=$((i + 1))
    done
    return 1
}

# Where a $1 x $2 photo shows, fitted, in the window of xdotool's X, Y, WIDTH and HEIGHT:
# the document area (the window less its 6-pixel frame, the 25-pixel menu bar and tab
# row, the 224-pixel panel and the 96-pixel tray) fits it 10 pixels inside. Sets
# photoLeft, photoTop, photoWidth and photoHeight.
fit_photo() {
    areaWidth=$((WIDTH - 236))
    areaHeight=$((HEIGHT - 161))
    fitWidth=$((areaWidth - 20))
    fitHeight=$((areaHeight - 20))
    if [ $((fitWidth * $2)) -lt $((fitHeight * $1)) ]; then
        photoWidth=$fitWidth
        photoHeight=$((fitWidth * $2 / $1))
    else
        photoHeight=$fitHeight
        photoWidth=$((fitHeight * $1 / $2))
    fi
    photoLeft=$((X + 6 + (areaWidth - photoWidth) / 2))
    photoTop=$((Y + 59 + (areaHeight - photoHeight) / 2))
}

# True while a thread of the process $1 runs or waits for a processor or the disk.
program_busy() {
    cat /proc/"$1"/task/*/stat 2>/dev/null | grep -q ') [RD] '
}

# True when the screenshots $1 and $2 differ at most in one column of up to two pixels
# and 40 rows: a text field's blinking cursor.
same_but_cursor() {
    convert "$1" "$2" -compose difference -composite -colorspace Gray -threshold 0 -trim +repage \
        -format '%[fx:maxima > 0 ? 1 : 0] %w %h\n' info: 2>/dev/null |
        awk '$1 == 0 || ($2 <= 2 && $3 <= 40) { ok = 1 } END { exit !ok }'
}

# Waits until the program $1 has settled: for a second on end (longer than any of its
# waits before a sharp render or a repaint) none of its threads has worked and the screen
# has stayed the same but for a blinking text cursor. Up to $2 seconds (60 by default: a
# busy machine renders a large photo slowly); fails when it does not settle by then.
wait_for_quiet() {
    deadline=$(( $(date +%s) + ${2:-60} ))
    shots=$(mktemp -d) || return 1
    since=$(date +%s%N)
    import -window root "$shots/last.miff" 2>/dev/null
    while [ "$(date +%s)" -lt $deadline ]; do
        sleep 0.1
        now=$(date +%s%N)
        import -window root "$shots/next.miff" 2>/dev/null
        if program_busy "$1" || ! same_but_cursor "$shots/last.miff" "$shots/next.miff"; then
            since=$now
        elif [ $(( (now - since) / 1000000 )) -ge 1000 ]; then
            rm -rf "$shots"
            return 0
        fi
        mv "$shots/next.miff" "$shots/last.miff"
    done
    rm -rf "$shots"
    return 1
}

# Shoots the screen into the file $2 until the command $3... succeeds on that shot (its
# path added as the last argument), for up to $1 seconds; the last shot stays. For a
# state that shows while the program keeps working (an animated help box).
shoot_until() {
    deadline=$(( $(date +%s) + $1 ))
    shot="$2"
    shift 2
    until import -window root "$shot" 2>/dev/null && "$@" "$shot"; do
        [ "$(date +%s)" -lt $deadline ] || return 1
        sleep 0.05
    done
}

# True when more than $1 pixels of the area $2 (WxH+X+Y) of the picture $5 lie within $4
# (a percentage of the colour distance) of the colour $3.
colour_count_over() {
    convert "$5" -crop "$2" +repage -fuzz "$4" -fill black +opaque "$3" -fill white -opaque "$3" \
        -format '%[fx:int(mean * w * h + 0.5)]' info: 2>/dev/null | awk -v n="$1" '$1 > n { ok = 1 } END { exit !ok }'
}

# The grey level (0..255) of the brightest pixel of the area $1 (WxH+X+Y) of the picture $2.
brightest_in() {
    convert "$2" -crop "$1" +repage -colorspace Gray -format '%[fx:int(255 * maxima + 0.5)]\n' info: 2>/dev/null
}

# "Batch Process Folder..." in the program's window ($window) from its first message to
# the output folder $2 typed in, over the input folder $1, the saving options taken as
# offered.
batch_folder() {
    message=$(key_for_window "$window" ctrl+b "Choose Input Folder") || return 1
    answer_until_gone "$message" "Choose Input Folder" || return 1
    chooser=$(wait_for_window "Choose Folder To Process") || return 1
    type_and_answer "$chooser" "$1" "Choose Folder To Process" || return 1
    answer "Image Saving Options" || return 1
    answer "Choose Save Options" || return 1
    answer "Choose Output Folder" || return 1
    chooser=$(wait_for_window "Choose Ouput Folder") || return 1
    type_and_answer "$chooser" "$2" "Choose Ouput Folder"
}

# True when the shot $2 shows more than $1 pixels of the render queue window's cancel rings
# (one ring is about 20); no_cancel_rings: none at all.
cancel_rings_over() { colour_count_over "$1" 1600x1000+0+0 'rgb(192,80,70)' 4% "$2"; }
no_cancel_rings() { ! cancel_rings_over 0 "$1"; }

# True when the shot $1 shows the tray's cancel button of the program's window ($window),
# which the queue's poll shows while a run goes on and hides once the run has ended (after
# the message of a failure, which stays until answered). The button is 18 x 18, 11 pixels
# from the tray's right edge and 3 from its bottom (the tray spans the window less the
# 224-pixel panel, 5 pixels in from either side): a white cross where it shows.
processing_shown() (
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$(brightest_in 14x14+$((X + WIDTH - 257))+$((Y + HEIGHT - 20)) "$1")" -gt 128 ]
)

# Shows the render queue window of the program's window ($window) with "Q", which toggles
# it, and shoots the screen into $2 until the shot shows more than $1 pixels of the rows'
# cancel rings; fails when they do not show. The key is pressed again only while the run
# goes on and no ring at all shows (the window still hidden: a key pressed while the
# window is taking back its focus from a dialog is lost), so a window already showing its
# first rows stays up.
show_queue_rows() {
    presses=0
    while [ $presses -lt 3 ]; do
        xdotool windowfocus --sync "$window"
        xdotool key q
        presses=$((presses + 1))
        if shoot_until 15 "$2" cancel_rings_over 0; then
            shoot_until 30 "$2" cancel_rings_over "$1"
            return
        fi
        processing_shown "$2" || return 1
    done
    return 1
}

# Opens the photo $1 through the Load Photo dialog (Ctrl+O) of the main window $window of
# the program $pid.
open_photo() {
    xdotool windowfocus --sync "$window"
    xdotool key ctrl+o
    dialog=$(wait_for_window "Load Image") || return 1
    wait_for_quiet $pid || return 1
    type_and_answer "$dialog" "$1" "Load Image"
}
