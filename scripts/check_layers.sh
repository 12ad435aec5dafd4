#!/usr/bin/env bash
# Checks that every include in src/ follows the direction of the packages:
#   app root → feature packages (files, filer, editors)
#            → media, ffmpeg, trash, media library, permissions → kit → platform
# Feature packages never include each other, a service never includes a
# screen or the kit, and a private/ folder is seen only by its own package.
# Prints one line per include that goes the wrong way and fails if any does.
#   scripts/check_layers.sh [src folder]
set -euo pipefail
src=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}

# Each package folder: its name in messages, then the packages it may include
# besides itself. "norvo" is the engine's embedding and service interfaces.
rules='
platform            platform        |
engine              engine          | platform norvo
plugins             plug-ins        | norvo
norvo_ui            kit             | platform
norvo_media         media           | norvo_ui platform engine norvo
norvo_media_library media library   | norvo_media platform engine norvo
norvo_ffmpeg        ffmpeg          | norvo_media platform engine norvo
norvo_trash         trash           | norvo_ui platform
norvo_permissions   permissions     | norvo_ui platform
image_editor        image editor    | norvo_ui platform
norvo_files         files           | norvo_trash norvo_media norvo_media_library norvo_ui platform engine norvo
norvo_filer         filer           | norvo_trash norvo_media norvo_media_library norvo_ffmpeg norvo_ui platform engine norvo
norvo_video_editor  video editor    | norvo_trash norvo_media norvo_media_library norvo_ffmpeg norvo_ui platform engine norvo
norvo_photo_editor  photo editor    | image_editor norvo_media norvo_media_library norvo_ui platform engine norvo
norvo_palen_files   app root        | norvo_files norvo_filer norvo_video_editor norvo_photo_editor image_editor norvo_trash norvo_media norvo_media_library norvo_ffmpeg norvo_permissions norvo_ui platform engine norvo
app                 application     | norvo_palen_files engine platform norvo
host                program         | norvo
'

cd "$src"
grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][a-z_]+/' . |
awk -v rules="$rules" '
BEGIN {
    n = split(rules, lines, "\n")
    for (i = 1; i <= n; i++) {
        if (lines[i] !~ /\|/) continue
        split(lines[i], halves, "|")
        split(halves[1], head, " ")
        pkg = head[1]
        name = halves[1]; sub(/^[[:space:]]*[a-z_]+[[:space:]]+/, "", name); sub(/[[:space:]]+$/, "", name)
        label[pkg] = name
        allowed[pkg, pkg] = 1
        m = split(halves[2], may, " ")
        for (j = 1; j <= m; j++) allowed[pkg, may[j]] = 1
    }
    label["norvo"] = "engine interfaces"
    bad = 0
}
{
    # ./norvo_trash/services/trash.cpp:12:#include "norvo_files/services/file_browser.h"
    file = $0; sub(/^\.\//, "", file); sub(/:.*/, "", file)
    target = $0; sub(/^[^#]*#[[:space:]]*include[[:space:]]*[<"]/, "", target); sub(/[>"].*$/, "", target)
    from = file; sub(/\/.*/, "", from)
    to = target; sub(/\/.*/, "", to)
    if (!(from in label) || !(to in label)) next
    why = ""
    if (!((from, to) in allowed))
        why = label[from] " may not depend on " label[to]
    else if (from != to && target ~ /\/private\//)
        why = "a private folder of " label[to] " is for " label[to] " alone"
    else if (file ~ /\/services\// && (target ~ /\/ui\// || to == "norvo_ui"))
        why = "a service may not depend on screens or the kit"
    if (why != "") {
        printf "%s includes %s: %s\n", file, target, why
        bad = 1
    }
}
END { exit bad }
'
