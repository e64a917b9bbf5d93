# Shared by the scripts of unattended runs: a program run with its switches
# while the X server's window list is watched, and what an installation
# left on the machine, as one listing to compare.
. "$(dirname "${BASH_SOURCE[0]}")/lifecycle.bash"

# windows_now: the root window's children that the X server shows
# (viewable), one id a line; with "all", every child, shown or not.
windows_now() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        [ "${1:-}" = all ] || xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        echo "$id"
    done | sort
}

# run_unseen PROGRAM ARGUMENTS...: runs the program to its end while the
# window list is read over and over; fails when any window the list did not
# hold before was shown at any moment. Sets EXIT_CODE.
run_unseen() {
    local before seen id mapped=
    before=$(windows_now all)
    start_program "$@"
    local pid=$STARTED_PID
    while kill -0 "$pid" 2>/dev/null; do
        for id in $(comm -13 <(printf '%s\n' "$before") <(windows_now all)); do
            [[ " $mapped " == *" $id "* ]] && continue
            xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && mapped+=" $id"
        done
    done
    wait_exit "$pid"
    [ -z "$mapped" ] || fail "$(basename "$1") ${*:2} showed window(s):$mapped"
}

# run_logged NAME EXPECTED_CODE PROGRAM [ARGUMENTS...] -> LOG: PROGRAM with
# "/LOG=<logs>/NAME.log" (LOGS names the folder) and the arguments, unseen,
# must end with that code; the log is shown when it does not. LOG_ARGUMENT,
# when set, is written after "/LOG=" instead of the log's full path.
run_logged() {
    local name=$1 expected=$2
    shift 2
    LOG=${LOGS:?folder of the logs}/$name.log
    run_unseen "$1" "/LOG=${LOG_ARGUMENT:-$(win_path "$LOG")}" "${@:2}"
    [ "$EXIT_CODE" = "$expected" ] || fail "$name: exit code $EXIT_CODE, not $expected$(printf '\n')$(cat "$LOG" 2>/dev/null)"
}

# win_path UNIX_PATH: the path as Wine programs see it (the root is Z:).
win_path() {
    printf 'Z:%s' "${1//\//\\}"
}

# installation_listing UNIX_FOLDER: what an installation into that folder
# wrote, as text: every file and folder below it with its size and the MD5
# of its bytes (shortcuts by what they point to, as their bytes hold times),
# the desktop shortcut, the Start-menu group, the Uninstall key's values and
# the Run value.
installation_listing() {
    local file
    [ -d "$1" ] && tree "$1" || echo "no folder"
    [ -d "$1" ] && (cd "$1" && find . -type f ! -name '*.lnk' -exec md5sum {} + | LC_ALL=C sort -k 2)
    for file in "$1"/*.lnk "$E2E_DESKTOP/墨舟.lnk" "$E2E_GROUP"/*.lnk; do
        [ -f "$file" ] && printf '%s\t%s\n' "${file#"$E2E_DIR"}" "$(lnk "$file")"
    done
    [ -d "$E2E_GROUP" ] && ls -1 "$E2E_GROUP" || echo "no group"
    reg_values "$QN_UNINSTALL_KEY" | LC_ALL=C sort || echo "no uninstall key"
    reg_value "$QN_RUN_KEY" 墨舟 || echo "no run value"
}

# machine_listing: the whole D: drive and what an installation writes
# outside its folder, to see that a refused run wrote nothing.
machine_listing() {
    tree "$E2E_DRIVE_D"
    installation_listing /nonexistent
}

# log_has LOG TEXT...: every TEXT is on some line of the log (UTF-8).
log_has() {
    local log=$1 text
    shift
    [ -f "$log" ] || fail "no log $log"
    for text in "$@"; do
        grep -qF -- "$text" "$log" || fail "the log $(basename "$log") does not name '$text':$(printf '\n')$(cat "$log")"
    done
}
