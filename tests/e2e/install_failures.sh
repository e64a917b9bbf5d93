#!/usr/bin/env bash
# Installations that cannot go ahead end with the engine's message box over
# the hidden wizard and exit code 0, leaving nothing behind:
#  1. the folder exists already (a second installation);
#  2. the folder's parent does not exist (only one level is created);
#  3. the archive cannot be written into the new folder (the process may
#     write no file of that size): the box names the failed step, no finish
#     page is shown and the folder made for the installation is gone again.
#   install_failures.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
setup=${1:?path of the installer}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders

# expect_message_box TITLE NAME: the box with exactly that title, the wizard
# hidden; its "确认" is clicked and the installer ends with 0.
expect_message_box() {
    local box title
    box=$(settled_window '^(警告|安装失败)' 120)
    title=$(xdotool getwindowname "$box")
    [ "$title" = "$1" ] || fail "message box titled '$title', not '$1'"
    [ -z "$(xdotool search --all --onlyvisible --pid "$WIZARD_PID" --name "^$QN_MAIN_TITLE\$" 2>/dev/null)" ] ||
        fail "the wizard is still shown behind the message box"
    wait_still "$box"
    keep "$(shot "$box" "box-$2")" "$2"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    # "确认" is the only button: 70 x 24, 83 pixels in from the right edge and
    # 35 up from the bottom.
    click "$box" $((WIDTH - 83 + 35)) $((HEIGHT - 35 + 12))
    expect_exit_zero "$WIZARD_PID"
}

nothing_outside_the_folder() {
    [ ! -e "$E2E_DESKTOP/墨舟.lnk" ] || fail "a desktop shortcut was made"
    [ ! -e "$E2E_GROUP" ] || fail "a Start-menu group was made"
    ! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "an Uninstall key was written"
    ! reg_value "$QN_RUN_KEY" 墨舟 >/dev/null || fail "a Run value was written"
}

folder_exists=$'警告\r\n\r\n否者请先删除/删除此目录'

# 1: "D:\Quillnest" exists, with a file of the user's in it.
mkdir -p "$E2E_DRIVE_D/Quillnest"
echo mine >"$E2E_DRIVE_D/Quillnest/notes.txt"
start_wizard "$setup"
to_options_page
click "$WIZARD" "${INSTALL[@]}"
expect_message_box "$folder_exists" message-box
[ "$(ls -A "$E2E_DRIVE_D/Quillnest")" = notes.txt ] || fail "the existing folder was written to"
nothing_outside_the_folder

# 2: the parent of the folder is missing.
start_wizard "$setup"
to_options_page
type_path 'D:\Missing\Quillnest'
click "$WIZARD" "${INSTALL[@]}"
expect_message_box "$folder_exists" message-box-missing-parent
[ ! -e "$E2E_DRIVE_D/Missing" ] || fail "the missing parent was created"
nothing_outside_the_folder

# 3: files of at most 1 MB: the 4 MB archive cannot be written. Ignoring
# SIGXFSZ turns the signal into a failed write, as a full disk would give.
(
    trap '' XFSZ
    ulimit -f 1024
    start_wizard "$setup"
    to_options_page
    type_path 'D:\Small'
    click "$WIZARD" "${INSTALL[@]}"
    expect_message_box '安装失败' message-box-write-failed
)
[ ! -e "$E2E_DRIVE_D/Small" ] || fail "the folder of the failed installation is still there"
nothing_outside_the_folder
echo "install_failures: ok"
