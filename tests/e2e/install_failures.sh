#!/usr/bin/env bash
# Installations that cannot go ahead as asked:
#  1. the folder holds an installation already ("Quillnest.exe" is there):
#     the engine's message box over the hidden wizard, exit code 0, nothing
#     touched;
#  2. a folder that cannot be created or is no absolute path: a missing
#     parent, a missing drive, a relative path and a drive-relative one each
#     get a box with their own title, after which the options page is back
#     and nothing was written anywhere; the wizard then closes with 0;
#  3. the archive cannot be written into the new folder (the process may
#     write no file of that size): the box names the failed step, no finish
#     page is shown and the folder made for the installation is gone again.
#   install_failures.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/lifecycle.bash"
setup=${1:?path of the installer}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders

# expect_ending_box TITLE NAME: the box with exactly that title, the wizard
# hidden; its "确认" is clicked and the installer ends with 0.
expect_ending_box() {
    expect_installer_box "$1"
    [ -z "$(xdotool search --all --onlyvisible --pid "$WIZARD_PID" --name "^$QN_MAIN_TITLE\$" 2>/dev/null)" ] ||
        fail "the wizard is still shown behind the message box"
    keep "$(shot "$BOX" "box-$2")" "$2"
    box_click "$BOX" 1  # 确认
    expect_exit_zero "$WIZARD_PID"
}

nothing_outside_the_folder() {
    [ ! -e "$E2E_DESKTOP/墨舟.lnk" ] || fail "a desktop shortcut was made"
    [ ! -e "$E2E_GROUP" ] || fail "a Start-menu group was made"
    ! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "an Uninstall key was written"
    ! reg_value "$QN_RUN_KEY" 墨舟 >/dev/null || fail "a Run value was written"
}

# 1: "D:\Quillnest" holds an installation, and a file of the user's.
mkdir -p "$E2E_DRIVE_D/Quillnest"
echo mine >"$E2E_DRIVE_D/Quillnest/notes.txt"
echo program >"$E2E_DRIVE_D/Quillnest/Quillnest.exe"
start_wizard "$setup"
to_options_page
click "$WIZARD" "${INSTALL[@]}"
expect_ending_box $'警告\r\n\r\n否者请先删除/删除此目录' message-box
[ "$(ls -A "$E2E_DRIVE_D/Quillnest" | sort | tr '\n' ' ')" = "notes.txt Quillnest.exe " ] ||
    fail "the existing folder was written to"
nothing_outside_the_folder

# 2: one wizard, four folders it cannot use, each answered and sent back.
# The installer's current folder is this script's; a relative path would
# land there or in the prefix's C: drive.
for drive in q r s; do
    [ ! -e "$WINEPREFIX/dosdevices/$drive:" ] && break
done
[ ! -e "$WINEPREFIX/dosdevices/$drive:" ] || fail "no free drive letter"
snapshot() {
    find "$E2E_DRIVE_D" "$WINEPREFIX/drive_c" "$PWD" -maxdepth 1 -printf '%p\n' | LC_ALL=C sort
}
# Another vendor's program, installed into "D:\Other" with its uninstaller
# under the name ours has.
mkdir -p "$E2E_DRIVE_D/Other"
printf 'MZ another vendor' >"$E2E_DRIVE_D/Other/uninst.exe"
other_before=$(tree "$E2E_DRIVE_D/Other")
before=$(snapshot)
start_wizard "$setup"
to_options_page
while IFS='|' read -r -u 3 path title name; do
    type_path "$path"
    click "$WIZARD" "${INSTALL[@]}"
    expect_installer_box "$title"
    keep "$(shot "$BOX" "box-$name")" "message-box-$name"
    box_click "$BOX" 1  # 确认
    wait_page "$WIZARD" 2
    [ "$(snapshot)" = "$before" ] || fail "$path: something was written: $(diff <(echo "$before") <(snapshot) || true)"
    [ ! -e "$E2E_DRIVE_D/Missing" ] || fail "the missing parent was created"
    [ "$(tree "$E2E_DRIVE_D/Other")" = "$other_before" ] || fail "$path: D:\\Other was written to"
    nothing_outside_the_folder
done 3<<LIST
D:\\Missing\\Quillnest|上级目录不存在|missing-parent
${drive^^}:\\Quillnest|驱动器不存在|missing-drive
Quillnest|安装目录不完整|relative-path
D:Quillnest|安装目录不完整|drive-relative-path
D:\\x\\..|目录名称不明确|dot-dot
D:\\Quillnest.|目录名称不明确|trailing-dot
//./D:/Quillnest|目录名称无效|device-path
D:\\Other|目录中有其他程序|other-program
LIST
close_wizard

# 3: files of at most 1 MB: the 4 MB archive cannot be written.
(
    install_without_room "$setup"
    expect_ending_box '安装失败' message-box-write-failed
)
[ ! -e "$E2E_DRIVE_D/Small" ] || fail "the folder of the failed installation is still there"
nothing_outside_the_folder
echo "install_failures: ok"
