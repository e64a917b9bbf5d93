# Shared by the scripts that drive the real installer under Xvfb. They run
# inside ./test's session: DISPLAY, the Wine variables and a persistent
# wineserver are already there.
set -euo pipefail
[ -z "${E2E_TRACE:-}" ] || set -x

QN_MAIN_TITLE="墨舟 v1.3.12.3"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A fresh folder under the session's TMPDIR, removed when the script ends.
e2e_workdir() {
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
    trap 'e2e_cleanup' EXIT
}

E2E_PIDS=()
e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$E2E_DIR"
}

# start_program PATH -> sets STARTED_PID
start_program() {
    "$WINE" "$1" </dev/null >/dev/null 2>&1 &
    STARTED_PID=$!
    E2E_PIDS+=("$STARTED_PID")
}

# windows_named REGEX -> visible window ids, one a line
windows_named() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}

# wait_for_windows REGEX COUNT [timeout seconds] -> polls until COUNT visible windows match
wait_for_windows() {
    local regex=$1 count=$2 timeout=${3:-30} waited=0
    while [ "$(windows_named "$regex" | wc -l)" -lt "$count" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -lt $((timeout * 20)) ] || fail "expected $count window(s) named '$regex'"
    done
}

# wait_exit PID -> sets EXIT_CODE (not a subshell: only this shell can wait)
wait_exit() {
    EXIT_CODE=0
    wait "$1" || EXIT_CODE=$?
}

# screenshot WINDOW FILE
screenshot() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

# press WINDOW KEY... : keyboard input to that window
press() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window"
    xdotool key "$@"
}

# activate WINDOW X Y : a click makes Wine take the window as its active one,
# which keyboard focus from X alone does not do for an unmanaged window.
# The click lands on whatever is on top there, so the window is raised first.
activate() {
    xdotool windowraise "$1"
    xdotool mousemove --window "$1" "$2" "$3" click 1
}
