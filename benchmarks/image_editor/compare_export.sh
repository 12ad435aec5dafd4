#!/usr/bin/env bash
# compare_export.sh [RUNS=5] [BUILD=the newest build folder with image_editor_bench]
# The editor's export against ImageMagick, side by side in one run: a
# 12-megapixel camera-like JPEG exported with one tune, one look, 20 pen
# strokes and 2 texts (fitted into 2000 × 2000, quality 90, 4:4:4) against
#   convert in.jpg -resize 2000x2000 -modulate 110,120 -quality 90 -sampling-factor 4:4:4 out.jpg
# Both are timed as whole program runs (start-up, reading and writing the
# files included). Rounds alternate which goes first so that drift of a
# shared machine hits both alike. Prints the medians and their ratio; fails
# above 1.0. Then reports the memory grown by opening a 24-megapixel photo
# (limit 3 × its decoded size) and the in-process benchmarks.
set -euo pipefail
runs=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$(ls -td "$here"/../../build/*/ 2>/dev/null | while read -r d; do
    [[ -x $d/benchmarks/image_editor/image_editor_bench ]] && { echo "$d"; break; }
done)}
bench=$build/benchmarks/image_editor/image_editor_bench
[[ -x $bench ]] || { echo "image_editor_bench not found; pass the build folder as the second argument" >&2; exit 1; }
[[ -n ${EPOCHREALTIME:-} ]] || { echo "needs bash >= 5" >&2; exit 1; }
# ImageMagick itself, not a wrapper in front of it, when both are there.
magick=$(command -v convert)
[[ -x /usr/bin/convert ]] && magick=/usr/bin/convert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" make-photo "$work/p12.jpg" 4000 3000
"$bench" make-photo "$work/p24.jpg" 6000 4000

seconds_of() {
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.3f", b - a}'
}
ours() { seconds_of "$bench" export "$work/p12.jpg" "$work/ours.jpg"; }
theirs() {
    seconds_of "$magick" "$work/p12.jpg" -resize 2000x2000 -modulate 110,120 -quality 90 \
        -sampling-factor 4:4:4 "$work/theirs.jpg"
}
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/side_by_side.sh"

# One unmeasured run of each warms the page cache.
ours >/dev/null; theirs >/dev/null

declare -a o t
for ((r = 0; r < runs; r++)); do
    if ((r % 2)); then y=$(theirs); x=$(ours); else x=$(ours); y=$(theirs); fi
    printf 'export round %d: ours %s s, ImageMagick %s s\n' "$((r + 1))" "$x" "$y"
    o+=("$x"); t+=("$y")
done
mo=$(printf '%s\n' "${o[@]}" | median)
mt=$(printf '%s\n' "${t[@]}" | median)
ratio=$(awk -v o="$mo" -v t="$mt" 'BEGIN{printf "%.2f", o / t}')
printf 'export: median of %d: ours %.3f s, ImageMagick %.3f s, ratio %s (limit 1.0)\n' "$runs" "$mo" "$mt" "$ratio"
failed=0
awk -v r="$ratio" 'BEGIN{exit !(r <= 1.0)}' || { echo "the export is slower than ImageMagick" >&2; failed=1; }

open=$("$bench" open "$work/p24.jpg" 2>/dev/null)
echo "open 24 megapixels: $open (limit ratio 3)"
awk -v l="$open" 'BEGIN{ match(l, /ratio=[0-9.]+/); r = substr(l, RSTART + 6, RLENGTH - 6); exit !(r <= 3) }' \
    || { echo "opening grew resident memory by more than 3x the decoded picture" >&2; failed=1; }

"$bench" --benchmark_repetitions=5 2>/dev/null | grep -E '_(median|mean|stddev) '
exit $failed
