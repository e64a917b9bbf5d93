# Shared by the scripts that drive the real installer under Xvfb. They run
# inside ./test's session: DISPLAY, the Wine variables and a persistent
# wineserver are already there.
set -euo pipefail
[ -z "${E2E_TRACE:-}" ] || set -x

# The product as the build describes it (cmake/ProductDescription.cmake): the
# wizard's title (QN_MAIN_TITLE) and what an installation writes (QN_ITEM_*).
. "${QN_BINARY_DIR:?the build tree of the programs under test}/generated/product.sh"

# The display scale the programs run at, in dots per inch: 96 unless a script
# runs on a copy of the prefix set to another (tests/e2e/lib/dpi.bash, which
# exports it for the scripts it runs). Positions the scripts give and read are
# in the programs' 96-dpi layout at every scale: clicks are made at the screen
# pixels a position lands on, and screenshots are taken at the window's size
# in layout pixels (screenshot_pixels keeps every pixel).
E2E_DPI=${QN_E2E_DPI:-96}

# px N: a layout coordinate as the screen pixel it lands on at E2E_DPI,
# rounded half up as the engine rounds it.
px() {
    echo $(((2 * $1 * E2E_DPI + 96) / 192))
}

# layout N: a length in screen pixels as layout pixels (rounded).
layout() {
    echo $(((2 * $1 * 96 + E2E_DPI) / (2 * E2E_DPI)))
}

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
    e2e_machine_cleanup
    rm -rf "$E2E_DIR"
}

# start_program PATH [ARGUMENTS...] -> sets STARTED_PID
start_program() {
    "$WINE" "$@" </dev/null >/dev/null 2>&1 &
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

# settled_window REGEX [timeout seconds] -> the id of the one visible window
# named REGEX, once it has looked the same several times in a row: the same
# X window, viewable, at the same place and size. Wine gives a window a new X
# window when it turns into a layered one (a visual with alpha), and the
# opening effect moves through several looks; an id taken before that can be
# gone by the next xdotool call (X error BadWindow). A user's eye waits the
# same way for a window to stand still.
settled_window() {
    local regex=$1 deadline=$((SECONDS + ${2:-30})) ids look previous="" same=0
    while :; do
        ids=$(windows_named "$regex")
        look=
        if [ -n "$ids" ] && [ "$(printf '%s\n' "$ids" | wc -l)" = 1 ] &&
            xwininfo -id "$ids" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            look="$ids $(xdotool getwindowgeometry "$ids" 2>/dev/null | tr -d '\n')"
        fi
        if [ -n "$look" ] && [ "$look" = "$previous" ]; then
            same=$((same + 1))
            if [ "$same" -ge 4 ]; then
                echo "$ids"
                return 0
            fi
        else
            same=0
        fi
        previous=$look
        [ "$SECONDS" -lt "$deadline" ] || fail "no settled window named '$regex'"
        sleep 0.05
    done
}

# wait_exit PID -> sets EXIT_CODE (not a subshell: only this shell can wait)
wait_exit() {
    EXIT_CODE=0
    wait "$1" || EXIT_CODE=$?
}

# wait_exit_within PID SECONDS WHAT -> sets EXIT_CODE, as wait_exit, or fails
# with WHAT when the process still runs after SECONDS.
wait_exit_within() {
    local deadline=$((SECONDS + $2))
    while kill -0 "$1" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$3"
        sleep 0.05
    done
    wait_exit "$1"
}

# screenshot_pixels WINDOW FILE: the window as the screen shows it.
screenshot_pixels() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

# screenshot WINDOW FILE: the window at its layout size, so that the layout
# positions of the scripts read it at every scale (at 96 dpi the screen's
# pixels themselves).
screenshot() {
    screenshot_pixels "$1" "$2"
    [ "$E2E_DPI" = 96 ] && return 0
    local width height
    read -r width height < <(identify -format '%w %h' "$2")
    mogrify -filter Box -resize "$(layout "$width")x$(layout "$height")!" "$2"
}

# press WINDOW KEY... : keyboard input to that window
press() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window"
    xdotool key "$@"
}

# key KEY...: keys as a user types them, to whatever has the keyboard focus.
key() {
    local k
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.15
    done
}

