#!/usr/bin/env bash
# compare_editor.sh [RUNS=5] [BUILD=the newest build folder with editor_bench]
# The video editor against plain tools, side by side in one run, on a
# 60-second 1920 × 1080 clip at 30 frames a second:
# - opening the editor until its first frame is painted, against a bare
#   QMediaPlayer with a QVideoWidget until its first frame (limit 1.5);
# - frames painted over 5 s of playback of a mirrored and turned preview
#   (reported: the clip has 30 a second);
# - Done with only a trim (10 s to 50 s): the result's video stream must be
#   the source's codec, copied, and its time against `ffmpeg -c copy` of the
#   same range run by hand (limit 1.2); trimVideo run alone is shown beside
#   it, to tell the editor's share from the operation's.
# Rounds alternate which goes first so that drift of a shared machine hits
# both alike. Prints the medians and their ratios; fails when a ratio is
# above its limit.
set -euo pipefail
runs=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$(ls -td "$here"/../../build/*/ "$here"/../../build/*/*/ 2>/dev/null | while read -r d; do
    [[ -x $d/benchmarks/video_editor/editor_bench ]] && { echo "$d"; break; }
done)}
bench=$build/benchmarks/video_editor/editor_bench
[[ -x $bench ]] || { echo "editor_bench not found; pass the build folder as the second argument" >&2; exit 1; }
[[ -n ${EPOCHREALTIME:-} ]] || { echo "needs bash >= 5" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

clip=$work/minute.mp4
ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=1920x1080:rate=30 \
    -f lavfi -i sine=frequency=440:sample_rate=44100 -t 60 \
    -c:v mpeg4 -q:v 5 -c:a aac "$clip"

. "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/side_by_side.sh"
field() { sed -n "s/^$1=\([^ ]*\).*/\1/p"; }
codec_of() { ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$1"; }

ours_open() { "$bench" open "$clip" 2>/dev/null | field seconds; }
bare_open() { "$bench" bare "$clip" 2>/dev/null | field seconds; }
ours_trim() {
    local out made
    # Each round starts from no draft and an empty work folder.
    rm -rf "$work/camera" "$work/drafts"
    out=$("$bench" trim "$clip" 10 50 2>/dev/null)
    made=$(printf '%s\n' "$out" | field made)
    [[ $(codec_of "$made") == "$(codec_of "$clip")" ]] || { echo "the trim re-encoded: $(codec_of "$made")" >&2; exit 1; }
    printf '%s\n' "$out" | field seconds
}
hand_trim() {
    rm -f "$work/hand.mp4"
    local t0=$EPOCHREALTIME
    ffmpeg -nostdin -y -ss 10.000 -to 50.000 -i "$clip" -c copy "$work/hand.mp4" >/dev/null 2>&1
    awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.3f", b - a}'
}

# One unmeasured run of each warms the page cache and the plug-ins' libraries.
ours_open >/dev/null; bare_open >/dev/null; hand_trim >/dev/null

failed=0
compare "open to first frame (vs QMediaPlayer + QVideoWidget)" 1.5 ours_open bare_open
for ((r = 0; r < runs; r++)); do
    "$bench" playback "$clip" 2>/dev/null | sed -n "s/^frames=/playback round $((r + 1)): /p"
done
compare "Done with a trim only (vs ffmpeg -c copy)" 1.2 ours_trim hand_trim
# How much of that is the trim operation itself, run alone in a process of its own.
ours_trim_operation() { rm -rf "$work/camera"; "$bench" trimop "$clip" 10 50 2>/dev/null | field seconds; }
compare "trimVideo alone, for reference (vs ffmpeg -c copy)" - ours_trim_operation hand_trim
echo "trim result codec: stream copy of $(codec_of "$clip")"
exit $failed
