#!/bin/sh
# The desktop's pacing at real time, old and new side by side: two bench_pacing programs run in
# turn, SECONDS each (60 by default), and their lines are printed as "old" and "new".
#
#   bench/pacing_compare.sh OLD_BENCH_PACING NEW_BENCH_PACING SHARED_DIR [SECONDS]
set -eu
[ $# -ge 3 ] || {
    echo "usage: pacing_compare.sh OLD NEW SHARED_DIR [SECONDS]" >&2
    exit 2
}
old=$1 new=$2 shared=$3 seconds=${4:-60}
for program in "$old" "$new"; do
    [ -x "$program" ] || { echo "pacing_compare: $program is not a program" >&2; exit 1; }
done
printf 'old %s\n' "$("$old" "$shared" "$seconds" 2> /dev/null | sed -n 's/^bench_pacing: //p')"
printf 'new %s\n' "$("$new" "$shared" "$seconds" 2> /dev/null | sed -n 's/^bench_pacing: //p')"
