#!/usr/bin/env bash
# Configures and builds a preset (dev by default); the full log goes to
# build/<preset>/build.log and is shown only when something fails.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
mkdir -p "build/$preset"
log="build/$preset/build.log"
if ! { cmake --preset "$preset" && cmake --build --preset "$preset"; } >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "Build failed; the whole log is in $log" >&2
    exit 1
fi
