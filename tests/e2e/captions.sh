#!/usr/bin/env bash
# Every text the installer and the uninstaller show is drawn whole. Test
# builds of both programs (setup-captions.exe, uninst-captions.exe: the
# programs with a check linked in, tests/e2e/probes/CaptionCheck.cpp) measure,
# inside their own windows, each shown text with its element's own font and
# format in the rectangle its paint draws into, and log one line per element
# and text. Driven by clicks and keys as a user would:
#   - the wizard's four pages (the progress page shows no text) and the
#     agreement viewer;
#   - the installer's message boxes: each folder it refuses (relative, drive
#     root, invalid name, too long, missing drive, missing parent, a file),
#     a folder with files of the user's (its question, then the files kept),
#     a folder holding an installation, an installation elsewhere, and an
#     archive that cannot be written;
#   - the uninstaller's window through all its states and its message boxes:
#     the refusal, the confirmation, a removal that a file in use stops, the
#     program still running, the end.
# Every window must be measured, and no line may say "clipped" (characters
# GDI+ leaves out, or glyphs outside the element's clip) or "unmeasured" (text
# in an element the check does not know) but those of KNOWN_CLIPPED below,
# each with its reason; a listed one that is drawn whole fails as well.
#   captions.sh INSTALLER_EXE (unused: the check runs in its own test builds)
#   CAPTIONS_KEEP_GOING=1 lists every clipped text instead of stopping at the
#   first window that has one.
. "$(dirname "${BASH_SOURCE[0]}")/lib/lifecycle.bash"
setup=${QN_BINARY_DIR:?}/tests/setup-captions.exe
uninst=$QN_BINARY_DIR/tests/uninst-captions.exe
[ -f "$setup" ] && [ -f "$uninst" ] || fail "no test builds in $QN_BINARY_DIR/tests"
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders

CAPTION_LOG=$E2E_DIR/captions.log
QN_CAPTION_LOG="Z:${CAPTION_LOG//\//\\}"
export QN_CAPTION_LOG
touch "$CAPTION_LOG"
# Whatever ends the script, what was measured so far is shown.
trap 'echo "--- what was measured"; cat "$CAPTION_LOG"; e2e_cleanup' EXIT

