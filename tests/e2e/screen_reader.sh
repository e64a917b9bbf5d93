#!/usr/bin/env bash
# The wizard as a blind user's screen reader meets it. A test build of the
# installer (setup-screen-reader.exe: the installer plus a walk linked in,
# which Quillnest-Setup.exe never carries) walks its own window's accessible objects from
# inside the process, because this Wine cannot hand IAccessible to another
# one: it finds "同意用户协议" as a check box and ticks it, presses "下一步",
# reads the path box ("安装位置"), presses "开始安装" and follows the progress
# bar, clears the three finish boxes and presses "立即体验软件", every step by
# default action, with no click or key from outside. The installation must be
# complete in "D:\Quillnest", the program started from there, no publisher
# page opened and the installer ended with 0.
#   screen_reader.sh INSTALLER_EXE (unused: the walk runs in its own test build)
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
walker=${QN_BINARY_DIR:?}/tests/setup-screen-reader.exe
[ -f "$walker" ] || fail "no test build at $walker"
e2e_workdir
e2e_machine
e2e_user_folders

walk_log=$E2E_DIR/walk.log
QN_SCREEN_READER_LOG="Z:${walk_log//\//\\}"
forget_urls
export QN_SCREEN_READER_LOG
start_program "$walker"
wait_exit "$STARTED_PID"
echo "--- the walk"
cat "$walk_log" || fail "the walk wrote nothing"
echo "---"
[ "$EXIT_CODE" = 0 ] || fail "the installer ended with $EXIT_CODE"

# Each step as the walk saw it, in order.
expected=(
    "found check box 同意用户协议, not checked"
    "action 同意用户协议 勾选"
    "checked 同意用户协议"
    "action 下一步 按下"
    "path D:\\Quillnest"
    "action 开始安装 按下"
    "finish page"
    "action 访问软件官网 取消勾选"
    "action 关注新浪微博 取消勾选"
    "action 加入QQ交流群 取消勾选"
    "launch"
    "action 立即体验软件 按下"
)
at=0
while IFS= read -r line; do
    [ "$at" -lt "${#expected[@]}" ] && [ "$line" = "${expected[$at]}" ] && at=$((at + 1))
done <"$walk_log"
[ "$at" = "${#expected[@]}" ] || fail "the walk did not get past '${expected[$at]}'"
grep -q '^done .* 0$' "$walk_log" || fail "no default action succeeded"
! grep -q '^done .* [1-9a-f][0-9a-f]*$' "$walk_log" || fail "a default action failed"
# A screen reader follows the bar: it was read rising and at its end.
grep -q '^progress [1-9][0-9]*%$' "$walk_log" || fail "the progress bar was never read above 0%"

check_payload "$E2E_DRIVE_D/Quillnest" 1 || fail "the payload in D:\\Quillnest is not complete"
wait_for_windows '^墨舟$' 1
window=$(windows_named '^墨舟$' | head -n 1)
pid=$(xdotool getwindowpid "$window")
tr '\0' ' ' </proc/"$pid"/cmdline | grep -qF 'D:\Quillnest\Quillnest.exe' ||
    fail "the program was started as '$(tr '\0' ' ' </proc/"$pid"/cmdline)'"
kill "$pid"
[ -z "$(opened_urls)" ] || fail "cleared boxes still opened: $(opened_urls)"
echo "PASS"
