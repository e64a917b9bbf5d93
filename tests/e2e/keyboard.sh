#!/usr/bin/env bash
# The wizard with the keyboard, as a user without a mouse meets it, and two
# ways users press too much.
#  1. Keys only once the wizard is up (xdotool key without a window: the key
#     goes to the window that has the keyboard focus, as a user's does): the
#     agreement box has the focus from the start, its focus frame shown; Tab
#     to "用户协议" takes the frame along, Shift+Tab brings it back, Space
#     ticks the box; Tab to "用户协议",
#     Enter opens the viewer, Esc closes it; Tab to "下一步", Enter; the
#     options page starts in the path box with its text selected, so a
#     folder typed replaces it; Tab to the options, Space clears and ticks
#     them; Enter (on a check box) presses "开始安装"; on the finish page
#     Enter presses "立即体验软件". The installation is complete in the typed
#     folder with the options as left, the three addresses open, the program
#     starts from there, and the exit code is 0.
#  2. Installed with the mouse, Enter on the finish page launches: it never
#     runs the installation again (which would report the folder as existing).
#  3. A double click on "用户协议" (two clicks 80 ms apart) opens one viewer;
#     its close button closes it and the wizard takes clicks again.
#   keyboard.sh SETUP_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
setup=${1:?path of setup.exe}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders
VIEWER_TITLE='^用户协议$'

expect_three_addresses() {
    # The shell of the desktop hands each address on in a process of its own.
    for _ in $(seq 600); do [ "$(opened_urls | wc -l)" -ge 3 ] && break; sleep 0.05; done
    [ "$(opened_urls | sort)" = "$(printf '%s\n' "$(item kPublisherSiteUrl)" "$(item kMicroblogUrl)" "$(item kChatGroupUrl)" | sort)" ] ||
        fail "opened addresses: $(opened_urls)"
}

# ---------------------------------------------------------------- 1: keys only
mkdir -p "$E2E_DRIVE_D/Keys"
start_wizard "$setup"
[ "$(xdotool getwindowfocus)" = "$WIZARD" ] || fail "the wizard does not have the keyboard focus at start-up"

# The agreement box has the focus from the start, with its dashed frame
# round the caption; Tab takes the frame on to "用户协议" (the caption's area
# differs from how the page looked at start-up, the glyph does not), and
# Shift+Tab brings it back.
keep "$E2E_DIR/page-1.png" keyboard-agreement-focused
key Tab
moved=$(wait_changed "$WIZARD" agree-left "$E2E_DIR/page-1.png" 0.01 36 285 94 32)
[ "$(glyph_state "$moved" agree)" = unchecked ] || fail "Tab ticked the agreement box"
key shift+Tab
wait_alike "$WIZARD" agree-back "$E2E_DIR/page-1.png" 0.01 36 285 94 32 >/dev/null
key space
wait_glyph "$WIZARD" agree checked

key Tab Return
VIEWER=$(settled_window "$VIEWER_TITLE")
wait_still "$VIEWER"
first=$(shot "$VIEWER" viewer-first)
# The text has the focus: the arrow keys scroll it.
xdotool key --repeat 30 --delay 20 Down
wait_changed "$VIEWER" viewer-scrolled "$first" 0.02 25 80 380 230 >/dev/null
key Escape
wait_no_window "$VIEWER_TITLE"

key Tab Return
wait_page "$WIZARD" 2
keep "$(shot "$WIZARD" options-page)" keyboard-options

# The page starts in the path box, its text selected: what is typed replaces it.
xdotool type --delay 80 'D:\Keys\Quillnest'
# "选择", then the desktop box: cleared and ticked again; "开始菜单组件";
# "开机启动项" (the uninstall box is disabled and no stop): cleared.
key Tab Tab space
wait_glyph "$WIZARD" desktop unchecked
key space
wait_glyph "$WIZARD" desktop checked
key Tab Tab space
wait_glyph "$WIZARD" startup unchecked
keep "$(shot "$WIZARD" options-keyed)" keyboard-options-keyed
# Enter on a check box presses the page's main button, "开始安装".
key Return
wait_page "$WIZARD" 4 300
keep "$(shot "$WIZARD" finish-keyed)" keyboard-finish
key Return
expect_exit_zero "$WIZARD_PID"
wait_started_program 'D:\Keys\Quillnest'
expect_three_addresses
folder=$E2E_DRIVE_D/Keys/Quillnest
check_payload "$folder" 0 || fail "the payload in D:\\Keys\\Quillnest is not complete"
[ -f "$E2E_DESKTOP/墨舟.lnk" ] || fail "no desktop shortcut"
[ -f "$E2E_GROUP/墨舟.lnk" ] || fail "no Start-menu group"
[ "$(reg_value "$QN_UNINSTALL_KEY" InstallLocation)" = 'D:\Keys\Quillnest' ] || fail "Uninstall key: $(reg_values "$QN_UNINSTALL_KEY")"
! reg_value "$QN_RUN_KEY" 墨舟 >/dev/null || fail "a Run value although 开机启动项 was cleared"
echo "keys only: ok"

# ------------------------------------------- 2: Enter after a mouse installation
e2e_forget_installation
forget_urls
start_wizard "$setup"
to_options_page
click "$WIZARD" "${INSTALL[@]}"
wait_page "$WIZARD" 4 300
key Return
expect_exit_zero "$WIZARD_PID"
wait_started_program 'D:\Quillnest'
expect_three_addresses
echo "Enter after a mouse installation: ok"

# --------------------------------------------- 3: a double click on the link
start_wizard "$setup"
xdotool mousemove --window "$WIZARD" "${AGREEMENT_LINK[@]}" sleep 0.2 click --repeat 2 --delay 80 1
VIEWER=$(settled_window "$VIEWER_TITLE")
wait_still "$VIEWER"
input_handled "$VIEWER"
[ "$(windows_named "$VIEWER_TITLE" | wc -l)" = 1 ] || fail "a double click opened $(windows_named "$VIEWER_TITLE" | wc -l) viewers"
click "$VIEWER" "${CLOSE[@]}"
wait_no_window "$VIEWER_TITLE"
click "$WIZARD" "${AGREE[@]}"
wait_glyph "$WIZARD" agree checked
click "$WIZARD" "${CLOSE[@]}"
expect_exit_zero "$WIZARD_PID"
echo "keyboard: ok"
