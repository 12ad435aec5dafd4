#!/usr/bin/env bash
# compare_search.sh DIR NEEDLE [RUNS=5] [BENCH=path/to/folder_walk_bench]
# Times the Files tab's search walk against `fdfind -u NEEDLE DIR` on the same
# tree, side by side in each round (alternating who goes first, so drift of a
# shared machine hits both alike), and prints the median of the per-round
# ratios of whole-process wall times. A needle that matches nothing makes
# both read the whole tree.
set -euo pipefail
dir=${1:?usage: compare_search.sh DIR NEEDLE [RUNS] [BENCH]}
needle=${2:?usage: compare_search.sh DIR NEEDLE [RUNS] [BENCH]}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
bench=${4:-$(ls -t "$here"/../../build/*/benchmarks/folder_walk/folder_walk_bench 2>/dev/null | head -1)}
[[ -x $bench ]] || { echo "folder_walk_bench not found; pass it as the fourth argument" >&2; exit 1; }
command -v fdfind >/dev/null || { echo "fdfind is missing (apt-get install fd-find)" >&2; exit 1; }

wall() { local a b; a=$EPOCHREALTIME; "$@" >/dev/null 2>&1; b=$EPOCHREALTIME; awk -v a="$a" -v b="$b" 'BEGIN{printf "%.6f", b - a}'; }
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/side_by_side.sh"

echo "# ours: $("$bench" search "$dir" "$needle")"
echo "# fdfind -u: found=$(fdfind -u "$needle" "$dir" | wc -l)"
"$bench" search "$dir" "$needle" >/dev/null; fdfind -u "$needle" "$dir" >/dev/null # warm the caches
declare -a rr ours fds
for ((r = 0; r < runs; r++)); do
    if ((r % 2)); then
        tf=$(wall fdfind -u "$needle" "$dir"); to=$(wall "$bench" search "$dir" "$needle")
    else
        to=$(wall "$bench" search "$dir" "$needle"); tf=$(wall fdfind -u "$needle" "$dir")
    fi
    ours+=("$to"); fds+=("$tf")
    rr+=("$(awk -v x="$to" -v y="$tf" 'BEGIN{print x/y}')")
done
printf 'ours_seconds_median=%s fdfind_seconds_median=%s\n' \
    "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${fds[@]}" | median)"
printf 'ratio search/fdfind=%.3f (median of %d rounds; load: %s)\n' \
    "$(printf '%s\n' "${rr[@]}" | median)" "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
