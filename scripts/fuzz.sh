#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang's libFuzzer with the address
# sanitizer) and runs each in turn, on one core, from its hand-made seeds.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]
#
# 600 seconds each and every target by default. The seeds in
# fuzz/corpus/<target>/ are copied to build/fuzz/runs/<target>/corpus/, where
# the run adds what it finds, so the checkout stays as it is; a crashing,
# hanging or leaking input is kept in build/fuzz/runs/<target>/findings/.
# Prints each target's number of runs; ends with 1 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
if [ $# -gt 0 ]; then shift; fi
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
    echo "usage: scripts/fuzz.sh [seconds-per-target] [target...]" >&2
    exit 2
fi

build=build/fuzz
mkdir -p "$build"
log="$build/build.log"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if ! cmake --preset fuzz "${launcher[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "Configuring failed (libFuzzer comes with the clang package); the log is in $log" >&2
    exit 1
fi

targets=("$@")
if ((${#targets[@]} == 0)); then
    mapfile -t targets <"$build/fuzz/fuzzers.txt"
fi
for target in "${targets[@]}"; do
    if ! grep -qx "$target" "$build/fuzz/fuzzers.txt"; then
        echo "No fuzz target $target; there are: $(tr '\n' ' ' <"$build/fuzz/fuzzers.txt")" >&2
        exit 2
    fi
done
if ! cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >>"$log" 2>&1; then
    tail -n 80 "$log"
    echo "Build failed; the whole log is in $log" >&2
    exit 1
fi

failed=()
for target in "${targets[@]}"; do
    run="$build/runs/$target"
    rm -rf "$run"
    mkdir -p "$run/corpus" "$run/findings"
    if [ -d "fuzz/corpus/$target" ]; then
        cp -R "fuzz/corpus/$target/." "$run/corpus/"
    fi
    echo "== $target: ${seconds}s"
    status=0
    # One input taking 10 s is a hang: these readers take microseconds.
    "$build/fuzz/$target" "$run/corpus" \
        -max_total_time="$seconds" -timeout=10 -detect_leaks=1 -print_final_stats=1 \
        -artifact_prefix="$run/findings/" >"$run/fuzz.log" 2>&1 || status=$?
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$run/fuzz.log" | tail -n 1 || true)
    runs=$(sed -nE 's/^stat::number_of_executed_units:[[:space:]]*([0-9]+).*/\1/p' "$run/fuzz.log" | tail -n 1)
    [ -n "$done_line" ] && echo "$done_line"
    if ((status != 0)) || [ -n "$(ls -A "$run/findings")" ]; then
        grep -E 'ERROR: (Address|Leak)Sanitizer|ALARM: working on the last Unit|deadly signal|SUMMARY' \
            "$run/fuzz.log" | head -n 5 || true
        echo "$target: FAILED after ${runs:-?} runs (exit $status); input and log in $run/" >&2
        failed+=("$target")
    else
        echo "$target: ${runs:-?} runs, nothing found"
    fi
done

if ((${#failed[@]})); then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
