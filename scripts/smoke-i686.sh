#!/usr/bin/env bash
# Runs the shipped 32-bit installer, build/Quillnest-Setup.exe, as a user would
# start it and checks that it comes up: its main window appears with the right
# title, position and size, a screenshot goes to build/smoke-i686.png, and
# closing the window ends the program with exit code 0. Not part of ./test.
#
# It uses a 32-bit prefix of its own (build/smoke-i686/, made once and kept).
# Where the kernel runs no 32-bit code, every 32-bit process goes through
# qemu-i386-static (see below); everything is then very slow, so each wait is
# bounded by one deadline for the whole run (QN_SMOKE_MINUTES, 30 by default)
# instead of a timeout of its own.
#   scripts/smoke-i686.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
started=$EPOCHSECONDS
deadline=$((started + ${QN_SMOKE_MINUTES:-30} * 60))
expected_geometry="50,50,450,340"
# Where a click makes Wine take the window as its active one before alt+F4
# (X focus alone does not, without a window manager): in the caption strip.
activate_at=(225 8)

say() { printf 'smoke-i686 [%4ds]: %s\n' $((EPOCHSECONDS - started)) "$*"; }
fail() {
    say "FAIL: $*" >&2
    exit 1
}
# before_deadline WHAT: fails the run once the deadline has passed.
before_deadline() { [ "$EPOCHSECONDS" -lt "$deadline" ] || fail "out of time while $1"; }

# --- 32-bit code: natively, or through the emulator -------------------------
# Where the kernel runs no 32-bit code, i386 programs are handed to
# qemu-i386-static through binfmt_misc. On kernels that give each user
# namespace a binfmt_misc of its own (6.7 on), that registration is private:
# the run continues in a new user, mount and process namespace, and nothing
# else on the machine sees an emulator; when the run ends, the kernel ends
# every process left in its namespace (an emulated Wine process that has not
# reached the wineserver yet survives `wineserver -k`). Elsewhere it is registered machine-wide (root or
# sudo), for this run only, and removed on every way out; meanwhile every i386
# program on the machine goes through the emulator.
binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/qemu-i386
# The i386 ELF header (executables and shared objects), as qemu's own binfmt
# configuration writes it. F opens the emulator at registration, so the entry
# also serves programs started inside other roots.
registration=':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F'
emulator_state=none   # none | private | ours (registered here) | enabled-here | theirs
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
emulator_off() {
    case $emulator_state in
        ours) echo -1 | as_root tee "$entry" >/dev/null 2>&1 || true ;;
        enabled-here) echo 0 | as_root tee "$entry" >/dev/null 2>&1 || true ;;
    esac
    emulator_state=none
}
emulator_machine_wide() {
    [ -e "$binfmt/register" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt"
    if [ ! -e "$entry" ]; then
        printf '%s' "$registration" | as_root tee "$binfmt/register" >/dev/null
        emulator_state=ours
    elif grep -q '^enabled' "$entry"; then
        emulator_state=theirs   # someone else's: used, and left as it was found
    else
        echo 1 | as_root tee "$entry" >/dev/null
        emulator_state=enabled-here
    fi
}
private_binfmt_possible() {
    unshare --user --map-root-user --mount sh -c "mount -t binfmt_misc binfmt_misc $binfmt" 2>/dev/null
}

if [ "${QN_SMOKE_STAGE:-}" = private-emulator ]; then
    # Second stage, inside the new namespaces: the set-up and the build are done.
    mount -t binfmt_misc binfmt_misc "$binfmt"
    printf '%s' "$registration" >"$binfmt/register"
    emulator_state=private
    started=$QN_SMOKE_STARTED
    deadline=$QN_SMOKE_DEADLINE
    . "$root/scripts/wine-env.sh"
else
    "$root/scripts/setup.sh"
    . "$root/scripts/wine-env.sh"
    say "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
    # The product, built and copied as ./run does (nothing to do when current).
    "$root/scripts/build.sh" i686
    cp "$BUILD_DIR/i686/app/Quillnest-Setup.exe" "$BUILD_DIR/Quillnest-Setup.exe"
    # Decided before registering anything: with the emulator registered every
    # i386 program "runs", and only the kernel can tell.
    if [ "$("$root/scripts/test-arch.sh")" = i686 ]; then
        say "this machine runs 32-bit code natively"
    elif private_binfmt_possible; then
        export QN_SMOKE_STAGE=private-emulator QN_SMOKE_STARTED=$started QN_SMOKE_DEADLINE=$deadline
        exec unshare --user --map-root-user --mount --pid --fork --mount-proc bash "$0" "$@"
    else
        trap emulator_off EXIT
        emulator_machine_wide
    fi
fi
# The wizard's title (QN_MAIN_TITLE), as the build describes the product.
. "$BUILD_DIR/i686/generated/product.sh"
title=$QN_MAIN_TITLE
[ "$emulator_state" = none ] ||
    say "no 32-bit code here: every 32-bit process goes through qemu-i386-static (binfmt_misc: $emulator_state)"

installer=
cleanup() {
    local status=$?
    [ -n "$installer" ] && kill "$installer" 2>/dev/null || true
    declare -F qn_session_stop >/dev/null && qn_session_stop
    emulator_off
    say "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
/usr/lib/wine/wine --version >/dev/null 2>&1 || fail "the i386 Wine loader does not start"

# --- the 32-bit prefix, made once ---------------------------------------------
export QN_TEST_ARCH=i686 QN_WINE_DIR=$BUILD_DIR/smoke-i686
. "$root/scripts/wine-env.sh"
if [ ! -f "$WINEPREFIX/.project-ready" ]; then
    say "creating the 32-bit prefix $WINEPREFIX (minutes under the emulator)"
fi
mark=$EPOCHSECONDS
before_deadline "starting"
timeout $((deadline - EPOCHSECONDS)) "$root/scripts/wine-prefix.sh" || fail "the 32-bit prefix could not be made in time"
say "prefix ready after $((EPOCHSECONDS - mark)) s"

# --- start the installer and wait for its window ------------------------------
. "$root/scripts/session.sh"
QN_WARM_UP=0 qn_session_start
trap cleanup EXIT   # the session set its own; ours stops it too
mkdir -p "$BUILD_DIR/logs"
log=$BUILD_DIR/logs/smoke-i686.log
mark=$EPOCHSECONDS
"$WINE" "$BUILD_DIR/Quillnest-Setup.exe" </dev/null >"$log" 2>&1 &
installer=$!
say "started build/Quillnest-Setup.exe (process $installer)"
window=
until window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) && [ -n "$window" ]; do
    kill -0 "$installer" 2>/dev/null || { tail -n 20 "$log" >&2; fail "Quillnest-Setup.exe ended before its window appeared"; }
    before_deadline "waiting for the window"
    sleep 0.5
done
say "window after $((EPOCHSECONDS - mark)) s"

# --- title, position, size ------------------------------------------------------
count=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l)
[ "$count" = 1 ] || fail "expected one window titled '$title', found $count"
name=$(xdotool getwindowname "$window")
[ "$name" = "$title" ] || fail "window title is '$name', expected '$title'"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "$expected_geometry" ] ||
    fail "window at ($X, $Y), $WIDTH x $HEIGHT; expected (x, y, width, height) = ($expected_geometry)"
