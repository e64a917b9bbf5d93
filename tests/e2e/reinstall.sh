#!/usr/bin/env bash
# Uninstalling keeps the user's books, and installing again into the folder
# that kept them is possible by clicks, without losing a byte of them:
#   - an installation into "D:\Quillnest", then books of the user's own in
#     "Book\"; the uninstaller removes the rest and leaves "Book\";
#   - the user's own version of the sample chapter, under the payload's name;
#   - the installer into the same folder asks whether to install into it
#     anyway: "否" returns to the options page with nothing written;
#   - "是" installs: every other payload entry arrives with its bytes, the
#     user's files keep theirs, a message box before the finish page names
#     the file that was kept, and the Uninstall key lists it;
#   - the next uninstallation leaves the user's files again, the kept one
#     among them, and removes the rest.
#   reinstall.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/lifecycle.bash"
setup=${1:?path of the installer}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders

APP=$E2E_DRIVE_D/Quillnest
SAMPLE='Book/示例作品/第一章 渡口.txt'
MINE='Book/我的作品/我的书稿.txt'

# user_files: the user's two files with their bytes, as text to compare.
user_files() {
    sha256sum "$APP/$SAMPLE" "$APP/$MINE"
}

# ------------------------------------------------------------------ install, add books, uninstall
start_wizard "$setup"
to_options_page
click "$WIZARD" "${INSTALL[@]}"
wait_page "$WIZARD" 4 900
close_wizard
[ -f "$APP/Quillnest.exe" ] || fail "nothing installed"
mkdir -p "$APP/Book/我的作品"
printf '第一章\r\n我写的。\r\n' | iconv -f UTF-8 -t GBK >"$APP/$MINE"
uninstall_confirmed
[ -d "$APP" ] && [ -f "$APP/$MINE" ] || fail "the user's book did not stay"
[ ! -e "$APP/Quillnest.exe" ] || fail "the application stayed"
! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "the Uninstall key stayed"
# The user's own chapter under the sample's name.
mkdir -p "$APP/Book/示例作品"
printf '渡口，我改过的第一章。\r\n' | iconv -f UTF-8 -t GBK >"$APP/$SAMPLE"
books=$(user_files)
before=$(tree "$APP")

# ------------------------------------------------------------------ "否": back to the options page
start_wizard "$setup"
to_options_page
click "$WIZARD" "${INSTALL[@]}"
expect_installer_box 目录已存在
keep "$(shot "$BOX" box-existing-folder)" message-box-existing-folder
box_click "$BOX" 1  # 否(&N)
wait_page "$WIZARD" 2
[ "$(tree "$APP")" = "$before" ] || fail "否 changed the folder"
! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "否 wrote an Uninstall key"
[ ! -e "$E2E_DESKTOP/墨舟.lnk" ] || fail "否 made a desktop shortcut"

# ------------------------------------------------------------------ "是": installed beside the books
click "$WIZARD" "${INSTALL[@]}"
expect_installer_box 目录已存在
box_click "$BOX" 2  # 是(&Y)
expect_installer_box 保留的文件
keep "$(shot "$BOX" box-kept-files)" message-box-kept-files
box_click "$BOX" 1  # 确认
wait_page "$WIZARD" 4 900
close_wizard
[ "$(user_files)" = "$books" ] || fail "the user's files changed"
python3 - "$QN_BINARY_DIR/resources/payload.zip" "$APP" "$SAMPLE" <<'PY' || fail "the payload is not installed beside the user's files"
import os, sys, zipfile
archive, folder, kept = sys.argv[1], sys.argv[2], sys.argv[3]
z = zipfile.ZipFile(archive)
problems = []
for info in z.infolist():
    raw = info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
    name = raw.decode("gbk")
    path = os.path.join(folder, name)
    if name.endswith("/"):
        if not os.path.isdir(path):
            problems.append("missing folder " + name)
    elif name != kept and name != "config.ini" and (not os.path.isfile(path) or open(path, "rb").read() != z.read(info)):
        problems.append("missing or different: " + name)
for problem in problems[:20]:
    print(problem)
sys.exit(1 if problems else 0)
PY
[ -f "$APP/墨舟.lnk" ] || fail "no folder shortcut"
kept=$(reg_value "$QN_UNINSTALL_KEY" KeptFiles) || fail "the Uninstall key lists no kept files"
[ "$kept" = 'Book\示例作品\第一章 渡口.txt' ] || fail "kept files listed: $kept"
[ "$(reg_value "$QN_UNINSTALL_KEY" InstallLocation)" = 'D:\Quillnest' ] || fail "InstallLocation"

# ------------------------------------------------------------------ uninstalled again: the books stay
uninstall_confirmed
[ "$(user_files)" = "$books" ] || fail "the second uninstallation changed the user's files"
# (config.ini carries the installer's start-up entry, which makes it differ
# from the payload's; whether it stays is the uninstaller's matter.)
[ "$(tree "$APP" | cut -f 1,2 | grep -v '^config.ini')" = "$(printf 'Book\td\nBook/我的作品\td\nBook/我的作品/我的书稿.txt\tf\nBook/示例作品\td\nBook/示例作品/第一章 渡口.txt\tf')" ] ||
    fail "left after the second uninstallation: $(tree "$APP")"
! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "the Uninstall key stayed"
echo "reinstall: ok"
