# Shared by the scripts that follow an installation through its life:
# installing by clicks, the engine's message boxes of the installer and the
# uninstaller, the uninstaller started as the system starts it, and what an
# installation folder holds.
. "$(dirname "${BASH_SOURCE[0]}")/wizard.bash"

UNINST_TITLE="墨舟 卸载程序"
UNINST_BOX_TITLE="卸载 墨舟"

# The payload's entries as paths below the installation folder, from the
# archive the installer carries.
payload_paths() {
    python3 - "$QN_BINARY_DIR/resources/payload.zip" <<'PY'
import sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    name = info.filename.encode("cp437").decode("gbk") if not info.flag_bits & 0x800 else info.filename
    print(name.rstrip("/"))
PY
}

# tree DIR: every file and folder below DIR with its type and size, one a line.
tree() {
    (cd "$1" && find . -mindepth 1 -printf '%P\t%y\t%s\n' | LC_ALL=C sort)
}

# box_click BOX POSITION: a click on the engine message box's button at that
# place, 1 being the right-most.
box_click() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WIDTH=$(layout "$WIDTH") HEIGHT=$(layout "$HEIGHT")
    click "$1" $((WIDTH - 75 * $2 - 8 + 35)) $((HEIGHT - 35 + 12))
}

# installer_box PID -> BOX and BOX_TITLE: the one window of the installer
# process PID besides its wizard, once it stands still (the box's opening
# effect is over).
installer_box() {
    local deadline=$((SECONDS + 120)) ids id
    BOX=
    while [ -z "$BOX" ]; do
        ids=$(xdotool search --all --onlyvisible --pid "$1" --name '.' 2>/dev/null || true)
        for id in $ids; do
            [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$QN_MAIN_TITLE" ] || BOX=$id
        done
        [ -n "$BOX" ] || [ "$SECONDS" -lt "$deadline" ] || fail "no message box of the installer"
        [ -n "$BOX" ] || sleep 0.05
    done
    wait_still "$BOX"
    BOX_TITLE=$(xdotool getwindowname "$BOX")
}

# expect_installer_box TITLE: the installer's box shows with exactly TITLE.
expect_installer_box() {
    installer_box "$WIZARD_PID"
    [ "$BOX_TITLE" = "$1" ] || fail "message box titled '$BOX_TITLE', not '$1'"
}

# close_wizard: clicks the wizard's close button until the installer ends,
# and expects exit code 0. After an installation the button can let its
# first click go by (the wizard's own matter): a click is repeated when the
# process is still there a while later.
close_wizard() {
    local tries
    for tries in 1 2 3; do
        click "$WIZARD" "${CLOSE[@]}"
        for _ in $(seq 60); do
            kill -0 "$WIZARD_PID" 2>/dev/null || break 2
            sleep 0.05
        done
    done
    expect_exit_zero "$WIZARD_PID"
}

# start_uninstaller: the command in UninstallString, as the system starts it
# -> ORIGINAL (its process).
start_uninstaller() {
    local command
    command=$(reg_value "$QN_UNINSTALL_KEY" UninstallString) || fail "no UninstallString"
    [[ $command == \"*\" ]] || fail "UninstallString is not a quoted path: $command"
    start_program "${command:1:${#command}-2}"
    ORIGINAL=$STARTED_PID
}

# original_ended WHAT: waits up to a minute for the uninstaller started by
# start_uninstaller to end after WHAT, and expects exit code 0. An original
# that shows something else than the box a click was meant for (a refusal)
# never ends on that click, and the test says so instead of waiting forever.
original_ended() {
    local deadline=$((SECONDS + 60))
    while kill -0 "$ORIGINAL" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || fail "uninst.exe did not end after $1"
        sleep 0.05
    done
    wait_exit "$ORIGINAL"
    [ "$EXIT_CODE" = 0 ] || fail "uninst.exe ended with $EXIT_CODE after $1"
}

# uninstaller_box: waits for the uninstaller's message box -> BOX.
uninstaller_box() {
    wait_for_windows "^$UNINST_BOX_TITLE\$" 1 60
    BOX=$(windows_named "^$UNINST_BOX_TITLE\$" | head -n 1)
    wait_still "$BOX"
}

# uninstall_confirmed: the uninstaller from the Uninstall key, "是" in its
# confirmation, "确认" in its closing message; both of its processes end.
uninstall_confirmed() {
    start_uninstaller
    uninstaller_box
    box_click "$BOX" 2  # 是(&Y)
    original_ended 是
    uninstaller_box
    box_click "$BOX" 1  # 确认
    local deadline=$((SECONDS + 60))
    while [ -n "$(windows_named "^$UNINST_TITLE\$")" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the uninstaller's window stayed"
        sleep 0.05
    done
}

# hold_file WINDOWS_PATH -> HOLD_WRITER, HOLDER: the test helper program holds
# the file open, as another program using it would, until release_file;
# returns once it holds it. The helper holds the file until its input ends.
# The input's writing end is a sleep's, not this shell's: every program
# started from here on would inherit a descriptor of ours, and with it keep
# the file held.
hold_file() {
    local helper=${QN_E2E_HELPER:?path of qn_e2e_helper.exe} input=$E2E_DIR/hold-input held=$E2E_DIR/held
    local deadline=$((SECONDS + 60))
    mkfifo "$input"
    sleep 3600 >"$input" &
    HOLD_WRITER=$!
    E2E_PIDS+=("$HOLD_WRITER")
    "$WINE" "$helper" hold "$1" <"$input" >"$held" 2>/dev/null &
    HOLDER=$!
    E2E_PIDS+=("$HOLDER")
    # Quiet while the helper has not yet made its output file.
    until grep -qs held "$held"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the file was not held"
        sleep 0.05
    done
}

# release_file: the held file is let go, and its helper has ended.
release_file() {
    kill "$HOLD_WRITER"
    wait "$HOLDER" || true
}

# The key whose PendingFileRenameOperations value lists what the next
# restart deletes.
PENDING_KEY='HKLM\System\CurrentControlSet\Control\Session Manager'

# e2e_uninstaller_traces -> WIN_TEMP, TEMP_DIR: the prefix's temporary folder,
# where the uninstaller puts its temporary copies, as Wine gives it to
# programs (C:\...) and as a Unix path. When the script ends, the copies made
# from now on are removed, and the deletions they asked for at the next
# restart with them, unless some were asked for before; then e2e_cleanup
# runs. Call it after e2e_workdir: it takes the script's EXIT trap over.
e2e_uninstaller_traces() {
    WIN_TEMP=$("$WINE" cmd /c echo %TEMP% </dev/null 2>/dev/null | tr -d '\r')
    TEMP_DIR=$WINEPREFIX/$(printf '%s' "$WIN_TEMP" | sed 's|^[Cc]:|drive_c|; s|\\|/|g')
    E2E_PENDING_BEFORE=$("$WINE" reg query "$PENDING_KEY" /v PendingFileRenameOperations >/dev/null 2>&1 && echo yes || true)
    touch "$E2E_DIR/started"
    trap e2e_uninstaller_cleanup EXIT
}

e2e_uninstaller_cleanup() {
    find "$TEMP_DIR" -maxdepth 1 -name 'Quillnest-uninst-*' -newer "$E2E_DIR/started" -exec rm -rf {} + 2>/dev/null || true
    [ -n "$E2E_PENDING_BEFORE" ] || "$WINE" reg delete "$PENDING_KEY" /v PendingFileRenameOperations /f >/dev/null 2>&1 || true
    e2e_cleanup
}

# install_without_room SETUP: the wizard of SETUP, on its options page, told
# to install into "D:\Small" while this shell may write no file over 1 MB:
# the archive cannot be written. Ignoring SIGXFSZ turns the signal into a
# failed write, as a full disk would give. The limit stays with the shell:
# call it in a subshell.
install_without_room() {
    trap '' XFSZ
    ulimit -f 1024
    start_wizard "$1"
    to_options_page
    type_path 'D:\Small'
    click "$WIZARD" "${INSTALL[@]}"
}