say "title '$name', at ($X, $Y), $WIDTH x $HEIGHT"

# --- screenshot, once the picture holds still -----------------------------------
# Whatever the window draws: the first of two grabs two seconds apart that
# match (an opening effect can take long under the emulator), or the last one
# after a minute of change (a blinking caret never holds still).
shot=$BUILD_DIR/smoke-i686.png
previous=$(mktemp --suffix=.png)
grab() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"; }
grab "$previous"
settled=
for _ in $(seq 1 30); do
    sleep 2
    grab "$shot"
    [ "$(compare -metric AE "$previous" "$shot" null: 2>&1 || true)" = 0 ] && { settled=1; break; }
    cp "$shot" "$previous"
done
rm -f "$previous"
if [ -n "$settled" ]; then
    say "screenshot in build/smoke-i686.png"
else
    say "screenshot in build/smoke-i686.png (the picture was still changing after a minute)"
fi

# --- close it: exit code 0 ------------------------------------------------------
mark=$EPOCHSECONDS
closed=
while [ -z "$closed" ]; do
    before_deadline "waiting for Quillnest-Setup.exe to end after alt+F4"
    xdotool windowraise "$window" mousemove --window "$window" "${activate_at[@]}" click 1 2>/dev/null || true
    xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null || true
    # Under the emulator the keys can arrive before Wine has made the window
    # active; give it a while, then press again.
    for _ in $(seq 1 240); do
        kill -0 "$installer" 2>/dev/null || { closed=1; break; }
        sleep 0.5
    done
done
code=0
wait "$installer" || code=$?
installer=
[ "$code" = 0 ] || fail "Quillnest-Setup.exe ended with exit code $code"
[ -z "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ] || fail "the window outlived its process"
say "closed after $((EPOCHSECONDS - mark)) s, exit code 0"
say "ok in $((EPOCHSECONDS - started)) s"
