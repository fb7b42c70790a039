#!/bin/sh
# The whole machine's speed, old and new side by side: two bench_machine programs run the same
# work (BASIC idling, then a running loop, at each clock given) in turn on one core, ROUNDS
# times each, and the mean factor over real time of each case is printed with the new one's
# share of the old.
#
#   bench/machine_compare.sh OLD_BENCH_MACHINE NEW_BENCH_MACHINE SHARED_DIR [ROUNDS] [CPU] [KHZ...]
#
# ROUNDS defaults to 10, CPU (the core both run on, through taskset) to 0, KHZ to 4000 40000.
set -eu
[ $# -ge 3 ] || {
    echo "usage: machine_compare.sh OLD NEW SHARED_DIR [ROUNDS] [CPU] [KHZ...]" >&2
    exit 2
}
old=$1 new=$2 shared=$3 rounds=${4:-10} core=${5:-0}
shift 3
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
khz=${*:-4000 40000}
for program in "$old" "$new"; do
    [ -x "$program" ] || { echo "machine_compare: $program is not a program" >&2; exit 1; }
done
pin=""
command -v taskset > /dev/null && pin="taskset -c $core"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# One line per case: "<kHz> <case> <factor>".
factors() {
    # shellcheck disable=SC2086
    $pin "$1" "$shared" $khz | sed -n 's/^bench_machine: *\([0-9]*\) kHz BASIC \(.*[a-z]\) *120 emulated.* \([0-9.]*\) x real time.*/\1 \2 \3/p' | tr ' ' '_' | sed 's/_\([0-9.]*\)$/ \1/'
}

for round in $(seq 1 "$rounds"); do
    factors "$old" | sed 's/^/old /' >> "$out"
    factors "$new" | sed 's/^/new /' >> "$out"
done
awk '{ sum[$1 " " $2] += $3; n[$1 " " $2]++; cases[$2] = 1 }
     END { for (c in cases) {
               o = sum["old " c] / n["old " c]; w = sum["new " c] / n["new " c];
               gsub("_", " ", c);
               printf "%-36s old %8.1f x, new %8.1f x real time, new/old %.3f\n", c, o, w, w / o } }' "$out" | sort -n
