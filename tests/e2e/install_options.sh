#!/usr/bin/env bash
# Installations with fewer options, and the ends a user can choose instead of
# "立即体验软件":
#  1. Every option unticked (the uninstall registration cannot be): only the
#     folder's shortcut and the Uninstall key are written, config.ini stays
#     as the payload has it, no Run value; closing the finish page ends the
#     installer with 0 and starts nothing.
#  2. Closing the wizard while it installs ends it with 0.
#   install_options.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
setup=${1:?path of the installer}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders

start_wizard "$setup"
to_options_page
for box in DESKTOP START_MENU UNINSTALL STARTUP; do
    point=${box}[@]
    click "$WIZARD" "${!point}"
done
for box in desktop start_menu startup; do wait_glyph "$WIZARD" "$box" unchecked; done
[ "$(glyph_state "$(shot "$WIZARD" options)" uninstall)" = checked ] || fail "程序注册表 was cleared"
click "$WIZARD" "${INSTALL[@]}"
wait_page "$WIZARD" 4 300

check_payload "$E2E_DRIVE_D/Quillnest" 0 || fail "the payload is not complete, or config.ini changed"
check_shortcut "$E2E_DRIVE_D/Quillnest/墨舟.lnk" 'D:\Quillnest\Quillnest.exe' "$(item kPublisherDescription)"
[ ! -e "$E2E_DESKTOP/墨舟.lnk" ] || fail "a desktop shortcut was made"
[ ! -e "$E2E_GROUP" ] || fail "a Start-menu group was made"
[ "$(reg_value "$QN_UNINSTALL_KEY" UninstallString)" = '"D:\Quillnest\uninst.exe"' ] || fail "no Uninstall key"
! reg_value "$QN_RUN_KEY" 墨舟 >/dev/null || fail "a Run value was written"

click "$WIZARD" "${CLOSE[@]}"
expect_exit_zero "$WIZARD_PID"
# What the installer asks the shell to start exists before the call that asks
# returns, so before the installer ends.
[ -z "$(own_processes 'Quillnest\.exe')" ] || fail "closing the finish page started the program"
wait_addresses_handed_on
[ -z "$(opened_urls)" ] || fail "closing the finish page opened $(opened_urls)"

# Closed in the middle of the installation (the first one deleted by hand
# before, else this one would be refused for it).
rm -rf "$E2E_DRIVE_D/Quillnest"
start_wizard "$setup"
to_options_page
type_path 'D:\Interrupted'
click "$WIZARD" "${INSTALL[@]}"
wait_page "$WIZARD" 3
click "$WIZARD" "${CLOSE[@]}"
expect_exit_zero "$WIZARD_PID"
echo "install_options: ok"
