#!/usr/bin/env bash
# The layering check against small planted trees: each wrong include is
# named with its reason, and a tree that follows the direction passes.
set -uo pipefail
check=${1:?path to check_layers.sh}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

plant() { mkdir -p "$tree/$(dirname "$1")" && printf '#include "%s"\n' "$2" >>"$tree/$1"; }
expect() { # expect <exit code> <line the check must print, or "">
    local out code
    out=$(bash "$check" "$tree" 2>&1); code=$?
    if [ "$code" != "$1" ] || { [ -n "$2" ] && ! grep -qxF "$2" <<<"$out"; }; then
        echo "FAILED: wanted exit $1 and line '$2'; got exit $code and:"; echo "$out"
        failures=$((failures + 1))
    fi
}

plant norvo_files/ui/files_view.cpp norvo_trash/services/trash.h
plant norvo_files/ui/files_view.cpp norvo_ui/controls/elided_label.h
plant norvo_filer/ui/grid.cpp norvo_filer/ui/private/card.h
plant norvo_palen_files/main.cpp norvo_files/ui/files_view.h
plant norvo_ui/controls/x.cpp platform/clock.h
expect 0 ""

plant norvo_trash/services/trash.cpp norvo_files/services/file_browser.h
expect 1 "norvo_trash/services/trash.cpp includes norvo_files/services/file_browser.h: trash may not depend on files"

rm -rf "$tree"/*; plant norvo_files/ui/files_view.cpp norvo_filer/services/photo_filer.h
expect 1 "norvo_files/ui/files_view.cpp includes norvo_filer/services/photo_filer.h: files may not depend on filer"

rm -rf "$tree"/*; plant norvo_ui/navigation/nav.cpp norvo_palen_files/main.h
expect 1 "norvo_ui/navigation/nav.cpp includes norvo_palen_files/main.h: kit may not depend on app root"

rm -rf "$tree"/*; plant norvo_palen_files/main.cpp norvo_filer/ui/private/card.h
expect 1 "norvo_palen_files/main.cpp includes norvo_filer/ui/private/card.h: a private folder of filer is for filer alone"

rm -rf "$tree"/*; plant norvo_files/services/walk.cpp norvo_files/ui/files_view.h
expect 1 "norvo_files/services/walk.cpp includes norvo_files/ui/files_view.h: a service may not depend on screens or the kit"

rm -rf "$tree"/*; plant norvo_filer/services/photo_filer.cpp norvo_ui/theme/icon_font.h
expect 1 "norvo_filer/services/photo_filer.cpp includes norvo_ui/theme/icon_font.h: a service may not depend on screens or the kit"

[ "$failures" = 0 ] && echo "layering check: every planted include judged right"
exit $((failures > 0))
