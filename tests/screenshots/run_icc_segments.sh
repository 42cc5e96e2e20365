#!/bin/sh
# Opens, with "Load Photo..." (Ctrl+O), a 64 x 64 JPEG carrying 1000 ICC segments that
# never complete (each "chunk 1 of 2", 65 MB in all): the photo shows as quickly as a
# plain one, since nothing of the program reads more than the EXIF block and one profile.
#
#   run_icc_segments.sh <program> <output folder>
#
# Writes into the output folder: stdout.txt, stderr.txt, loaded.png and loaded-title (the
# photo's window), open-cpu (the program's processor seconds from answering the load dialog
# with the name until the photo had shown and the program was quiet) and open-seconds (from
# answering the dialog until the photo's window showed, on the clock, which a busy machine
# stretches). The name is typed before either starts: while it is typed the dialog lists
# each folder of the path, and /tmp may hold thousands of files.
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

convert -size 64x64 gradient:'#d03020'-'#2040d0' -quality 95 "$out/plain.jpg" || exit 1
python3 - "$out/plain.jpg" "$out/icc.jpg" <<'PY' || exit 1
import sys
plain = open(sys.argv[1], 'rb').read()
chunk = 65519
segment = b'\xff\xe2' + (2 + 14 + chunk).to_bytes(2, 'big') + b'ICC_PROFILE\x00\x01\x02' + b'\x5a' * chunk
open(sys.argv[2], 'wb').write(plain[:2] + segment * 1000 + plain[2:])
PY

"$program" > "$out/stdout.txt" 2> "$out/stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

window=$(wait_for_window "Lumiyo") || exit 1
wait_for_quiet $pid || exit 1

# The program's processor time, user and system, in clock ticks.
ticks() {
    sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'
}

xdotool windowfocus --sync "$window"
xdotool key ctrl+o
dialog=$(wait_for_window "Load Image") || exit 1
wait_for_quiet $pid || exit 1
xdotool windowfocus --sync "$dialog"
xdotool type --delay 4 "$out/icc.jpg"
wait_for_quiet $pid || exit 1
before=$(ticks)
start=$(date +%s%N)
answer_until_gone "$dialog" "Load Image" || exit 1
wait_for_window "Lumiyo - icc.jpg" 1500 > /dev/null || { import -window root "$out/failed.png"; exit 1; }
shown=$(date +%s%N)
wait_for_quiet $pid || exit 1
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "$before $after $hz" | awk '{ printf "%.2f\n", ($2 - $1) / $3 }' > "$out/open-cpu"
echo "$start $shown" | awk '{ printf "%.2f\n", ($2 - $1) / 1e9 }' > "$out/open-seconds"
import -window root "$out/loaded.png"
xdotool getwindowname "$window" > "$out/loaded-title"
exit 0
