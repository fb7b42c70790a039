#!/bin/sh
# The desktop program at real time under Xvfb, 200 % zoom: share of one core it uses, read from
# /proc/PID/stat (user + system time) over SECONDS, with BASIC idle at its prompt and with a
# program scrolling text (restored from a snapshot with F8). Old and new builds side by side.
#
#   bench/desktop_cpu.sh OLD_BUILD NEW_BUILD SHARED_DIR [SECONDS]
#
# Needs Xvfb, openbox and xdotool. The new build's tarvik-cli makes the snapshot and its
# desktop_start_files the settings file (the file formats are the same in both builds).
set -eu
old=$(cd "$1" && pwd) new=$(cd "$2" && pwd) shared=$(cd "$3" && pwd) seconds=${4:-30}
for tool in Xvfb openbox xdotool; do
    command -v "$tool" > /dev/null || { echo "desktop_cpu: $tool missing" >&2; exit 1; }
done
work=$(mktemp -d)
server="" wm="" program=""
cleanup() {
    for p in $program $wm; do kill -9 "$p" 2> /dev/null || true; done
    # The X server is asked to stop, so that it removes its lock and socket.
    [ -n "$server" ] && { kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 170 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "desktop_cpu: no free display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
server=$!
sleep 1.5
DISPLAY=$display openbox > /dev/null 2>&1 &
wm=$!
sleep 1

printf '10 PRINT I;"SCROLLING TEXT, LINE AFTER LINE"\r20 I=I+1\r30 GOTO 10\rRUN\r' > "$work/scroll.bas"
tick=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The desktop program of a build (beside tarvik-cli in older builds).
program_of() { if [ -x "$1/src/desktop/tarvik" ]; then echo "$1/src/desktop/tarvik"; else echo "$1/tarvik"; fi; }

# measure BUILD SCENARIO -> percent of a core
measure() {
    dir="$work/run-$(basename "$(dirname "$1")")-$2-$$"
    rm -rf "$dir"; mkdir -p "$dir/home"
    ln -s "$shared/roms" "$dir/roms"
    "$new/bench/desktop_start_files" "$dir"
    if [ "$2" = scrolling ]; then
        "$new/tarvik-cli" --rom-dir "$shared/roms" --type "$work/scroll.bas" --seconds 2 \
            --save-snapshot "$dir/tarvik01.mrx" > /dev/null 2>&1
    fi
    (cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
        XDG_DATA_HOME="$dir/home/.local/share" DISPLAY=$display QT_QPA_PLATFORM=xcb \
        SDL_AUDIODRIVER=dummy exec "$(program_of "$1")") > "$dir/output.txt" 2>&1 &
    program=$!
    sleep 6
    if [ "$2" = scrolling ]; then
        window=$(DISPLAY=$display xdotool search --sync --onlyvisible --pid "$program" | head -1)
        DISPLAY=$display xdotool windowactivate --sync "$window" key F8 > /dev/null 2>&1 || true
        sleep 2
        # The picture must move: two dumps of the window a moment apart differ.
        DISPLAY=$display xwd -silent -id "$window" -out "$dir/a.xwd" 2> /dev/null || true
        sleep 0.5
        DISPLAY=$display xwd -silent -id "$window" -out "$dir/b.xwd" 2> /dev/null || true
        if cmp -s "$dir/a.xwd" "$dir/b.xwd"; then
            echo "desktop_cpu: $1: the picture does not scroll (F8 did not restore the snapshot?)" >&2
        fi
    fi
    if [ ! -e "/proc/$program/stat" ]; then
        echo "desktop_cpu: $1 did not keep running:" >&2
        cat "$dir/output.txt" >&2
        echo "-"
        return
    fi
    before=$(cpu_ticks "$program")
    sleep "$seconds"
    after=$(cpu_ticks "$program")
    # The previous program ignores SIGTERM (SDL's handlers): SIGKILL after a moment.
    kill "$program" 2> /dev/null || true
    sleep 1
    kill -9 "$program" 2> /dev/null || true
    wait "$program" 2> /dev/null || true
    program=""
    echo "$before $after $tick $seconds" | awk '{ printf "%.2f", ($2 - $1) / $3 / $4 * 100 }'
}

for scenario in idle scrolling; do
    o=$(measure "$old" "$scenario")
    n=$(measure "$new" "$scenario")
    echo "desktop_cpu: $scenario, 200 %, ${seconds} s: old $o % of a core, new $n % of a core"
done
echo "desktop_cpu: targets: idle <= 1.5 %, scrolling <= 3 %"
