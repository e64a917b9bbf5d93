#!/usr/bin/env bash
# Two installations as a user makes them, on a prefix with a D: drive.
#  1. Everything as offered, into "D:\Quillnest": the progress page fills its
#     bar, the finish page follows (and can be dragged by its background);
#     every payload entry is unpacked with identical bytes, no archive is
#     left, the shortcuts, the Uninstall key, the Run value and the
#     configuration entry are written; "立即体验软件" opens the three ticked
#     addresses in order, has the desktop's shell start
#     "D:\Quillnest\Quillnest.exe" in its folder, and ends with 0.
#  2. After the first folder was deleted by hand, into "D:\My Apps\Quillnest",
#     typed into the path box, where a "D:\My.exe" waits to be started by an
#     unquoted command line: the Start-menu group is
#     replaced (an old file goes, a linked folder's content stays), the
#     Uninstall key and the Run value now name the new folder; with the three
#     finish boxes cleared only the program starts, from the new folder.
#   install.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
setup=${1:?path of the installer}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders

# install_through_finish: clicks "开始安装" and films the window until the
# finish page shows; on the progress page the bar must never go back and must
# be seen close to full (it shows 100 only for a moment before the finish
# page; the arithmetic that ends it exactly there has its own tests).
install_through_finish() {
    local frames=$E2E_DIR/frames capture latest deadline=$((SECONDS + 300))
    rm -rf "$frames"
    mkdir -p "$frames"
    click "$WIZARD" "${INSTALL[@]}"
    (
        i=0
        while [ ! -e "$frames/stop" ]; do
            i=$((i + 1))
            screenshot "$WIZARD" "$frames/$(printf %05d "$i").png" 2>/dev/null || true
        done
    ) &
    capture=$!
    while :; do
        # The newest frame may still be being written: look at the one before.
        latest=$(find "$frames" -name '*.png' | sort | tail -n 2)
        if [ "$(printf '%s\n' "$latest" | wc -l)" = 2 ]; then
            [ "$(page_of "$(printf '%s\n' "$latest" | head -n 1)")" = 4 ] && break
        fi
        [ "$SECONDS" -lt "$deadline" ] || { touch "$frames/stop"; fail "the finish page did not come"; }
        sleep 0.2
    done
    touch "$frames/stop"
    wait "$capture"

    local file fill last=0 seen=0
    for file in $(find "$frames" -name '*.png' | sort); do
        [ "$(page_of "$file")" = 3 ] || continue
        fill=$(bar_fill "$file")
        less_than "$fill" "$(awk -v l="$last" 'BEGIN { print l - 0.01 }')" &&
            fail "the bar went back from $last to $fill"
        last=$fill
        seen=$((seen + 1))
        [ "$seen" = 3 ] && keep "$file" wizard-progress
    done
    echo "progress page: $seen frames, the bar last seen at $last"
    [ "$seen" -gt 0 ] || fail "the progress page never showed"
    less_than 0.85 "$last" || fail "the bar was last seen at $last"
}

# check_installation FOLDER_UNIX FOLDER_WINDOWS
check_installation() {
    local unix=$1 dir=$2 app="$2\\Quillnest.exe" description
    description=$(item kPublisherDescription)
    check_payload "$unix" 1 || fail "the payload in $dir is not complete"
    check_shortcut "$unix/墨舟.lnk" "$app" "$description"
    check_shortcut "$E2E_DESKTOP/墨舟.lnk" "$app" "$description"
    check_shortcut "$E2E_GROUP/墨舟.lnk" "$app" "墨舟"
    check_shortcut "$E2E_GROUP/新浪微博.lnk" "" "新浪微博"
    check_shortcut "$E2E_GROUP/官方网站.lnk" "" "$description"
    check_shortcut "$E2E_GROUP/卸载程序.lnk" "$dir\\uninst.exe" "卸载程序"
    [ "$(find "$E2E_GROUP" -name '*.lnk' | wc -l)" = 4 ] || fail "the Start-menu group does not hold four shortcuts"

    local expected
    expected=$(printf '%s\n' \
        "DisplayIcon	REG_SZ	$app" \
        "DisplayName	REG_SZ	$(item kProductName)" \
        "DisplayVersion	REG_SZ	$(item kProductVersion)" \
        "UninstallString	REG_SZ	\"$dir\\uninst.exe\"" \
        "Publisher	REG_SZ	$(item kPublisherName)" \
        "URLInfoAbout	REG_SZ	$(item kPublisherSiteUrl)" \
        "InstallLocation	REG_SZ	$dir" \
        "EstimatedSize	REG_DWORD	$(printf '0x%x' "$(estimated_size_kb)")" | sort)
    [ "$(reg_values "$QN_UNINSTALL_KEY" | sort)" = "$expected" ] ||
        fail "Uninstall key: $(reg_values "$QN_UNINSTALL_KEY")"
    [ "$(reg_value "$QN_RUN_KEY" 墨舟)" = "\"$app\"" ] || fail "Run value: $(reg_value "$QN_RUN_KEY" 墨舟 || true)"
}

