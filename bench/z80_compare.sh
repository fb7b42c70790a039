#!/bin/sh
# The processor's speed, old and new side by side: two bench_z80 programs run the same ZEXDOC
# work in turn on one core, ROUNDS times each, and the mean emulated MHz of each is printed
# with the new one's share of the old. With valgrind installed, the instructions that each one
# executes over the first 100 million cycles are counted too (callgrind's "Collected" total,
# the same whatever the load of the machine).
#
#   bench/z80_compare.sh OLD_BENCH_Z80 NEW_BENCH_Z80 SHARED_DIR [ROUNDS] [CPU]
#
# ROUNDS defaults to 6, CPU (the core both run on, through taskset) to 0.
set -eu
[ $# -ge 3 ] && [ $# -le 5 ] || {
    echo "usage: z80_compare.sh OLD_BENCH_Z80 NEW_BENCH_Z80 SHARED_DIR [ROUNDS] [CPU]" >&2
    exit 2
}
old=$1 new=$2 shared=$3 rounds=${4:-6} core=${5:-0}
for program in "$old" "$new"; do
    [ -x "$program" ] || { echo "z80_compare: $program is not a program" >&2; exit 1; }
done
cycles=3000000000
pin=""
command -v taskset > /dev/null && pin="taskset -c $core"

mhz() { $pin "$1" "$shared" "$cycles" | awk '{ print $(NF - 2) }'; }

old_sum=0 new_sum=0
for round in $(seq 1 "$rounds"); do
    a=$(mhz "$old")
    b=$(mhz "$new")
    echo "round $round: old $a MHz, new $b MHz"
    old_sum=$((old_sum + a)) new_sum=$((new_sum + b))
done
echo "mean: old $((old_sum / rounds)) MHz, new $((new_sum / rounds)) MHz," \
    "new/old $(awk "BEGIN { printf \"%.3f\", $new_sum / $old_sum }")"

if command -v valgrind > /dev/null; then
    count() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" "$shared" 100000000 2>&1 \
            | awk '/Collected/ { print $NF }'
    }
    a=$(count "$old")
    b=$(count "$new")
    echo "instructions over 100 M cycles: old $a, new $b," \
        "new/old $(awk "BEGIN { printf \"%.3f\", $b / $a }")"
fi
