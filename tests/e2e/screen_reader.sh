#!/usr/bin/env bash
# The wizard as a blind user meets it with a screen reader: driven by keys
# alone (xdotool key without a window, which goes through XTEST to the window
# that has the keyboard focus, as a user's press does), and read from another
# process, as a reader reads it (tests/e2e/probes/ReaderProbe.cpp asks the
# system for the foreground window's accessible object and uses IAccessible
# alone; it also hears the events a reader hears).
#  1. An installation: after each step the focused object is a shown control
#     of the page shown, inside the page (a property page named for it) and
#     the wizard (a dialog); the main button is the default; the agreement is
#     read-only text that typing does not change, with the caret inside it;
#     the progress bar's value rises; the finish page is named by its heading
#     "安装完成", which is also read as text. The three finish boxes cleared,
#     Enter starts the program from "D:\Quillnest" and the installer ends
#     with 0. The events heard, in order, name each control the focus reached.
#  2. With that program still running, a second installation into the same
#     folder: its message box takes the keyboard (the wizard was hidden
#     first, so the system had activated the program), its "确认" is focused,
#     default and read with the box's text; Enter closes it, exit code 0.
#  3. Default actions from the reader's process: the agreement ticked, "下一步"
#     and "上一步" pressed, and the wizard closed by its "关闭" button.
#   screen_reader.sh SETUP_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/lifecycle.bash"
setup=${1:?path of setup.exe}
probe=${QN_READER_PROBE:?path of qn_reader_probe.exe}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders

# reader COMMAND...: what the reader's probe prints, without Windows' CRs.
reader() {
    "$WINE" "$probe" "$@" </dev/null 2>/dev/null | tr -d '\r'
}

# expect_focus ROLE NAME CONTAINER [STATE]: waits until the reader finds the
# focus on ROLE NAME (with STATE among its states), then requires it shown and
# inside the property page or dialog CONTAINER; leaves the report in $FOCUS.
expect_focus() {
    local role=$1 name=$2 container=$3 state=${4:-focused} deadline=$((SECONDS + 60)) line
    while :; do
        FOCUS=$(reader focus)
        line=$(printf '%s\n' "$FOCUS" | sed -n 's/^focus //p')
        if [ "${line%% | *}" = "$role" ] && [ "${line##* | }" = "$name" ]; then
            [[ " $(printf '%s' "$line" | cut -d'|' -f2) " == *" $state "* ]] && break
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "the focus is not on $role '$name' ($state): $(printf '%s' "$FOCUS" | tr '\n' ';')"
        sleep 0.2
    done
    printf '%s\n' "$FOCUS" | grep -qx 'shown 1' || fail "the focused $role '$name' is not on the screen: $FOCUS"
    printf '%s\n' "$FOCUS" | sed -n 's/^in [a-z ]* | //p' | grep -qxF -- "$container" ||
        fail "the focused $role '$name' is not inside '$container': $FOCUS"
    echo "focus: $role $name (in $container)"
}

# expect_default NAME: the reader reports NAME as the default button.
expect_default() {
    printf '%s\n' "$FOCUS" | grep -qx "default $1" || fail "'$1' is not the default button: $FOCUS"
}

heard=$E2E_DIR/heard.log
stop=$E2E_DIR/stop-listening
# Written as it comes (a pipe would hold the lines back); CRs go when read.
"$WINE" "$probe" listen "Z:${stop//\//\\}" </dev/null >"$heard" 2>/dev/null &
listener=$!
E2E_PIDS+=("$listener")
for _ in $(seq 600); do grep -q '^listening' "$heard" 2>/dev/null && break; sleep 0.05; done
grep -q '^listening' "$heard" || fail "the reader's event hook is not in place"

# ---------------------------------------------------- 1: an installation by keys
start_wizard "$setup"
expect_focus "check box" 同意用户协议 用户协议
printf '%s\n' "$FOCUS" | grep -qx "client dialog | $QN_MAIN_TITLE" || fail "the wizard is not a dialog: $FOCUS"
printf '%s\n' "$FOCUS" | grep -qx "in property page | 用户协议" || fail "the first page is not a property page: $FOCUS"
expect_default 下一步
key space
expect_focus "check box" 同意用户协议 用户协议 checked