# measured WINDOW_TITLE TEXT: polls until the check has logged a text that
# starts with TEXT in a window of that title (the window's other elements are
# logged in the same pass), then stops the script if any line says "clipped"
# or "unmeasured".
measured() {
    local deadline=$((SECONDS + 60)) window text
    # As the log writes them: line breaks as \r and \n; and as awk -v reads
    # them: every backslash doubled.
    window=${1//$'\r'/\\r}
    window=${window//$'\n'/\\n}
    window=${window//\\/\\\\}
    text=${2//\\/\\\\}
    until awk -F '\t' -v w="$window" -v t="\"$text" '$2 == w && index($4, t) == 1 { found = 1 } END { exit !found }' \
        "$CAPTION_LOG"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no measure of '$2' in the window '$1'"
        sleep 0.05
    done
    [ -n "${CAPTIONS_KEEP_GOING:-}" ] || no_clipped
}

# Texts that do not fit for reasons this test reports but cannot mend, as
# "WINDOW<TAB>CLASS<TAB>TEXT" (line breaks as \r and \n), or as
# "WINDOW<TAB>CLASS #SERIAL<TAB>" for every text of that one element:
#  - the finish page's "加入QQ交流群" is a bold check box caption in the
#    default family, "宋体", whose Latin letters are half as wide as its
#    Chinese ones; the test machine's stand-in for it (Noto Serif CJK SC)
#    has wider Latin letters, and "群" no longer fits the 105-pixel box;
#  - the uninstaller's line naming the item it removes is one unwrapped line
#    390 pixels wide: the Start-menu shortcuts' full paths and the Run
#    value's registry path are longer and are cut at its right edge;
#  - the title of the box for a folder holding an installation is the
#    product's own text with line breaks ("警告", two empty lines, "否者请先
#    删除/删除此目录"), which a one-line title shows as its empty middle.
# A listed entry that is never clipped fails the test as well, so the list
# stays true.
KNOWN_CLIPPED=(
    "$QN_MAIN_TITLE"$'\tcheck box\t加入QQ交流群'
    "$UNINST_TITLE"$'\tlabel #5\t'
    '警告\r\n\r\n否者请先删除/删除此目录'$'\tlabel\t''警告\r\n\r\n否者请先删除/删除此目录'
)

# listed [ENTRY...]: each "WINDOW<TAB>CLASS #SERIAL<TAB>TEXT" line of the
# input, with "known" or "new" in front: whether one of the entries (those of
# KNOWN_CLIPPED when none are given) covers it.
listed() {
    local entries=("$@")
    [ "$#" -gt 0 ] || entries=("${KNOWN_CLIPPED[@]}")
    awk -F '\t' 'FNR == NR { known[$0] = 1; next }
        { class = $2; sub(/ #[0-9]+$/, "", class)
          print (known[$1 "\t" class "\t" $3] || known[$1 "\t" $2 "\t"] ? "known" : "new") "\t" $0 }' \
        <(printf '%s\n' "${entries[@]}") -
}

# clipped_lines: the clipped and unmeasured lines of the log as
# "WINDOW<TAB>ELEMENT<TAB>TEXT".
clipped_lines() {
    awk -F '\t' '$1 == "clipped" || $1 == "unmeasured" { print $2 "\t" $3 "\t" substr($4, 2, length($4) - 2) }' \
        "$CAPTION_LOG"
}

no_clipped() {
    local lines
    lines=$(clipped_lines | listed | sed -n 's/^new\t//p')
    [ -z "$lines" ] || fail "not drawn whole: $lines"
}

# installer_box_measured TEXT -> BOX, BOX_TITLE: the installer's message
# box, once it stands still and its text is measured.
installer_box_measured() {
    installer_box "$WIZARD_PID"
    measured "$BOX_TITLE" "$1"
}

# logged TEXT: polls until the log holds TEXT.
logged() {
    local deadline=$((SECONDS + 120))
    until grep -qF -- "$1" "$CAPTION_LOG"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "'$1' was never shown"
        sleep 0.05
    done
}

# uninstaller_gone: waits until the uninstaller's window has closed.
uninstaller_gone() {
    local deadline=$((SECONDS + 60))
    while [ -n "$(windows_named "^$UNINST_TITLE\$")" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the uninstaller's window stayed"
        sleep 0.05
    done
}

# ------------------------------------------------------------- the installer
# Files of at most 1 MB: the archive cannot be written (as in
# install_failures.sh); first, while nothing is installed.
(
    install_without_room "$setup"
    installer_box_measured "安装未完成"
    box_click "$BOX" 1  # 确认
    expect_exit_zero "$WIZARD_PID"
)

start_wizard "$setup"
measured "$QN_MAIN_TITLE" "同意用户协议"
# The viewer, closed with Esc.
click "$WIZARD" "${AGREEMENT_LINK[@]}"
viewer=$(settled_window '^用户协议$')
measured "用户协议" "$(head -n 1 "$QN_SOURCE_DIR/resources/agreement.txt")"
press "$viewer" Escape
deadline=$((SECONDS + 30))
while [ -n "$(windows_named '^用户协议$')" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "Esc did not close the viewer"
    sleep 0.05
done
to_options_page
measured "$QN_MAIN_TITLE" "开始安装"

# Folders the installer refuses, each answered and back to the options page.
touch "$E2E_DRIVE_D/file"
mkdir -p "$E2E_DRIVE_D/Other"
printf 'MZ another vendor' >"$E2E_DRIVE_D/Other/uninst.exe"
for drive in q r s; do
    [ ! -e "$WINEPREFIX/dosdevices/$drive:" ] && break
done
long="D:\\$(printf 'a%.0s' $(seq 250))"
while IFS='|' read -r -u 3 path title first; do
    type_path "$path"
    click "$WIZARD" "${INSTALL[@]}"
    installer_box_measured "$first"
    [ "$BOX_TITLE" = "$title" ] || fail "$path: message box titled '$BOX_TITLE', not '$title'"
    box_click "$BOX" 1  # 确认
    wait_page "$WIZARD" 2
done 3<<LIST
Quillnest|安装目录不完整|请填写从盘符开始
D:\\|不能安装到根目录|请在盘符后加上
D:\\a*b|目录名称无效|安装目录中有文件夹名称
D:\\x\\..|目录名称不明确|安装目录中不能有
D:\\Other|目录中有其他程序|安装目录中已有其他程序
$long|目录名称过长|安装目录太长
${drive^^}:\\Quillnest|驱动器不存在|找不到安装目录
D:\\Missing\\Quillnest|上级目录不存在|安装目录的上一级
D:\\file|已有同名文件|此位置已有同名
LIST

# A folder with a file of the user's named like one of the payload's: the
# question, "是", the installation with its progress page, the files kept,
# and the finish page.
mkdir -p "$E2E_DRIVE_D/Mine"
echo mine >"$E2E_DRIVE_D/Mine/Theme.ini"
type_path 'D:\Mine'
click "$WIZARD" "${INSTALL[@]}"
installer_box_measured "安装目录已存在"
box_click "$BOX" 2  # 是(&Y)
installer_box_measured "安装目录中原有的以下文件已保留"
box_click "$BOX" 1  # 确认
wait_page "$WIZARD" 4 300
measured "$QN_MAIN_TITLE" "安装完成"
close_wizard

# "D:\Mine" holds the installation now: typed again it ends the installer.
start_wizard "$setup"
to_options_page
type_path 'D:\Mine'
click "$WIZARD" "${INSTALL[@]}"
installer_box_measured "抱歉，已存在此目录"
box_click "$BOX" 1  # 确认
expect_exit_zero "$WIZARD_PID"

# Another folder, while "D:\Mine" holds it: "是" ends the installer.
start_wizard "$setup"
to_options_page
type_path 'D:\Other'
click "$WIZARD" "${INSTALL[@]}"
installer_box_measured "墨舟已安装在"
box_click "$BOX" 2  # 是(&Y)
expect_exit_zero "$WIZARD_PID"

# ----------------------------------------------------------- the uninstaller
# From a folder that holds no installation: the refusal.
mkdir -p "$E2E_DRIVE_D/Elsewhere"
cp "$uninst" "$E2E_DRIVE_D/Elsewhere/uninst.exe"
start_program "$E2E_DRIVE_D/Elsewhere/uninst.exe"
uninstaller_box
measured "$UNINST_BOX_TITLE" "卸载程序所在的文件夹不是"
measured "$UNINST_TITLE" "没有可卸载的"
box_click "$BOX" 1  # 确认
wait_exit "$STARTED_PID"

# From the installation, with the application running and a file held open
# by another program (as in uninstall.sh): the confirmation, the running
# program, then once it has ended the removal, and its end with the file and
# the uninstaller kept; again, the whole removal and its end.
cp "$uninst" "$E2E_DRIVE_D/Mine/uninst.exe"
start_program "$E2E_DRIVE_D/Mine/Quillnest.exe"
application=$STARTED_PID
wait_for_windows '^墨舟$' 1
hold_file 'D:\Mine\data\词库.db'
start_uninstaller
uninstaller_box
measured "$UNINST_BOX_TITLE" "确定要卸载"
measured "$UNINST_TITLE" "卸载 墨舟"
box_click "$BOX" 2  # 是(&Y)
logged '墨舟 正在运行'
uninstaller_box
measured "$UNINST_BOX_TITLE" "墨舟 正在运行"
stop_application() {
    local window pid
    window=$(windows_named '^墨舟$' | head -n 1)
    pid=$(xdotool getwindowpid "$window")
    kill "$pid"
}
stop_application
wait_exit "$application"
box_click "$BOX" 2  # 重试
wait_exit "$ORIGINAL"
measured "$UNINST_TITLE" "正在卸载 墨舟"
logged 未能完全卸载
uninstaller_box
measured "$UNINST_BOX_TITLE" "墨舟 没有完全卸载"
box_click "$BOX" 1  # 确认
uninstaller_gone
release_file

start_uninstaller
uninstaller_box
box_click "$BOX" 2  # 是(&Y)
wait_exit "$ORIGINAL"
logged 卸载完成
uninstaller_box
measured "$UNINST_BOX_TITLE" "墨舟 已从您的电脑中卸载"
box_click "$BOX" 1  # 确认
uninstaller_gone

no_clipped
# The uninstaller's item line shows each removed item for moments only, and
# the probe measures what it shows when its timer comes: whether one of the
# long paths is caught depends on the machine's load, so only that entry may
# go unseen.
for known in "${KNOWN_CLIPPED[@]}"; do
    [ "$known" != "$UNINST_TITLE"$'\tlabel #5\t' ] || continue
    clipped_lines | listed "$known" | grep -q '^known' ||
        fail "listed as clipped but drawn whole: $known"
done
echo "PASS"
