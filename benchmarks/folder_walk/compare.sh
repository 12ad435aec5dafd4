#!/usr/bin/env bash
# compare.sh DIR [RUNS=9] [BENCH=path/to/folder_walk_bench]
# Times the app's folder walk and listing against du on the same tree, side
# by side in each round (so drift of a shared machine hits both alike), and
# prints the median of the per-round ratios of whole-process wall times.
# Also checks the totals against find and du.
set -euo pipefail
dir=${1:?usage: compare.sh DIR [RUNS] [BENCH]}
runs=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
bench=${3:-$(ls -t "$here"/../../build/*/benchmarks/folder_walk/folder_walk_bench 2>/dev/null | head -1)}
[[ -x $bench ]] || { echo "folder_walk_bench not found; pass it as the third argument" >&2; exit 1; }
[[ -n ${EPOCHREALTIME:-} ]] || { echo "needs bash >= 5" >&2; exit 1; }

wall() { local a b; a=$EPOCHREALTIME; "$@" >/dev/null 2>&1; b=$EPOCHREALTIME; awk -v a="$a" -v b="$b" 'BEGIN{printf "%.6f", b - a}'; }
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/side_by_side.sh"

# Totals: ours against find (files) and du minus folder sizes (bytes).
ours=$("$bench" sizes "$dir")
files=$(find "$dir" -type f | wc -l)
bytes=$(find "$dir" -type f -printf '%s\n' | awk '{s+=$1} END{printf "%.0f", s}')
du_all=$(du -s --apparent-size -B1 "$dir" | cut -f1)
du_dirs=$(find "$dir" -type d -printf '%s\n' | awk '{s+=$1} END{printf "%.0f", s}')
du_links=$(find "$dir" -type l -printf '%s\n' | awk '{s+=$1} END{printf "%.0f", s}')
echo "# $dir: ours: $ours"
echo "# find: files=$files bytes=$bytes; du apparent minus folders and links: $((du_all - du_dirs - du_links))"
count=$("$bench" count "$dir" | sed 's/ bytes.*//')
[[ $ours == "files=$files bytes=$bytes "* && $count == "files=$files" ]] || { echo "TOTALS DIFFER" >&2; exit 1; }

# Warm the caches, then alternate who goes first.
du -s --apparent-size -B1 "$dir" >/dev/null; "$bench" sizes "$dir" >/dev/null
declare -a rs rc rl
for ((r = 0; r < runs; r++)); do
    if ((r % 2)); then
        tdu=$(wall du -s --apparent-size -B1 "$dir"); ts=$(wall "$bench" sizes "$dir"); tc=$(wall "$bench" count "$dir"); tl=$(wall "$bench" list "$dir")
    else
        tl=$(wall "$bench" list "$dir"); tc=$(wall "$bench" count "$dir"); ts=$(wall "$bench" sizes "$dir"); tdu=$(wall du -s --apparent-size -B1 "$dir")
    fi
    rs+=("$(awk -v x="$ts" -v y="$tdu" 'BEGIN{print x/y}')")
    rc+=("$(awk -v x="$tc" -v y="$tdu" 'BEGIN{print x/y}')")
    rl+=("$(awk -v x="$tl" -v y="$tdu" 'BEGIN{print x/y}')")
    dus+=("$tdu")
done
printf 'du_seconds_median=%s\n' "$(printf '%s\n' "${dus[@]}" | median)"
printf 'ratio sizes/du=%.3f  count/du=%.3f  list/du=%.3f  (median of %d rounds)\n' \
    "$(printf '%s\n' "${rs[@]}" | median)" "$(printf '%s\n' "${rc[@]}" | median)" \
    "$(printf '%s\n' "${rl[@]}" | median)" "$runs"
