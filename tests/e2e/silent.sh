#!/usr/bin/env bash
# The installer run unattended, as a deployment tool runs it:
#  1. "/S /D=D:\Silent Dir" installs exactly what a wizard installation by
#     clicks into the same folder installs (files and their bytes, shortcuts,
#     Uninstall key, Run value, configuration entry, compared as one
#     listing), with no window shown at any moment, exit code 0 and a log
#     naming every step;
#  2. again into that folder: code 3, nothing written;
#  3. "/S /NODESKTOP /NOSTARTMENU /NOAUTORUN" into the default folder
#     "D:\Quillnest": no desktop shortcut, Start-menu group, Run value or
#     configuration entry;
#  4. a folder on a missing drive (code 5, the reason in the log), an
#     unknown switch (code 1, the usage in the log) and a line without "/S"
#     (code 1): nothing written but the log;
#  5. while the wizard is open: code 2, nothing written.
#   silent.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/silent.bash"
setup=${1:?path of the installer}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders
LOGS=$E2E_DIR/logs
mkdir -p "$LOGS"
UNIX_DIR="$E2E_DRIVE_D/Silent Dir"

# silent_run NAME EXPECTED_CODE SWITCHES...: the installer with
# "/LOG=<logs>/NAME.log" and the switches, unseen, ending with that code.
silent_run() {
    run_logged "$1" "$2" "$setup" "${@:3}"
}

forget_all() {
    e2e_forget_installation
    rm -rf "$UNIX_DIR" "$E2E_DRIVE_D/Quillnest"
}

# ------------------------------------------------- 1: the same as by clicks
start_wizard "$setup"
to_options_page
type_path 'D:\Silent Dir'
click "$WIZARD" "${INSTALL[@]}"
wait_page "$WIZARD" 4 300
close_wizard
by_clicks=$(installation_listing "$UNIX_DIR")
grep -q 'Quillnest.exe' <<<"$by_clicks" || fail "the wizard installed nothing"
forget_all

silent_run full 0 '/S' '/D=D:\Silent Dir'
check_payload "$UNIX_DIR" 1 || fail "the payload in D:\\Silent Dir is not complete"
unattended=$(installation_listing "$UNIX_DIR")
[ "$unattended" = "$by_clicks" ] ||
    fail "the unattended installation differs from the one by clicks:$(printf '\n')$(diff <(echo "$by_clicks") <(echo "$unattended"))"
uninstall_key='SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quillnest'
steps=('ok      no other copy of the installer runs' 'ok      folder created: D:\Silent Dir'
    'ok      archive written: D:\Silent Dir\' 'ok      archive unpacked: 206 entries'
    'ok      archive deleted: D:\Silent Dir\' 'ok      shortcut: D:\Silent Dir\墨舟.lnk'
    'ok      shortcut: C:\users\' '\Desktop\墨舟.lnk'
    'ok      Start-menu group: ' '\墨舟\新浪微博.lnk' '\墨舟\官方网站.lnk' '\墨舟\卸载程序.lnk' '\墨舟\墨舟.lnk'
    "ok      registry value: $uninstall_key\\UninstallString = \"D:\\Silent Dir\\uninst.exe\""
    "ok      registry value: $uninstall_key\\EstimatedSize = $(estimated_size_kb)"
    'ok      registry value: software\microsoft\windows\CurrentVersion\Run\墨舟 = "D:\Silent Dir\Quillnest.exe"'
    'ok      configuration entry: D:\Silent Dir\config.ini [基本配置] 开机启动=真'
    'ok      installed into D:\Silent Dir' 'exit code 0')
for value in DisplayIcon DisplayName DisplayVersion Publisher URLInfoAbout InstallLocation; do
    steps+=("ok      registry value: $uninstall_key\\$value = ")
done
log_has "$LOG" "${steps[@]}"
! grep -q FAILED "$LOG" || fail "a step failed: $(grep FAILED "$LOG")"

# ------------------------------------------------ 2: the folder is taken
before=$(machine_listing)
silent_run again 3 '/S' '/D=D:\Silent Dir'
log_has "$LOG" 'FAILED  the folder holds an installation already: D:\Silent Dir'
[ "$(machine_listing)" = "$before" ] || fail "the refused run into a taken folder wrote something"
forget_all

# ------------------------------------------ 3: fewer options, default folder
silent_run fewer 0 '/NOAUTORUN' '/S' '/NOSTARTMENU' '/NODESKTOP'
check_payload "$E2E_DRIVE_D/Quillnest" 0 || fail "the payload in D:\\Quillnest is not complete, or config.ini changed"
[ ! -e "$E2E_DESKTOP/墨舟.lnk" ] || fail "/NODESKTOP: a desktop shortcut was made"
[ ! -e "$E2E_GROUP" ] || fail "/NOSTARTMENU: a Start-menu group was made"
! reg_value "$QN_RUN_KEY" 墨舟 >/dev/null || fail "/NOAUTORUN: a Run value was written"
[ "$(reg_value "$QN_UNINSTALL_KEY" UninstallString)" = '"D:\Quillnest\uninst.exe"' ] || fail "no Uninstall key"
log_has "$LOG" 'desktop shortcut no, Start-menu group no, start with Windows no' 'exit code 0'
! grep -qE 'configuration entry|Run\\|Start-menu group:' "$LOG" || fail "a left-out step is in the log"
forget_all

# ---------------------------------------------- 4: refused, nothing written
[ ! -e "$WINEPREFIX/dosdevices/q:" ] || fail "the prefix has a Q: drive"
before=$(machine_listing)
silent_run missing-drive 5 '/S' '/D=Q:\Quillnest'
log_has "$LOG" 'FAILED  folder cannot be used: Q:\Quillnest: no such drive' 'exit code 5'
silent_run bad-switch 1 '/S' '/NODESKTOP' '/QUIET' '/D=D:\Silent Dir'
log_has "$LOG" 'FAILED  bad command line: unknown switch: "/QUIET"' 'usage: Quillnest-Setup.exe /S' 'exit code 1'
silent_run not-silent 1 '/D=D:\Silent Dir'
log_has "$LOG" 'FAILED  bad command line: switches need /S'
[ "$(machine_listing)" = "$before" ] || fail "a refused run wrote something"

# ----------------------------------------------- 5: beside an open wizard
start_wizard "$setup"
LOG=$LOGS/running.log
"$WINE" "$setup" /S "/LOG=$(win_path "$LOG")" '/D=D:\Silent Dir' </dev/null >/dev/null 2>&1 || EXIT_CODE=$?
[ "${EXIT_CODE:-0}" = 2 ] || fail "beside the wizard: exit code ${EXIT_CODE:-0}, not 2"
log_has "$LOG" 'FAILED  another copy of the installer is running' 'exit code 2'
[ "$(windows_named "^$QN_MAIN_TITLE\$" | wc -l)" = 1 ] || fail "the refused run showed a window"
[ -z "$(windows_named '^警告：$')" ] || fail "the refused run showed the guard's box"
[ "$(machine_listing)" = "$before" ] || fail "the run beside the wizard wrote something"
close_wizard
echo "silent: ok"
