#!/bin/sh
# Typing a 300-line, 13 KB BASIC listing headless: host seconds of `tarvik-cli --type`, old
# build and new build side by side, runs interleaved; the listing's last line is checked on
# the screen after the typing.
#
#   bench/typing.sh OLD_BUILD NEW_BUILD SHARED_DIR [RUNS]
set -eu
old=$1 new=$2 shared=$3 runs=${4:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 10 PRINT "LINE 10 OF THE LISTING";A*1;B$ ... 3000 PRINT "LINE 3000 OF THE LISTING";A*300;B$
awk 'BEGIN { for (i = 1; i <= 300; i++)
               printf "%d PRINT \"LINE %d OF THE LISTING\";A*%d;B$\r\n", i * 10, i * 10, i }' \
    > "$work/listing.bas"
printf 'LIST 3000\r' >> "$work/listing.bas"
echo "typing: $(wc -l < "$work/listing.bas") lines, $(wc -c < "$work/listing.bas") bytes"

run() {   # build -> seconds; the last line must be on the screen
    start=$(date +%s.%N)
    "$1/tarvik-cli" --rom-dir "$shared/roms" --ram 32 --type "$work/listing.bas" --seconds 1 \
        --screen-text > "$work/screen.txt" 2> "$work/stderr.txt" || true
    end=$(date +%s.%N)
    if ! grep -q '3000 PRINT "LINE 3000 OF THE LISTING";A' "$work/screen.txt"; then
        echo "typing: $1: the last line is not on the screen" >&2
        cat "$work/stderr.txt" >&2
    fi
    echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

old_all="" new_all=""
i=0
while [ "$i" -lt "$runs" ]; do
    o=$(run "$old"); n=$(run "$new")
    echo "typing: run $((i + 1)): old $o s, new $n s"
    old_all="$old_all $o"; new_all="$new_all $n"
    i=$((i + 1))
done
median() { echo "$@" | tr ' ' '\n' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "typing: median of $runs: old $(median $old_all) s, new $(median $new_all) s (target <= 1 s)"
