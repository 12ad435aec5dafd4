#!/usr/bin/env bash
# compare.sh [PHOTOS] [FOLDERS] [BENCH]: makes a library of PHOTOS tiny JPEGs
# with EXIF dates in FOLDERS folders (once, kept in /tmp between runs), warms
# the file system with `find`, then lists it as the Photo Filer does: the
# first listing, a restart with the dates remembered, the memory held per
# item, and the grid's paint of a screenful. Beside it, `find` with the
# sizes and times of the same files, as a floor for walking them.
set -euo pipefail
photos=${1:-50000}
folders=${2:-1000}
bench=${3:-build/release/benchmarks/filer/library_bench}
here=$(cd "$(dirname "$0")" && pwd)
# As long a path as a home folder usually has ("/home/username"): the
# paths are most of what the listing holds.
home=/tmp/nlb-${photos}-${folders}
if [[ ! -f "$home/.made" ]]; then
    rm -rf "$home"
    mkdir -p "$home/Pictures" "$home/Videos"
    python3 "$here/make_library.py" "$home/Pictures" "$photos" "$folders"
    touch "$home/.made"
fi
find "$home/Pictures" -type f -printf '%s %T@\n' >/dev/null
start=$(date +%s.%N)
find "$home/Pictures" -type f -printf '%s %T@\n' >/dev/null
end=$(date +%s.%N)
printf 'find with sizes and times: %.3f s\n' "$(echo "$end - $start" | bc -l)"
"$bench" "$home"
