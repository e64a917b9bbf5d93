#!/usr/bin/env bash
# The uninstaller run unattended, as a deployment tool runs it, after an
# unattended installation into "D:\Quillnest" to which the user added a
# book of their own and in which they wrote on the sample chapter:
#  1. "uninst.exe /S": no window shown at any moment, no question; the
#     original waits for its temporary copy and is ended with 0 only once the
#     application and the Uninstall key are gone, the uninstaller going after
#     it; what
#     the wizard's uninstaller removes is gone (every other payload file and
#     folder, the shortcuts, the Uninstall key, the Run value), the user's
#     file and the changed chapter stay byte for byte; the log, named
#     relative to the caller's folder, names the steps of both processes;
#  2. while "Quillnest.exe" from the folder runs: code 3 once the wait is
#     over (not before), nothing removed, the program still running;
#  3. an unknown switch (code 1, the usage in the log) and a folder that
#     is not an installation (code 2): nothing removed;
#  4. with "Quillnest.exe" held open by another program: code 5, not 0; the
#     application, the uninstaller and the Uninstall key stay, the rest of the
#     payload goes, and the next run (1) finishes.
#   silent_uninstall.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/silent.bash"
setup=${1:?path of the installer}
helper=${QN_E2E_HELPER:?path of qn_e2e_helper.exe}
e2e_workdir
e2e_machine
e2e_user_folders
LOGS=$E2E_DIR/logs
mkdir -p "$LOGS"
APP=$E2E_DRIVE_D/Quillnest
UNINST=$APP/uninst.exe
# How long the uninstaller waits for a running application (SilentUninstall.h).
WAIT_S=10
# The temporary copies of this run are removed at the end, with the deletions
# they asked for at the next restart.
e2e_uninstaller_traces

# uninstall_unseen NAME EXPECTED_CODE [SWITCHES...]: PROGRAM (default the
# installation's uninst.exe) with "/LOG=<logs>/NAME.log" and the switches,
# unseen, ending with that code.
uninstall_unseen() {
    run_logged "$1" "$2" "${PROGRAM:-$UNINST}" "${@:3}"
}

"$WINE" "$setup" /S </dev/null >/dev/null 2>&1 || fail "the unattended installation failed"
[ -f "$UNINST" ] || fail "nothing installed"
mkdir -p "$APP/Book/我的作品"
printf '第一章\r\n' | iconv -f UTF-8 -t GBK >"$APP/Book/我的作品/我的书稿.txt"
CHAPTER="Book/示例作品/第一章 渡口.txt"
printf '第二章 夜航\r\n' | iconv -f UTF-8 -t GBK >>"$APP/$CHAPTER"
cp "$APP/$CHAPTER" "$E2E_DIR/chapter"
[ -f "$E2E_DESKTOP/墨舟.lnk" ] && [ -d "$E2E_GROUP" ] && reg_value "$QN_RUN_KEY" 墨舟 >/dev/null ||
    fail "the installation made no shortcuts or Run value"

# ------------------------------------------------------- 3: refused lines
before=$(machine_listing)
uninstall_unseen bad-switch 1 /S /NODESKTOP
log_has "$LOG" 'FAILED  bad command line: unknown switch: "/NODESKTOP"; nothing removed' 'usage: uninst.exe /S' \
    'exit code 1'
mkdir -p "$E2E_DRIVE_D/Other"
cp "$UNINST" "$E2E_DRIVE_D/Other/uninst.exe"
PROGRAM=$E2E_DRIVE_D/Other/uninst.exe uninstall_unseen not-installation 2 /S
log_has "$LOG" 'FAILED  not an installation: D:\Other: the Uninstall key does not name it; nothing removed' \
    'exit code 2'
rm -rf "$E2E_DRIVE_D/Other"
[ "$(machine_listing)" = "$before" ] || fail "a refused removal changed something"

# --------------------------------------------- 2: the application is running
start_program "$APP/Quillnest.exe"
application=$STARTED_PID
wait_for_windows '^墨舟$' 1
started=$SECONDS
uninstall_unseen running 3 /S
[ $((SECONDS - started)) -ge $WAIT_S ] || fail "gave up after $((SECONDS - started)) s, before the wait was over"
log_has "$LOG" "FAILED  Quillnest.exe from the folder still runs after $WAIT_S s; nothing removed" 'exit code 3'
[ "$(machine_listing)" = "$before" ] || fail "the removal beside the running application changed something"
kill -0 "$application" 2>/dev/null || fail "the application was ended"
kill "$application"
wait_exit "$application"
while [ -n "$(windows_named '^墨舟$')" ]; do sleep 0.05; done

