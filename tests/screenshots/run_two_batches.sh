#!/bin/sh
# Two folder batches over the same photos into the same folder, the second started with
# Ctrl+B as soon as the first is queued, while the first is still writing: a filter file
# (black and white, then a strong blur, so each photo takes a while) loaded with Ctrl+L,
# each wizard answered with Return and the two folders typed in, the saving options taken
# as offered ("Jpeg Image", "_batch"); then "Q" shows the render queue.
#
#   run_two_batches.sh <program> <output folder>
#
# Writes into the output folder: in/ (p1.png .. p8.png, each of its own size), filter.lyf,
# batch/ (what both batches wrote), first-files (what batch/ held once the second batch
# was queued), queue.png (the queue window with its rows, while the first runs), done.png
# (after both finished), stdout.txt and stderr.txt.
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

mkdir -p "$out/in" "$out/batch"
i=1
for size in 3000x2000 3100x2000 3200x2000 3300x2000 3400x2000 3500x2000 3600x2000 3700x2000; do
    convert -size "$size" gradient:"rgb($((i * 40)),40,40)-rgb(40,40,220)" -depth 8 "$out/in/p$i.png" || exit 1
    i=$((i + 1))
done
printf '<filter version="4"><mod name="Filtered B+W"/><mod name="Blur" version="1" enabled="1"><var name="Amount" type="float">100</var><var name="Mix" type="float">100</var></mod></filter>\n' > "$out/filter.lyf"

cd "$out/in" || exit 1
start_with_filter "$program" p1.png "$out/filter.lyf" || exit 1
wait_for_quiet $pid || exit 1

batch_folder "$out/in" "$out/batch" || exit 1
batch_folder "$out/in" "$out/batch" || exit 1
ls "$out/batch" > "$out/first-files"

# The queue window once it shows rows (their cancel rings), while the first batch runs.
show_queue_rows 20 "$out/queue.png"

# The queue's end: all sixteen files written and the tray's cancel button gone (a busy
# machine may take minutes over sixteen large photos).
written() { [ "$(ls "$out/batch" | grep -c '\.jpg$')" -ge 16 ]; }
queue_ended() { written && ! processing_shown "$1"; }
shoot_until 300 "$out/done.png" queue_ended || echo "the render queue had not ended after 300 s" >&2
