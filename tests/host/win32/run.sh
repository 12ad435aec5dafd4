#!/usr/bin/env bash
# Runs the Windows program's tests under Wine.
#
#   run.sh WORK start         cross-build, start the Wine session, warm up
#   run.sh WORK case GROUP    run one group of the driver's checks
#   run.sh WORK stop          end the session
#   run.sh WORK all           all of it in one go
#
# WORK is a folder of the build tree: the Windows build, the Wine prefix and
# the session live there. One session (an X server of its own and one
# persistent wineserver) serves every group; without it each start of a
# Wine program would cost seconds. The session ends itself after a while
# even when nobody stops it, so a broken run never leaves it behind.
set -euo pipefail

work=$(mkdir -p "$1" && cd "$1" && pwd)
action=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
session=$work/session
build=$work/build

export LANG=C.UTF-8
export WINEDEBUG=-all
export WINEARCH=win64
export WINEPREFIX=$work/prefix
# No Mono or Gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

session_lifetime=900

die() {
    echo "run.sh: $*" >&2
    exit 1
}

wait_for() { # seconds, then a test command
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}

# Globals, not locals: the exit trap runs after keeper() has returned.
xvfb_pid=""
wineserver_pid=""

stop_all() {
    if [ -n "$wineserver_pid" ]; then
        # Ends every Wine process of the prefix, the system services too.
        timeout 20 wineserver -k >/dev/null 2>&1 || true
        kill "$wineserver_pid" 2>/dev/null || true
    fi
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -f "$session/ready"
}

# Wine keeps the server's socket in a folder named after the prefix's device
# and inode, under /tmp/.wine-UID or, with newer builds, a /tmp/wine-XXXXXX.
server_socket_exists() {
    local name socket
    name=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
    for socket in "/tmp/.wine-$(id -u)/$name/socket" /tmp/wine-*/"$name/socket"; do
        [ -S "$socket" ] && return 0
    done
    return 1
}

keeper() {
    # The X server picks a free display itself, so that others' servers on
    # the same machine never clash with this one.
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$session/display" \
        </dev/null >/dev/null 2>&1 &
    xvfb_pid=$!
    trap stop_all EXIT
    trap 'exit 0' TERM INT
    wait_for 30 test -s "$session/display" || exit 1
    export DISPLAY=":$(head -n1 "$session/display")"
    mkdir -p "$WINEPREFIX"
    wineserver -f -p </dev/null >/dev/null 2>&1 &
    wineserver_pid=$!
    # Ready once its socket is there; a Wine program started before that
    # would start a server of its own.
    wait_for 30 server_socket_exists || exit 1
    echo "export DISPLAY=$DISPLAY" >"$session/env"
    touch "$session/ready"
    local end=$((SECONDS + session_lifetime))
    while [ ! -e "$session/stop" ] && ((SECONDS < end)); do
        sleep 0.5
    done
}

stop() {
    [ -d "$session" ] || return 0
    touch "$session/stop"
    if [ -s "$session/pid" ]; then
        local pid
        pid=$(cat "$session/pid")
        if ! wait_for 30 bash -c "! kill -0 $pid 2>/dev/null"; then
            kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
        fi
    fi
    rm -rf "$session"
}

start() {
    command -v wine >/dev/null || die "wine is missing: run scripts/setup.sh"
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || die "mingw-w64 is missing: run scripts/setup.sh"

    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    [ -f "$build/CMakeCache.txt" ] ||
        cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64-posix.cmake" >/dev/null
    cmake --build "$build" -j2 >"$work/build.log" 2>&1 || { cat "$work/build.log"; die "the Windows build failed"; }

    stop
    mkdir -p "$session"
    setsid bash "$0" "$work" keeper </dev/null >/dev/null 2>&1 &
    echo $! >"$session/pid"
    wait_for 60 test -e "$session/ready" || die "the X server or wineserver did not start"
    # shellcheck disable=SC1091
    source "$session/env"

    # Wine's own services start with the first Wine program and outlive it,
    # holding its output open: whoever reads that output would wait for
    # them. They are started here with nothing to hold.
    if [ ! -e "$WINEPREFIX/.made" ]; then
        timeout 300 wineboot --init </dev/null >/dev/null 2>&1 || die "the Wine prefix could not be made"
        # A crash must fail the test, not wait for someone to close a dialog.
        timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            >/dev/null 2>&1
        touch "$WINEPREFIX/.made"
    else
        timeout 300 wineboot </dev/null >/dev/null 2>&1 || die "Wine did not start"
    fi
    # The first window of a session makes Wine start its desktop and load
    # its drivers, which takes longer than any test should wait.
    run_group WarmUp </dev/null >/dev/null 2>&1 || run_group WarmUp
}

run_group() {
    # shellcheck disable=SC1091
    source "$session/env"
    (cd "$build/bin" && timeout -k 5 110 wine win32_host_driver.exe "$1")
}

case "$action" in
keeper) keeper ;;
start) start ;;
stop) stop ;;
case)
    [ -e "$session/ready" ] || die "no Wine session: run '$0 $1 start' first"
    run_group "$3"
    ;;
all)
    trap stop EXIT
    start
    status=0
    for group in Start96Dpi Start144Dpi Arguments Messages TitleBarTheme Failures Console Resources; do
        run_group "$group" || status=1
    done
    exit $status
    ;;
*) die "unknown action $action" ;;
esac
