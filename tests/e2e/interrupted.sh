#!/usr/bin/env bash
# An installation cut short, and the one installation a machine has:
#   - the installer killed right after unpacking (the archive gone, the payload
#     there, before its shortcuts and its full registration) leaves an
#     Uninstall key naming the folder;
#   - while that installation is there, a second one into another folder
#     is refused: the installer names the first folder and offers to stop;
#     "否" returns to the options page, "是" ends it with 0; nothing of the
#     second folder is created;
#   - the uninstaller started from the key removes the cut-short
#     installation completely: folder, key and all.
#   interrupted.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/lifecycle.bash"
setup=${1:?path of the installer}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders

APP=$E2E_DRIVE_D/First

# ------------------------------------------------------------------ killed after unpacking
start_wizard "$setup"
to_options_page
type_path 'D:\First'
click "$WIZARD" "${INSTALL[@]}"
# The moment the archive has been unpacked and deleted: the payload's
# programs are there and the archive is not. The process is frozen at once,
# then killed, as a power cut would end it.
pid=$(xdotool getwindowpid "$WIZARD")
deadline=$((SECONDS + 600))
until [ -f "$APP/Quillnest.exe" ] && [ -f "$APP/uninst.exe" ] && [ ! -e "$APP/压缩文件.zip" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the payload was never unpacked"
    sleep 0.005
done
kill -STOP "$pid"
kill -KILL "$pid"
wait_exit "$WIZARD_PID"
reg_values "$QN_UNINSTALL_KEY" >"$E2E_DIR/key-at-kill" || true
[ "$(reg_value "$QN_UNINSTALL_KEY" InstallLocation)" = 'D:\First' ] ||
    fail "after the kill the Uninstall key is: $(cat "$E2E_DIR/key-at-kill")"

# ------------------------------------------------------------------ a second installation elsewhere
start_wizard "$setup"
to_options_page
type_path 'D:\Second'
click "$WIZARD" "${INSTALL[@]}"
expect_installer_box 已安装墨舟
keep "$(shot "$BOX" box-other-installation)" message-box-other-installation
box_click "$BOX" 1  # 否(&N)
wait_page "$WIZARD" 2
[ ! -e "$E2E_DRIVE_D/Second" ] || fail "the second folder was created"
click "$WIZARD" "${INSTALL[@]}"
expect_installer_box 已安装墨舟
box_click "$BOX" 2  # 是(&Y)
expect_exit_zero "$WIZARD_PID"
[ ! -e "$E2E_DRIVE_D/Second" ] || fail "the second folder was created"
[ "$(reg_value "$QN_UNINSTALL_KEY" InstallLocation)" = 'D:\First' ] || fail "the Uninstall key was taken over"

# ------------------------------------------------------------------ the cut-short installation removed
uninstall_confirmed
[ ! -e "$APP" ] || fail "left of the cut-short installation: $(tree "$APP")"
! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "the Uninstall key stayed"
[ ! -e "$E2E_DESKTOP/墨舟.lnk" ] && [ ! -e "$E2E_GROUP" ] || fail "shortcuts stayed"
echo "interrupted: ok"
