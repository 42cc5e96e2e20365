#!/bin/sh
# A folder batch of two photos, the first large, cancelled as a whole with the cancel button beside
# the progress text ("Yes" to "Cancel Processing"), and the same batch started again at
# once, while the photo being processed when the cancel came is still rendering: a filter
# file (black and white, then twelve strong blurs, so the large photo takes longer than the
# second batch's wizard) loaded with
# Ctrl+L, each wizard answered with Return and the two folders typed in, the saving options
# taken as offered ("Jpeg Image", "_batch"); then "Q" shows the render queue.
#
#   run_cancel_then_batch.sh <program> <output folder>
#
# Writes into the output folder: in/ (p1.png 6000 x 4000, p2.png 3000 x 2000), filter.lyf,
# batch/ (what both batches wrote), cancel.png (the question), queue.png (the queue window
# once the second batch was queued), done.png (after the queue ended), errors (the ids of
# any "Processing Error" message that showed), times (when the first batch was queued, the
# cancel answered and the second batch queued), stdout.txt and stderr.txt.
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

mkdir -p "$out/in" "$out/batch"
i=1
for size in 6000x4000 3000x2000; do
    convert -size "$size" gradient:"rgb($((i * 40)),40,40)-rgb(40,40,220)" -depth 8 "$out/in/p$i.png" || exit 1
    i=$((i + 1))
done
blurs=$(for i in $(seq "${BLURS:-12}"); do
    printf '<mod name="Blur" version="1" enabled="1"><var name="Amount" type="float">100</var><var name="Mix" type="float">100</var></mod>'
done)
printf '<filter version="4"><mod name="Filtered B+W"/>%s</filter>\n' "$blurs" > "$out/filter.lyf"
stamp() { echo "$(date +%s.%N) $1" >> "$out/times"; }

cd "$out/in" || exit 1
start_with_filter "$program" p1.png "$out/filter.lyf" || exit 1
wait_for_quiet $pid || exit 1

batch_folder "$out/in" "$out/batch" || exit 1
stamp "first batch queued"

# The cancel button sits at the tray's bottom right (the tray spans the window less the
# 224-pixel panel, 5 pixels in from either side): 18 x 18, 11 pixels from the tray's right
# edge and 3 from its bottom. It shows with the poll's first pass.
eval "$(xdotool getwindowgeometry --shell "$window")"
cancel_x=$((WIDTH - 250))
cancel_y=$((HEIGHT - 13))
i=0
until dialog=$(wait_for_window "Cancel Processing" 10); do
    [ $i -lt 100 ] || { echo "no \"Cancel Processing\" question" >&2; exit 1; }
    xdotool mousemove --window "$window" $cancel_x $cancel_y click 1
    sleep 0.1
    i=$((i + 1))
done
import -window root "$out/cancel.png"
answer_until_gone "$dialog" "Cancel Processing" || exit 1
stamp "cancelled"
batch_folder "$out/in" "$out/batch" || exit 1
stamp "second batch queued"

# The queue window once it shows rows (their cancel rings): the photo still being
# processed and the second batch, without the first batch's second photo.
show_queue_rows 20 "$out/queue.png"

# The queue's end: the large photo of the first batch and both of the second written, and
# the tray's cancel button gone (a run that wrote the first batch's small photo as well
# writes the second batch's small one last).
written() {
    [ -s "$out/batch/p1_batch.jpg" ] && [ -s "$out/batch/p1_batch (2).jpg" ] && [ -s "$out/batch/p2_batch.jpg" ]
}
queue_ended() { written && ! processing_shown "$1"; }
shoot_until 300 "$out/done.png" queue_ended || echo "the render queue had not ended after 300 s" >&2
xdotool search --onlyvisible --name '^Processing Error$' > "$out/errors" 2>/dev/null
exit 0