# ----------------------------------- 4: the application cannot be deleted
# Another program holds "Quillnest.exe" open: the original ends with 5, and
# the uninstaller and the Uninstall key stay for another run.
hold_file 'D:\Quillnest\Quillnest.exe'
"$WINE" "$helper" exit-code Quillnest-uninst- 60 </dev/null >"$E2E_DIR/held-copy-code" 2>/dev/null &
watcher=$!
E2E_PIDS+=("$watcher")
uninstall_unseen held-application 5 /S
release_file
# Its copy has ended before the next run starts its own.
wait "$watcher" || true
[ "$(tr -d '\r' <"$E2E_DIR/held-copy-code")" = 5 ] || fail "the temporary copy ended with '$(cat "$E2E_DIR/held-copy-code")'"
log_has "$LOG" 'FAILED  could not be removed: D:\Quillnest\Quillnest.exe' 'exit code 5'
! grep -q 'the original ends with 0' "$LOG" || fail "the original was ended with 0: $(cat "$LOG")"
[ -f "$APP/Quillnest.exe" ] && [ -f "$UNINST" ] || fail "the application or the uninstaller went: $(tree "$APP")"
reg_value "$QN_UNINSTALL_KEY" UninstallString >/dev/null || fail "the Uninstall key went with the application there"
[ ! -e "$APP/data/词库.db" ] || fail "the rest of the payload stayed"

# --------------------------------------------------------- 1: the removal
"$WINE" "$helper" exit-code Quillnest-uninst- 60 </dev/null >"$E2E_DIR/copy-code" 2>/dev/null &
watcher=$!
E2E_PIDS+=("$watcher")
# The log named relative to the caller's current folder: the copy, which
# runs in a folder of its own, must go on in the same file.
cd "$LOGS"
LOG_ARGUMENT=removal.log uninstall_unseen removal 0 /S
cd - >/dev/null
# The original ended only once its copy had removed the application and the
# Uninstall key.
[ ! -e "$APP/Quillnest.exe" ] || fail "the original ended before its copy removed the application"
! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "the original ended before its copy removed the Uninstall key"
wait "$watcher" || true
[ "$(tr -d '\r' <"$E2E_DIR/copy-code")" = 0 ] || fail "the temporary copy ended with '$(cat "$E2E_DIR/copy-code")'"
[ "$(tree "$APP" | cut -f 1,2)" = "$(printf 'Book\td\nBook/我的作品\td\nBook/我的作品/我的书稿.txt\tf\nBook/示例作品\td\nBook/示例作品/第一章 渡口.txt\tf')" ] ||
    fail "left in the folder: $(tree "$APP")"
[ "$(iconv -f GBK -t UTF-8 <"$APP/Book/我的作品/我的书稿.txt")" = $'第一章\r' ] || fail "the user's file changed"
cmp -s "$APP/$CHAPTER" "$E2E_DIR/chapter" || fail "the changed sample chapter is not as the user left it"
[ ! -e "$E2E_DESKTOP/墨舟.lnk" ] || fail "the desktop shortcut stayed"
[ ! -e "$E2E_GROUP" ] || fail "the Start-menu group stayed"
! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "the Uninstall key stayed"
! reg_value "$QN_RUN_KEY" 墨舟 >/dev/null || fail "the Run value stayed"
log_has "$LOG" 'ok      installation found: D:\Quillnest' 'ok      handing over to a temporary copy' \
    'gone: D:\Quillnest\data\词库.db' 'gone: D:\Quillnest\墨舟.lnk' '\Desktop\墨舟.lnk' \
    'gone: HKEY_LOCAL_MACHINE\software\microsoft\windows\CurrentVersion\Run\墨舟' \
    "kept, changed since it was installed: D:\\Quillnest\\Book\\示例作品\\第一章 渡口.txt" \
    'stays: D:\Quillnest\Book' 'gone: D:\Quillnest\Quillnest.exe' \
    'gone: HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quillnest' \
    'ok      everything else removed, the application and the Uninstall key among them; the original ends with 0' \
    'gone: D:\Quillnest\uninst.exe' 'stays: D:\Quillnest' 'the folder stays with the files kept in it' 'exit code 0'
# The key and the application went before the hand-over, the uninstaller after it.
order=$(grep -nF -e 'gone: D:\Quillnest\Quillnest.exe' -e 'Uninstall\Quillnest' -e 'the original ends with 0' \
    -e 'gone: D:\Quillnest\uninst.exe' "$LOG" | cut -d: -f1 | tr '\n' ' ')
[ "$(printf '%s\n' $order | sort -n | tr '\n' ' ')" = "$order" ] && [ "$(printf '%s\n' $order | wc -l)" = 4 ] ||
    fail "the steps around the hand-over are out of order: $(cat "$LOG")"
! grep -q FAILED "$LOG" || fail "a step failed: $(grep FAILED "$LOG")"
echo "silent_uninstall: ok"
