#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the whole test suite.
# `scripts/test.sh asan` runs it under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
scripts/setup.sh
scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"
