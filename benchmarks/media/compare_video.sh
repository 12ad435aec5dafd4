#!/usr/bin/env bash
# compare_video.sh [RUNS=5] [BUILD=the newest build folder with video_bench]
# The video operations against FFmpeg run by hand, side by side in one run:
# - trimVideo of 8 minutes out of a 10-minute 1280 × 720 clip against the
#   same `ffmpeg -ss … -to … -i … -c copy` argument list run by hand (limit
#   1.1), and, for reference, against a plain copy without its flags;
# - burnCaptions of a 3-minute 1280 × 720 clip with 30 caption lines against
#   one plain re-encode `ffmpeg -i clip -vf format=yuv420p -c:v mpeg4 -q:v 2
#   -an` (limit 1.15).
# Rounds alternate which goes first so that drift of a shared machine hits
# both alike. Prints the medians and their ratios; fails when a ratio is above
# its limit.
set -euo pipefail
runs=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$(ls -td "$here"/../../build/*/ 2>/dev/null | while read -r d; do
    [[ -x $d/benchmarks/media/video_bench ]] && { echo "$d"; break; }
done)}
bench=$build/benchmarks/media/video_bench
[[ -x $bench ]] || { echo "video_bench not found; pass the build folder as the second argument" >&2; exit 1; }
[[ -n ${EPOCHREALTIME:-} ]] || { echo "needs bash >= 5" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The operations write to the temporary folder's "camera" folder.
export TMPDIR=$work

make_clip() { # SECONDS PATH
    ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=1280x720:rate=30 \
        -f lavfi -i sine=frequency=440:sample_rate=44100 -t "$1" \
        -c:v mpeg4 -q:v 5 -c:a aac "$2"
}
make_clip 600 "$work/ten.mp4"
make_clip 180 "$work/three.mp4"

# seconds_of COMMAND...: wall-clock seconds of a hand run of FFmpeg. Its
# output from the round before goes first: ours always writes a new file.
seconds_of() {
    rm -f "$work/hand.mp4"
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.3f", b - a}'
}
ours_of() { # video_bench arguments
    "$bench" "$@" | sed -n 's/^seconds=\([0-9.]*\).*/\1/p'
    rm -rf "$work/camera"
}
theirs="by hand"
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/side_by_side.sh"

hand_trim() { seconds_of ffmpeg -nostdin -y -ss 60.000 -to 540.000 -i "$work/ten.mp4" -c copy "$work/hand.mp4"; }
# The very argument list trimVideo runs: what the app adds on top of FFmpeg.
# Its own flags (the metadata, and +faststart, which writes the file twice)
# are part of the operation, so the plain copy above is shown as well.
hand_trim_same() {
    seconds_of ffmpeg -nostdin -y -ss 60.000 -to 540.000 -i "$work/ten.mp4" -map 0:v:0 -map '0:a?' -c copy \
        -map_metadata 0 -movflags +faststart "$work/hand.mp4"
}
our_trim() { ours_of trim "$work/ten.mp4" 60 540; }
hand_burn() { seconds_of ffmpeg -nostdin -y -i "$work/three.mp4" -vf format=yuv420p -c:v mpeg4 -q:v 2 -an "$work/hand.mp4"; }
our_burn() { ours_of captions "$work/three.mp4" 30; }

# One unmeasured run of each warms the page cache.
hand_trim >/dev/null; our_trim >/dev/null

failed=0
compare "trim (same arguments)" 1.1 our_trim hand_trim_same
compare "trim (plain copy)" - our_trim hand_trim
compare captions 1.15 our_burn hand_burn
exit $failed