# wait_no_window TITLE_REGEX: every window of that title has closed.
wait_no_window() {
    local deadline=$((SECONDS + 30))
    while [ -n "$(windows_named "$1")" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "window '$1' did not close"
        sleep 0.05
    done
}

# activate WINDOW X Y : a click makes Wine take the window as its active one,
# which keyboard focus from X alone does not do for an unmanaged window.
# The click lands on whatever is on top there, so the window is raised first.
activate() {
    xdotool windowraise "$1"
    xdotool mousemove --window "$1" "$(px "$2")" "$(px "$3")" click 1
}

# ------------------------------------------------------------------ the machine
# What the installer writes lands in the shared test prefix; everything below
# is undone when the script ends (e2e_cleanup).

QN_UNINSTALL_KEY="HKLM\\$QN_ITEM_kUninstallKey"
QN_RUN_KEY="HKLM\\$QN_ITEM_kRunKey"

# The prefix's user folders, as Unix paths (the Desktop is a link to $HOME).
e2e_user_folders() {
    local users=$WINEPREFIX/drive_c/users profile
    for profile in "$users"/*; do
        [ "$(basename "$profile")" = Public ] || break
    done
    E2E_DESKTOP=$(readlink -f "$profile/Desktop")
    E2E_GROUP="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/${QN_ITEM_kStartMenuGroup//\\//}"
}

# e2e_drive_d: gives the prefix a D: drive, a link under dosdevices to a fresh
# folder of this run ($E2E_DRIVE_D), so "D:\Quillnest" can be installed into.
# Whatever D: was before comes back at the end.
e2e_drive_d() {
    local link=$WINEPREFIX/dosdevices/d:
    E2E_DRIVE_D=$E2E_DIR/drive-d
    mkdir -p "$E2E_DRIVE_D"
    E2E_SAVED_D=
    if [ -L "$link" ]; then E2E_SAVED_D=$(readlink "$link"); fi
    ln -sfn "$E2E_DRIVE_D" "$link"
    E2E_RESTORE_D=1
}

# e2e_forget_installation: removes what an installation left outside its
# folder: the registry entries, the desktop shortcut and the Start-menu group.
e2e_forget_installation() {
    "$WINE" reg delete "$QN_UNINSTALL_KEY" /f >/dev/null 2>&1 || true
    "$WINE" reg delete "$QN_RUN_KEY" /v "$QN_ITEM_kRunValue" /f >/dev/null 2>&1 || true
    e2e_user_folders
    rm -f "$E2E_DESKTOP/$QN_ITEM_kAppShortcut$QN_ITEM_kShortcutExtension"
    rm -rf "$E2E_GROUP"
}

e2e_machine_cleanup() {
    if [ -n "${E2E_RESTORE_D:-}" ]; then
        local link=$WINEPREFIX/dosdevices/d:
        rm -f "$link"
        [ -z "$E2E_SAVED_D" ] || ln -s "$E2E_SAVED_D" "$link"
    fi
    [ -z "${E2E_TOUCHES_MACHINE:-}" ] || e2e_forget_installation
}

# e2e_machine: a D: drive and a clean slate before and after the script.
e2e_machine() {
    e2e_drive_d
    E2E_TOUCHES_MACHINE=1
    e2e_forget_installation
}

# ------------------------------------------------------------------ registry

# reg_values KEY: "name<TAB>type<TAB>data" for every value of KEY, in UTF-8;
# nothing (and status 1) when the key is missing.
reg_values() {
    local out
    out=$("$WINE" reg query "$1" 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r') || return 1
    printf '%s\n' "$out" | sed -n 's/^    \(.*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1\t\2\t\3/p;s/^    \(.*\)    \(REG_[A-Z_]*\)$/\1\t\2\t/p'
}

# reg_value KEY NAME: the data of one value; status 1 when it is missing.
reg_value() {
    local line
    line=$(reg_values "$1" | awk -F '\t' -v name="$2" '$1 == name' | head -n 1)
    [ -n "$line" ] || return 1
    printf '%s\n' "$line" | cut -f 3-
}

# ------------------------------------------------------------------ screen

# click WINDOW X Y: a left click at window (layout) coordinates, after the
# pointer has rested there a moment, as a hand's would.
click() {
    xdotool mousemove --window "$1" "$(px "$2")" "$(px "$3")" sleep 0.2 click 1
}

# region_mean SHOT X Y W H: mean brightness 0..1 of a region of a screenshot.
region_mean() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -colorspace Gray -format '%[fx:mean]' info:
}

# region_distance SHOT REFERENCE X Y W H: normalised RMSE (0 identical, 1
# opposite) between the same region of two 450 x 340 pictures.
region_distance() {
    local a b
    a=$(mktemp --suffix=.png) b=$(mktemp --suffix=.png)
    convert "$1" -crop "${5}x${6}+${3}+${4}" +repage -alpha off "$a"
    convert "$2" -crop "${5}x${6}+${3}+${4}" +repage -alpha off "$b"
    compare -metric RMSE "$a" "$b" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
    rm -f "$a" "$b"
}

# less_than A B: whether the number A is below B.
less_than() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'
}