key Tab
expect_focus link 用户协议 用户协议
key Return
VIEWER=$(settled_window '^用户协议$')
wait_still "$VIEWER"
expect_focus text 用户协议 用户协议 read-only
printf '%s\n' "$FOCUS" | grep -qx 'client dialog | 用户协议' || fail "the viewer is not a dialog: $FOCUS"
agreement=$(printf '%s\n' "$FOCUS" | sed -n 's/^value //p')
[[ $agreement == "墨舟 用户许可协议"* ]] || fail "the agreement reads '${agreement:0:40}'"
caret=$(reader caret)
[[ $caret == "caret caret | "*" | inside 1" ]] || fail "the caret is not in the agreement: $caret"
key x y z BackSpace Delete Return
expect_focus text 用户协议 用户协议 read-only
[ "$(printf '%s\n' "$FOCUS" | sed -n 's/^value //p')" = "$agreement" ] || fail "typing changed the agreement"
key Escape
wait_no_window '^用户协议$'
expect_focus link 用户协议 用户协议

key Tab
expect_focus "push button" 下一步 用户协议 default
key Return
expect_focus text 安装位置 安装选项
printf '%s\n' "$FOCUS" | grep -qx 'value D:\\Quillnest' || fail "the path box reads: $FOCUS"
expect_default 开始安装

# Enter in the path box presses "开始安装".
key Return
expect_focus "progress bar" 安装进度 正在安装
# Read as a reader follows it, from the focus while it lasts and from the
# value changes heard: rising, never falling.
values=()
deadline=$((SECONDS + 300))
while [ "$SECONDS" -lt "$deadline" ]; do
    value=$(reader focus | sed -n 's/^value \([0-9]*\)%$/\1/p')
    [ -n "$value" ] || break
    [ "${#values[@]}" -gt 0 ] && [ "${values[-1]}" = "$value" ] || values+=("$value")
    sleep 0.1
done
echo "progress read: ${values[*]}"
heard_values=()
while IFS= read -r value; do
    [ "${#heard_values[@]}" -gt 0 ] && [ "${heard_values[-1]}" = "$value" ] || heard_values+=("$value")
