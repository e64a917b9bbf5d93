#!/usr/bin/env bash
# The installer as a user starts it: one window at (50, 50), 450 x 340, also
# while another vendor's "setup.exe" runs; a second copy under the same file
# name is refused with one message box and exit code 0 while the first keeps
# running; copies under other names, including a name that differs only in
# letter case, start; closing a window ends its copy with 0.
#   startup.sh INSTALLER_EXE   (QN_OTHER_SETUP: the stand-in "setup.exe")
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
setup=${1:?path of the installer}
other_setup=${QN_OTHER_SETUP:?path of the stand-in setup.exe}
name=$(basename "$setup")
e2e_workdir
mkdir -p "$E2E_DIR"/{vendor,first,second,upper,other}
cp "$other_setup" "$E2E_DIR/vendor/setup.exe"
cp "$setup" "$E2E_DIR/first/$name"
cp "$setup" "$E2E_DIR/second/$name"
cp "$setup" "$E2E_DIR/upper/${name^^}"
cp "$setup" "$E2E_DIR/other/${name%.exe} (1).exe"
shots=${QN_BINARY_DIR:-$E2E_DIR}/e2e
mkdir -p "$shots"

# Another program named "setup.exe" is running: not a copy of the installer.
start_program "$E2E_DIR/vendor/setup.exe"
vendor=$STARTED_PID
wait_for_windows "^other vendor's setup\$" 1

start_program "$E2E_DIR/first/$name"
first=$STARTED_PID
wait_for_windows "^($QN_MAIN_TITLE|警告：)\$" 1
[ -z "$(windows_named '^警告：$')" ] || fail "$name was refused while another setup.exe ran"
window=$(settled_window "^$QN_MAIN_TITLE\$")
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "50,50,450,340" ] || fail "main window at $X,$Y size ${WIDTH}x$HEIGHT"
screenshot "$window" "$shots/startup-main.png"

# Same file name from another folder: refused.
start_program "$E2E_DIR/second/$name"
second=$STARTED_PID
wait_for_windows '^警告：$' 1
[ "$(windows_named '^警告：$' | wc -l)" = 1 ] || fail "expected exactly one message box"
box=$(windows_named '^警告：$')
screenshot "$box" "$shots/startup-second-instance.png"
[ "$(windows_named "^$QN_MAIN_TITLE\$" | wc -l)" = 1 ] || fail "the refused copy opened a window"
press "$box" Return
# One box: the refused copy ends once it is answered, and no other is left.
wait_exit_within "$second" 30 "the refused copy still runs after its box was answered"
[ "$EXIT_CODE" = 0 ] || fail "the refused copy did not exit with 0"
deadline=$((SECONDS + 30))
while [ -n "$(windows_named '^警告：$')" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "a second message box is left"
    sleep 0.05
done
kill -0 "$first" 2>/dev/null || fail "the first copy did not survive the second start"
[ "$(windows_named "^$QN_MAIN_TITLE\$")" = "$window" ] || fail "the first copy's window changed"

# Names that differ, even only in case, are other programs to the guard.
start_program "$E2E_DIR/upper/${name^^}"
upper=$STARTED_PID
start_program "$E2E_DIR/other/${name%.exe} (1).exe"
other=$STARTED_PID
wait_for_windows "^$QN_MAIN_TITLE\$" 3
[ -z "$(windows_named '^警告：$')" ] || fail "a differently named copy was refused"

# Closing each window ends its own copy, and only that one, with 0; the
# other vendor's program runs on until its own window is closed.
# A press on the wizard's background starts the system's move loop; when the
# synthetic release slips past it under load, the loop swallows the next key
# until another click ends it. So alt+F4 is pressed again after a fresh click
# when the copy is still running several seconds later.
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* ]]
}
close_with_keys() {
    local pid=$1 window=$2 try waited
    for try in 1 2 3; do
        activate "$window" 225 170
        press "$window" alt+F4
        for waited in $(seq 100); do
            running "$pid" || return 0
            sleep 0.05
        done
    done
    fail "alt+F4 did not close the window of $pid"
}
for pid in "$upper" "$first" "$other"; do
    own=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$QN_MAIN_TITLE\$" 2>/dev/null | head -n 1)
    [ -n "$own" ] || fail "no window for process $pid"
    close_with_keys "$pid" "$own"
    wait_exit "$pid"
    [ "$EXIT_CODE" = 0 ] || fail "closing the window of $pid did not end it with 0"
done
kill -0 "$vendor" 2>/dev/null || fail "the other vendor's setup.exe ended with the installer"
vendor_window=$(windows_named "^other vendor's setup\$")
activate "$vendor_window" 120 40
press "$vendor_window" alt+F4
wait_exit "$vendor"
echo "startup: ok"
