#!/usr/bin/env bash
# compare.sh [N] [RUNS] [BENCH]: deletes N files into the Trash with the app's
# store and with `gio trash` (one call for all files), side by side, RUNS
# rounds; prints each round and the median ratio app/gio. Runs in $HOME so
# that both trashes are on the same file system as the files.
set -euo pipefail
n=${1:-1000}
runs=${2:-5}
bench=${3:-build/release/benchmarks/trash/trash_bench}
work=$(mktemp -d "$HOME/.norvo_trash_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
ratios=()
for ((r = 1; r <= runs; r++)); do
    rm -rf "$work/app" "$work/gio" "$work/xdg"
    mkdir -p "$work/app" "$work/gio/src"
    app=$("$bench" "$work/app" "$n" | sed -n 's/.*seconds=//p')
    for ((i = 0; i < n; i++)); do printf 'x\n' >"$work/gio/src/file$i.txt"; done
    start=$(date +%s.%N)
    # gio keeps its trash under XDG_DATA_HOME: a folder of our own, so the
    # user's real Trash is left alone.
    (cd "$work/gio/src" && XDG_DATA_HOME="$work/xdg" gio trash -- file*.txt)
    end=$(date +%s.%N)
    gio=$(echo "$end - $start" | bc -l)
    ratio=$(echo "$app / $gio" | bc -l)
    printf 'round %d: app %.3f s, gio %.3f s, ratio %.2f\n' "$r" "$app" "$gio" "$ratio"
    ratios+=("$ratio")
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR]=$1} END {printf "median ratio app/gio: %.2f\n", a[int((NR+1)/2)]}'