done < <(tr -d '\r' <"$heard" | sed -n 's/^value progress bar | 安装进度 | \([0-9]*\)%$/\1/p')
echo "progress heard: ${heard_values[*]}"
[ "${#values[@]}" -ge 1 ] || fail "the focused progress bar was never read"
[ "${#heard_values[@]}" -ge 3 ] || fail "the progress bar's value was heard at ${heard_values[*]} only"
for sequence in values heard_values; do
    declare -n read_values=$sequence
    for ((i = 1; i < ${#read_values[@]}; i++)); do
        [ "${read_values[$i]}" -gt "${read_values[$((i - 1))]}" ] || fail "the progress bar's value fell: ${read_values[*]}"
    done
done
[ "${heard_values[-1]}" = 100 ] || fail "the progress bar was never heard full: ${heard_values[*]}"

expect_focus "check box" 访问软件官网 安装完成 checked
printf '%s\n' "$FOCUS" | grep -qx 'in property page | 安装完成' || fail "the finish page is not named by its heading: $FOCUS"
expect_default 立即体验软件
reader tree | grep -q '^[0-9]* static text | [a-z -]* | 安装完成$' || fail "the heading 安装完成 is not read as text"
# The three boxes cleared, so that no page of the publisher opens.
key space Tab space Tab space
expect_focus "check box" 加入QQ交流群 安装完成 focused
reader tree | grep -q 'check box | [a-z -]*checked[a-z -]* | \(访问软件官网\|关注新浪微博\|加入QQ交流群\)$' &&
    fail "a finish box is still ticked"
key Return
expect_exit_zero "$WIZARD_PID"
check_payload "$E2E_DRIVE_D/Quillnest" 1 || fail "the payload in D:\\Quillnest is not complete"
wait_for_windows '^墨舟$' 1
application=$(windows_named '^墨舟$' | head -n 1)
application_pid=$(xdotool getwindowpid "$application")
tr '\0' ' ' </proc/"$application_pid"/cmdline | grep -qF 'D:\Quillnest\Quillnest.exe' ||
    fail "the program was started as '$(tr '\0' ' ' </proc/"$application_pid"/cmdline)'"
[ -z "$(opened_urls)" ] || fail "cleared boxes still opened: $(opened_urls)"
echo "installation by keys: ok"

# ------------------------------- 2: the same folder again, the program running
start_wizard "$setup"
expect_focus "check box" 同意用户协议 用户协议
key space Tab Tab
expect_focus "push button" 下一步 用户协议 default
key Return
expect_focus text 安装位置 安装选项
key Return
installer_box "$WIZARD_PID"
for _ in $(seq 100); do [ "$(xdotool getwindowfocus)" = "$BOX" ] && break; sleep 0.05; done
[ "$(xdotool getwindowfocus)" = "$BOX" ] || fail "the keyboard stays with '$(xdotool getwindowfocus getwindowname)', not the box"
# Its title has line breaks, which the reader prints as "\n".
box_name='警告\n\n否者请先删除/删除此目录'
expect_focus "push button" 确认 "$box_name" default
printf '%s\n' "$FOCUS" | grep -qx 'client dialog | 警告\\n\\n否者请先删除/删除此目录' || fail "the box is not a dialog named by its title: $FOCUS"
# (the box keeps the text's empty line as a line holding one space)
reader tree | grep -q '^1 static text | [a-z -]* | 抱歉，已存在此目录\\n \\n如果您已安装本软件，请先卸载！$' ||
    fail "the box's text is not read"
key Return
expect_exit_zero "$WIZARD_PID"
kill -0 "$application_pid" 2>/dev/null || fail "the program ended with the installer"
kill "$application_pid"
echo "the box over a running program: ok"

# ------------------------------------ 3: default actions from the reader's process
start_wizard "$setup"
expect_focus "check box" 同意用户协议 用户协议
[ "$(reader press 'check box' 同意用户协议)" = "pressed 0" ] || fail "the agreement box took no default action"
expect_focus "check box" 同意用户协议 用户协议 checked
[ "$(reader press 'push button' 下一步)" = "pressed 0" ] || fail "下一步 took no default action"
expect_focus text 安装位置 安装选项
[ "$(reader press 'push button' 上一步)" = "pressed 0" ] || fail "上一步 took no default action"
expect_focus "check box" 同意用户协议 用户协议 checked
[ "$(reader press 'push button' 关闭)" = "pressed 0" ] || fail "关闭 took no default action"
expect_exit_zero "$WIZARD_PID"
echo "default actions: ok"

# What the reader heard, in order: each control the focus reached, each in its
# page, and the viewer as a dialog of its own.
touch "$stop"
wait "$listener" || true
expected=(
    "focus check box | 同意用户协议 | in 用户协议"
    "focus link | 用户协议 | in 用户协议"
    "dialog start 用户协议"
    "focus text | 用户协议 | in 用户协议"
    "dialog end"
    "focus link | 用户协议 | in 用户协议"
    "focus push button | 下一步 | in 用户协议"
    "focus text | 安装位置 | in 安装选项"
    "focus progress bar | 安装进度 | in 正在安装"
    "focus check box | 访问软件官网 | in 安装完成"
    "focus check box | 加入QQ交流群 | in 安装完成"
    "focus push button | 确认 | in $box_name"
)
at=0
while IFS= read -r line; do
    [ "$at" -lt "${#expected[@]}" ] && [ "$line" = "${expected[$at]}" ] && at=$((at + 1))
done < <(tr -d '\r' <"$heard")
echo "--- heard"
tr -d '\r' <"$heard"
echo "---"
[ "$at" = "${#expected[@]}" ] || fail "the reader never heard '${expected[$at]}' (in that order)"
echo "PASS"
