#!/bin/sh
# Batch processes a folder the way a new user does: a black-and-white filter file loaded
# with Ctrl+L over the first of three generated photos, each photo saved alone with "s"
# as "PNG Image" (Right steps to the next one), then "Batch Process Folder..." with
# Ctrl+B, every message answered with Return, the folders typed into their choosers and
# the options dialog taken as offered.
#
#   run_batch.sh <program> <output folder>
#
# Writes into the output folder: in/ (a.png, b.png, c.jpg, notes.txt, sub/), bw.lyf,
# single/ (the three single saves), batch/ (what the batch wrote), options.png (the
# batch's saving options dialog), stdout.txt and stderr.txt.
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

mkdir -p "$out/in/sub" "$out/single" "$out/batch"
convert -size 320x200 gradient:'rgb(220,40,40)-rgb(40,40,220)' -depth 8 "$out/in/a.png" || exit 1
convert -size 200x320 gradient:'rgb(250,230,60)-rgb(20,120,40)' -depth 8 "$out/in/b.png" || exit 1
convert -size 240x240 radial-gradient:'rgb(240,240,240)-rgb(120,30,160)' -quality 92 "$out/in/c.jpg" || exit 1
cp "$out/in/a.png" "$out/in/sub/inner.png"
echo notes > "$out/in/notes.txt"
printf '<filter version="4"><mod name="Filtered B+W"/></filter>\n' > "$out/bw.lyf"

# Waits up to a minute (a busy machine saves slowly) until every file named exists;
# each is renamed into place whole.
wait_for_files() {
    for f in "$@"; do
        wait_up_to 60 test -f "$f"
    done
}

cd "$out/in" || exit 1
start_with_filter "$program" a.png "$out/bw.lyf" || exit 1

# The single saves: the first chooses "PNG Image" (one below "Jpeg Image") and the
# folder; the next ones are offered both again.
for name in a b c; do
    if [ "$name" != a ]; then
        ext=png; [ "$name" = c ] && ext=jpg
        window=$(key_for_window "$window" Right "Lumiyo - $name.$ext") || exit 1
    fi
    dialog=$(key_for_window "$window" s "Choose Save Options") || exit 1
    xdotool windowfocus --sync "$dialog"
    [ "$name" = a ] && xdotool key shift+Tab shift+Tab shift+Tab Down
    answer_until_gone "$dialog" "Choose Save Options" || exit 1
    files=$(wait_for_window "Save File As") || exit 1
    if [ "$name" = a ]; then
        type_and_answer "$files" "$out/single/a" "Save File As" || exit 1
    else
        sleep 0.2
        answer_until_gone "$files" "Save File As" || exit 1
    fi
    wait_for_files "$out/single/$name.png"
done

# The batch.
message=$(key_for_window "$window" ctrl+b "Choose Input Folder") || exit 1
answer_until_gone "$message" "Choose Input Folder" || exit 1
chooser=$(wait_for_window "Choose Folder To Process") || exit 1
type_and_answer "$chooser" "$out/in" "Choose Folder To Process" || exit 1
answer "Image Saving Options" || exit 1
dialog=$(wait_for_window "Choose Save Options") || exit 1
wait_for_quiet $pid || exit 1
import -window root "$out/options.png"
answer_until_gone "$dialog" "Choose Save Options" || exit 1
answer "Choose Output Folder" || exit 1
chooser=$(wait_for_window "Choose Ouput Folder") || exit 1
type_and_answer "$chooser" "$out/batch" "Choose Ouput Folder" || exit 1
wait_for_files "$out/batch/a_batch.png" "$out/batch/b_batch.png" "$out/batch/c_batch.png"
