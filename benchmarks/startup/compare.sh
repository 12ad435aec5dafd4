#!/usr/bin/env bash
# compare.sh [RUNS=10] [BUILD=the newest build folder with both programs]
# Launch to first frame on screen of the program against the floor, a
# minimal Qt Widgets program with a 1280 × 720 window and one label, side by
# side under a private Xvfb. Both write "startup: <ms> ms  first frame on
# screen" when NORVO_LOG_STARTUP holds the launch instant, taken by this
# script just before it starts them. Warm: one unmeasured run of each first;
# rounds alternate which goes first so that drift of a shared machine hits
# both alike. Prints both medians and their ratio; fails when the ratio is
# above 1.5.
set -euo pipefail
runs=${1:-10}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$(ls -td "$here"/../../build/*/ 2>/dev/null | while read -r d; do
    [[ -x $d/norvo_palen_files && -x $d/benchmarks/startup/startup_floor ]] && { echo "$d"; break; }
done)}
program=$build/norvo_palen_files
floor=$build/benchmarks/startup/startup_floor
[[ -x $program && -x $floor ]] || { echo "norvo_palen_files or startup_floor not found; pass the build folder as the second argument" >&2; exit 1; }
[[ -n ${EPOCHREALTIME:-} ]] || { echo "needs bash >= 5" >&2; exit 1; }
limit=1.5
deadline=30

work=$(mktemp -d)
xvfb=""
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts
# clients.
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 3>"$work/display" &
xvfb=$!
for ((i = 0; i < deadline * 10; i++)); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
export QT_QPA_PLATFORM=xcb

# first_frame PROGRAM: milliseconds from launch to its first frame on screen.
# The program's standard error comes through a pipe that the loop blocks on,
# so waiting costs no processor time that the program could use.
first_frame() {
    local fifo=$work/stderr line ms=""
    rm -f "$fifo"
    mkfifo "$fifo"
    NORVO_LOG_STARTUP=$EPOCHREALTIME "$1" >/dev/null 2>"$fifo" &
    local pid=$!
    while IFS= read -r -t "$deadline" line; do
        if [[ $line == startup:*"first frame on screen" ]]; then
            ms=$(awk '{print $2}' <<<"$line")
            break
        fi
    done <"$fifo"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n $ms ]] || { echo "no first frame from $1" >&2; return 1; }
    echo "$ms"
}
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/side_by_side.sh"

first_frame "$program" >/dev/null
first_frame "$floor" >/dev/null
declare -a ours base
for ((r = 0; r < runs; r++)); do
    if ((r % 2)); then
        b=$(first_frame "$floor"); o=$(first_frame "$program")
    else
        o=$(first_frame "$program"); b=$(first_frame "$floor")
    fi
    printf 'round %d: program %s ms, floor %s ms\n' "$((r + 1))" "$o" "$b"
    ours+=("$o")
    base+=("$b")
done
mo=$(printf '%s\n' "${ours[@]}" | median)
mb=$(printf '%s\n' "${base[@]}" | median)
ratio=$(awk -v o="$mo" -v b="$mb" 'BEGIN{printf "%.2f", o / b}')
printf 'median of %d: program %.1f ms, floor %.1f ms, ratio %s (limit %s)\n' "$runs" "$mo" "$mb" "$ratio" "$limit"
awk -v r="$ratio" -v l="$limit" 'BEGIN{exit !(r <= l)}' || { echo "program is more than ${limit}x the floor" >&2; exit 1; }
