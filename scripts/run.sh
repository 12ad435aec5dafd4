#!/usr/bin/env bash
# Installs what is missing, builds, and starts Norvo Palen Files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh dev
exec build/dev/norvo_palen_files "$@"
