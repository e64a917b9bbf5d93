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
#  5. while the wizard is open: code 2, nothing written;
#  6. folders the uninstaller would refuse: "C:\X\.." (the root of C:),
#     "D:\x\..", a trailing dot or space, device paths in other spellings
#     and a device name: code 5, the reason in the log, nothing written;
#  7. a folder holding another program's "uninst.exe": code 5, nothing
#     written, that program's file as it was;
#  8. an installation whose uninstaller is gone stops no other installation
#     (code 0 elsewhere, the key then names the new folder); one whose
#     application is gone still can be removed and stops one elsewhere (4)
#     and one into its own folder (3); with both gone, its own folder takes
#     the installation again (0);
#  9. a folder of the user's with a large config.ini of their own, while no
#     file may grow past 2400 KB: the configuration entry cannot be written,
#     and config.ini keeps every byte instead of being cut short.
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

# ---------------------------------- 6: what the uninstaller refuses, refused
before=$(machine_listing)
c_root=$(ls -A "$WINEPREFIX/drive_c" | LC_ALL=C sort)
while IFS='|' read -r -u 3 name folder reason; do
    silent_run "$name" 5 '/S' "/D=$folder"
    log_has "$LOG" "FAILED  folder cannot be used: $folder: $reason" 'exit code 5'
done 3<<'LIST'
c-root|C:\X\..|holds "." or "..", or a name ending in a dot or a space
d-root|D:\x\..|holds "." or "..", or a name ending in a dot or a space
trailing-dot|D:\Quillnest.|holds "." or "..", or a name ending in a dot or a space
trailing-space|D:\Quillnest |holds "." or "..", or a name ending in a dot or a space
device-slashes|//./D:/Quillnest|a device path, or holds characters or names no folder may have
globalroot|\\?\GLOBALROOT\Device\HarddiskVolume1\Quillnest|a device path, or holds characters or names no folder may have
console|D:\Apps\CONIN$|a device path, or holds characters or names no folder may have
LIST
[ "$(machine_listing)" = "$before" ] || fail "a refused folder was written to"
[ "$(ls -A "$WINEPREFIX/drive_c" | LC_ALL=C sort)" = "$c_root" ] || fail "something was written into C:\\"

# ---------------------------------- 7: another program's uninstaller
mkdir -p "$E2E_DRIVE_D/Other"
printf 'MZ another vendor' >"$E2E_DRIVE_D/Other/uninst.exe"
before=$(machine_listing)
silent_run other-program 5 '/S' '/D=D:\Other'
log_has "$LOG" "FAILED  folder cannot be used: D:\Other: it holds another program's uninst.exe" 'exit code 5'
[ "$(machine_listing)" = "$before" ] || fail "the folder of another program was installed into"
rm -rf "$E2E_DRIVE_D/Other"

# ---------------------------------- 8: an installation that lost a file
FIRST=$E2E_DRIVE_D/First
SECOND=$E2E_DRIVE_D/Second
silent_run first 0 '/S' '/D=D:\First'
rm "$FIRST/uninst.exe"
silent_run uninstaller-gone 0 '/S' '/D=D:\Second'
[ "$(reg_value "$QN_UNINSTALL_KEY" InstallLocation)" = 'D:\Second' ] || fail "the key does not name the new folder"
e2e_forget_installation
rm -rf "$FIRST" "$SECOND"

silent_run first-again 0 '/S' '/D=D:\First'
rm "$FIRST/Quillnest.exe"
before=$(machine_listing)
silent_run application-gone 4 '/S' '/D=D:\Second'
log_has "$LOG" 'FAILED  the product is installed in another folder: D:\First'
silent_run application-gone-same 3 '/S' '/D=D:\First'
[ "$(machine_listing)" = "$before" ] || fail "a refused run beside a removable installation wrote something"
rm "$FIRST/uninst.exe"
silent_run both-gone 0 '/S' '/D=D:\First'
[ -f "$FIRST/Quillnest.exe" ] && [ -f "$FIRST/uninst.exe" ] || fail "the folder was not installed into again"
e2e_forget_installation
rm -rf "$FIRST"

# ---------------------------------- 9: a kept config.ini and a failed write
KEPT=$E2E_DRIVE_D/Kept
mkdir -p "$KEPT"
# A file of the user's under the archive's name: the payload is unpacked
# from memory, so no file the installation writes reaches the limit but the
# new config.ini.
echo mine >"$KEPT/压缩文件.zip"
python3 - "$KEPT/config.ini" <<'PY'
import sys
lines = ["; 我的设置，逐行保留", "[基本配置]", "版本=1"] + ["备注%d=%s" % (i, "写作" * 20) for i in range(40000)]
open(sys.argv[1], "wb").write(("\r\n".join(lines) + "\r\n").encode("gbk"))
PY
[ "$(stat -c %s "$KEPT/config.ini")" -gt $((2400 * 1024)) ] || fail "config.ini is not larger than the limit"
cp "$KEPT/config.ini" "$E2E_DIR/config.before"
(
    trap '' XFSZ
    ulimit -f 2400
    silent_run kept-config 0 '/S' '/D=D:\Kept'
)
LOG=$LOGS/kept-config.log
log_has "$LOG" 'FAILED  configuration entry: D:\Kept\config.ini' 'exit code 0'
cmp -s "$KEPT/config.ini" "$E2E_DIR/config.before" || fail "config.ini changed: $(stat -c %s "$KEPT/config.ini") bytes"
[ "$(ls "$KEPT" | grep -c 'config\.ini\.')" = 0 ] || fail "a new config.ini was left beside the old one"
echo "silent: ok"
