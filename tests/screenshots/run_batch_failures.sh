#!/bin/sh
# Two folder batches whose outputs cannot all be named, the way a user meets them: first
# into an output folder that cannot be searched (its owner may read and write it but not
# look names up in it, so the program cannot tell whether a name is free), then, from the
# same window, into a plain folder while one photo's name is too long for the folder once
# the postfix is added (82 three-byte characters). Each wizard is answered with Return, the
# folders typed into their choosers, the options taken as offered ("Jpeg Image", "_batch").
# A superuser's program is started without its right to pass over permissions, so the
# folder's permissions hold for it as for anyone.
#
#   run_batch_failures.sh <program> <output folder>
#
# Writes into the output folder: in/ (short.png and the long-named photo), bw.lyf,
# closed/ (the unsearchable folder, searchable again afterwards), batch/ (what the second
# batch wrote), closed.png and long.png (each batch's message), after.png (once the second
# batch was written), errors (the ids of any "Processing Error" message still showing after
# the second run), stdout.txt and stderr.txt. Fails when a message does not show in time:
# a window that froze on the names.
set -u
program="$1"
out="$2"
. "$(dirname "$0")/window_helpers.sh"
fresh_home "$out"

mkdir -p "$out/in" "$out/closed" "$out/batch"
long=$(printf '\345\206\231%.0s' $(seq 82))
convert -size 320x200 gradient:'rgb(220,40,40)-rgb(40,40,220)' -depth 8 "$out/in/short.png" || exit 1
cp "$out/in/short.png" "$out/in/$long.png" || exit 1
printf '<filter version="4"><mod name="Filtered B+W"/></filter>\n' > "$out/bw.lyf"
chmod 600 "$out/closed"

launcher="$out/lumiyo"
if [ "$(id -u)" -eq 0 ]; then
    printf '#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search "%s" "$@"\n' "$program" > "$launcher"
else
    printf '#!/bin/sh\nexec "%s" "$@"\n' "$program" > "$launcher"
fi
chmod 755 "$launcher"

cd "$out/in" || exit 1
start_with_filter "$launcher" short.png "$out/bw.lyf" || exit 1
trap 'chmod 700 "$out/closed"; kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
wait_for_quiet $pid || exit 1

# Into the folder that cannot be searched: the message comes straight after the chooser,
# with nothing queued.
batch_folder "$out/in" "$out/closed" || exit 1
message=$(wait_for_window "Processing Error" 1500) || { echo "no message for the closed folder" >&2; exit 1; }
wait_for_quiet $pid || exit 1
import -window root "$out/closed.png"
answer_until_gone "$message" "Processing Error" || exit 1

# The same window takes the next batch: the short name is written, the long one named.
batch_folder "$out/in" "$out/batch" || exit 1
message=$(wait_for_window "Processing Error" 1500) || { echo "no message for the long name" >&2; exit 1; }
wait_for_quiet $pid || exit 1
import -window root "$out/long.png"
answer_until_gone "$message" "Processing Error" || exit 1
wait_up_to 60 test -f "$out/batch/short_batch.jpg" || exit 1

# The poll every 500 ms ends once the queue is idle; a failure of the run would show then.
sleep 1.5
xdotool search --onlyvisible --name '^Processing Error$' > "$out/errors" 2>/dev/null
import -window root "$out/after.png"
exit 0