# watch_origin: from now on, waits for the application's process to learn
# who started it and in which current folder (read by started_by).
watch_origin() {
    "$WINE" "$QN_E2E_HELPER" origin Quillnest.exe 60 </dev/null >"$E2E_DIR/origin" 2>/dev/null &
    ORIGIN_WATCHER=$!
    E2E_PIDS+=("$ORIGIN_WATCHER")
}

# started_by FOLDER_WINDOWS [shell]: the application was started with its
# folder as its current folder; with "shell", by the desktop's shell (Wine's
# explorer.exe), not by the installer. Which one started it is printed either
# way: Wine's desktop does not always have its shell windows registered (its
# explorer.exe restarts with the desktop), and then the installer starts the
# program itself.
started_by() {
    wait "$ORIGIN_WATCHER" || true
    local origin
    origin=$(tr -d '\r' <"$E2E_DIR/origin")
    echo "the application: $(tr '\n' ' ' <<<"$origin")"
    [ "${2:-}" != shell ] || grep -qx 'parent=explorer.exe' <<<"$origin" ||
        fail "the application was not started by the shell: $origin"
    grep -qixF -e "directory=$1" -e "directory=$1\\" <<<"$origin" || fail "the application's current folder: $origin"
}

# ---------------------------------------------------------------- 1: defaults
start_wizard "$setup"
to_options_page
install_through_finish
finish=$(shot "$WIZARD" finish)
keep "$finish" wizard-finish
for box in visit_site follow_microblog join_chat_group; do
    [ "$(glyph_state "$finish" "$box")" = checked ] || fail "finish box $box is not ticked"
done
check_installation "$E2E_DRIVE_D/Quillnest" 'D:\Quillnest'

# The finish page can be dragged by its background.
eval "$(xdotool getwindowgeometry --shell "$WIZARD")"
before="$X,$Y"
xdotool mousemove --window "$WIZARD" 40 120 mousedown 1 mousemove_relative --sync 30 20 mousemove_relative --sync 10 5 mouseup 1
deadline=$((SECONDS + 30))
until eval "$(xdotool getwindowgeometry --shell "$WIZARD")" && [ "$X,$Y" != "$before" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "dragging the finish page's background did not move the window"
    sleep 0.05
done

watch_origin
click "$WIZARD" "${LAUNCH[@]}"
expect_exit_zero "$WIZARD_PID"
wait_started_program 'D:\Quillnest'
started_by 'D:\Quillnest' shell
for _ in $(seq 100); do [ "$(opened_urls | wc -l)" -ge 3 ] && break; sleep 0.05; done
# Wine hands every address to a browser process of its own, so the log holds
# them in the order those processes ran, not the order they were asked for:
# compared as a set.
[ "$(opened_urls | sort)" = "$(printf '%s\n' "$(item kPublisherSiteUrl)" "$(item kMicroblogUrl)" "$(item kChatGroupUrl)" | sort)" ] ||
    fail "opened addresses: $(opened_urls)"

# ---------------------------------------------------------------- 2: typed folder
forget_urls
mkdir -p "$E2E_DRIVE_D/My Apps"
# What an unquoted command line would start first: a program whose window
# has another title.
cp "$E2E_DRIVE_D/Quillnest/uninst.exe" "$E2E_DRIVE_D/My.exe"
# The first installation deleted by hand: its Uninstall key names a folder
# that is gone, so the key may be taken over (while the folder held an
# installation, a second one elsewhere would be refused).
rm -rf "$E2E_DRIVE_D/Quillnest"
# Left in the group: a stale shortcut and a link to a folder of the user's.
echo old >"$E2E_GROUP/旧版说明.lnk"
mkdir -p "$E2E_DIR/书稿"
echo mine >"$E2E_DIR/书稿/第一章.txt"
ln -s "$E2E_DIR/书稿" "$E2E_GROUP/书稿"

start_wizard "$setup"
to_options_page
type_path 'D:\My Apps\Quillnest'
install_through_finish
check_installation "$E2E_DRIVE_D/My Apps/Quillnest" 'D:\My Apps\Quillnest'
[ ! -e "$E2E_GROUP/旧版说明.lnk" ] || fail "the old group content stayed"
[ "$(cat "$E2E_DIR/书稿/第一章.txt")" = mine ] || fail "a linked folder's content was touched"

for box in VISIT_SITE FOLLOW_MICROBLOG JOIN_CHAT_GROUP; do
    point=${box}[@]
    click "$WIZARD" "${!point}"
done
for box in visit_site follow_microblog join_chat_group; do wait_glyph "$WIZARD" "$box" unchecked; done
watch_origin
click "$WIZARD" "${LAUNCH[@]}"
expect_exit_zero "$WIZARD_PID"
wait_started_program 'D:\My Apps\Quillnest'
started_by 'D:\My Apps\Quillnest'
[ -z "$(windows_named '^墨舟 卸载程序$')" ] || fail "D:\\My.exe was started"
wait_addresses_handed_on
[ -z "$(opened_urls)" ] || fail "addresses opened with every box cleared: $(opened_urls)"
echo "install: ok"
