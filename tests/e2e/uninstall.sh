#!/usr/bin/env bash
# The uninstaller as the system runs it, after one installation by the real
# installer with every option ticked, a file of the user's own added in
# "Book\我的作品\", the sample chapter written on and the word database grown:
#   - "否" in its confirmation changes nothing and starts no copy;
#   - with "Quillnest.exe" gone (a virus scanner's quarantine) and a file held
#     open by another program, a confirmed run removes the rest, the
#     shortcuts and the Run value among them, but keeps that file, the
#     Uninstall key and the uninstaller, so that it can run again;
#   - from a folder the Uninstall key does not name it removes nothing;
#   - once the file is let go, the command in UninstallString, confirmed with
#     a click, removes every file of the payload, the shortcuts, the Uninstall
#     key and the Run value, keeps the user's file with its folders and the
#     two changed payload files byte for byte (the untouched ones beside them
#     go; the closing message, which names them, is kept as a screenshot), and its
#     temporary copy ends with exit code 0, scheduled for deletion at the next
#     restart.
# Screenshots of the confirmation, the finished removal, the file in use and
# the refusal go to build/ARCH/e2e.
#   uninstall.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/lifecycle.bash"
setup=${1:?path of the installer}
helper=${QN_E2E_HELPER:?path of qn_e2e_helper.exe}
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders
shots=${QN_BINARY_DIR:-$E2E_DIR}/e2e
mkdir -p "$shots"

APP=$E2E_DRIVE_D/Quillnest
e2e_uninstaller_traces
[ -d "$TEMP_DIR" ] || fail "no temporary folder at $TEMP_DIR"
copies_before=$(ls "$TEMP_DIR" 2>/dev/null | grep -c '^Quillnest-uninst-' || true)

# machine_state: everything an installation writes, as text to compare.
machine_state() {
    tree "$APP"
    ls -1 "$E2E_DESKTOP" | grep -F '墨舟' || true
    [ -d "$E2E_GROUP" ] && ls -1 "$E2E_GROUP" || echo "no group"
    reg_values "$QN_UNINSTALL_KEY" || echo "no uninstall key"
    reg_value "$QN_RUN_KEY" 墨舟 || echo "no run value"
}

# install_everything: the wizard as a user drives it, every option as offered
# (all ticked): agree, next, install; once the finish page shows, closed with
# its close button.
install_everything() {
    start_wizard "$setup"
    to_options_page
    click "$WIZARD" "${INSTALL[@]}"
    wait_page "$WIZARD" 4 900
    close_wizard
    [ -f "$APP/Quillnest.exe" ] && [ -f "$APP/uninst.exe" ] || fail "nothing installed"
}

# the_box: waits for the uninstaller's message box, sets BOX and MAIN (the
# window it belongs to).
the_box() {
    wait_for_windows "^$UNINST_BOX_TITLE\$" 1 60
    BOX=$(windows_named "^$UNINST_BOX_TITLE\$" | head -n 1)
    MAIN=$(windows_named "^$UNINST_TITLE\$" | tail -n 1)
    [ -n "$MAIN" ] || fail "the message box has no uninstaller window under it"
}

# settled_shot WINDOW FILE: a screenshot once opening effects have ended (two
# pictures in a row alike).
settled_shot() {
    local previous=$E2E_DIR/previous.png tries=0
    screenshot "$1" "$previous"
    while :; do
        screenshot "$1" "$2"
        [ "$(compare -metric AE "$previous" "$2" null: 2>&1 || true)" = 0 ] && return
        cp "$2" "$previous"
        tries=$((tries + 1))
        [ "$tries" -lt 60 ] || return
        sleep 0.1
    done
}

# run_copy_to_end SHOT: after "是", the original ends with 0; its temporary
# copy removes, shows its closing message (screenshot SHOT), and ends with 0.
run_copy_to_end() {
    local codes=$E2E_DIR/copy-exit-code
    "$WINE" "$helper" exit-code Quillnest-uninst- 60 </dev/null >"$codes" 2>/dev/null &
    local watcher=$!
    E2E_PIDS+=("$watcher")
    original_ended 是
    the_box
    settled_shot "$MAIN" "$1"
    box_click "$BOX" 1  # 确认
    wait "$watcher" || true
    [ "$(tr -d '\r' <"$codes")" = 0 ] || fail "the temporary copy ended with '$(cat "$codes")'"
    [ -z "$(windows_named "^$UNINST_TITLE\$")" ] || fail "an uninstaller window stayed"
}

copies_now() {
    ls "$TEMP_DIR" 2>/dev/null | grep -c '^Quillnest-uninst-' || true
}

# ------------------------------------------------------------------ the installation
install_everything
mkdir -p "$APP/Book/我的作品"
printf '第一章\r\n' | iconv -f UTF-8 -t GBK >"$APP/Book/我的作品/我的书稿.txt"
# Payload files that are the user's now: the sample chapter written on, the
# database the application filled.
CHAPTER="Book/示例作品/第一章 渡口.txt"
printf '第二章 夜航\r\n' | iconv -f UTF-8 -t GBK >>"$APP/$CHAPTER"
head -c 65536 /dev/zero | tr '\0' 'w' >>"$APP/data/词库.db"
cp "$APP/$CHAPTER" "$E2E_DIR/chapter"
cp "$APP/data/词库.db" "$E2E_DIR/words"
reg_value "$QN_RUN_KEY" 墨舟 >/dev/null || fail "the installation wrote no Run value"
[ -f "$E2E_DESKTOP/墨舟.lnk" ] && [ -d "$E2E_GROUP" ] || fail "the installation made no shortcuts"
before=$(machine_state)

# ------------------------------------------------------------------ "否"
start_uninstaller
the_box
settled_shot "$MAIN" "$shots/uninstall-confirm.png"
box_click "$BOX" 1  # 否(&N)
wait_exit "$ORIGINAL"
[ "$EXIT_CODE" = 0 ] || fail "uninst.exe ended with $EXIT_CODE after 否"
[ "$(machine_state)" = "$before" ] || fail "否 changed something"
[ "$(copies_now)" = "$copies_before" ] || fail "否 started a temporary copy"

# ------------------------------------------------- the application quarantined, a file in use
# A virus scanner took "Quillnest.exe" away; the registration still makes the
# installation, and everything but the held file goes: the shortcuts and the
# Run value that pointed at nothing too. The uninstaller and the Uninstall key
# stay for another run.
rm "$APP/Quillnest.exe"
hold_file 'D:\Quillnest\data\词库.db'

start_uninstaller
the_box
box_click "$BOX" 2  # 是(&Y)
run_copy_to_end "$shots/uninstall-in-use.png"
[ "$(tree "$APP" | cut -f 1)" = "$(printf 'Book\nBook/我的作品\nBook/我的作品/我的书稿.txt\nBook/示例作品\nBook/示例作品/第一章 渡口.txt\ndata\ndata/词库.db\nuninst.exe')" ] ||
    fail "after a file in use, left: $(tree "$APP")"
reg_value "$QN_UNINSTALL_KEY" UninstallString >/dev/null || fail "the Uninstall key went while a file stayed"
[ ! -e "$E2E_DESKTOP/墨舟.lnk" ] && [ ! -e "$E2E_GROUP" ] || fail "shortcuts stayed"
! reg_value "$QN_RUN_KEY" 墨舟 >/dev/null || fail "the Run value stayed"

# ------------------------------------------------------------------ not the registered folder, nothing removed
mkdir -p "$E2E_DRIVE_D/Elsewhere"
cp "$APP/uninst.exe" "$E2E_DRIVE_D/Elsewhere/uninst.exe"
cp -r "$APP/Book" "$E2E_DRIVE_D/Elsewhere/Book"
before=$(machine_state; tree "$E2E_DRIVE_D/Elsewhere")
start_program "$E2E_DRIVE_D/Elsewhere/uninst.exe"
ORIGINAL=$STARTED_PID
the_box
settled_shot "$MAIN" "$shots/uninstall-refused.png"
box_click "$BOX" 1  # 确认
wait_exit "$ORIGINAL"
[ "$EXIT_CODE" = 0 ] || fail "uninst.exe ended with $EXIT_CODE outside its installation"
[ "$(machine_state; tree "$E2E_DRIVE_D/Elsewhere")" = "$before" ] || fail "a folder the Uninstall key does not name was touched"
rm -rf "$E2E_DRIVE_D/Elsewhere"

# ------------------------------------------------------------------ the file let go: the whole removal
release_file
start_uninstaller
the_box
box_click "$BOX" 2  # 是(&Y)
run_copy_to_end "$shots/uninstall-finished.png"
# Only the user's files, the changed payload files and the folders that hold
# them remain.
[ "$(tree "$APP" | cut -f 1,2)" = "$(printf 'Book\td\nBook/我的作品\td\nBook/我的作品/我的书稿.txt\tf\nBook/示例作品\td\nBook/示例作品/第一章 渡口.txt\tf\ndata\td\ndata/词库.db\tf')" ] ||
    fail "left in the installation folder: $(tree "$APP")"
cmp -s "$APP/$CHAPTER" "$E2E_DIR/chapter" || fail "the changed sample chapter is not as the user left it"
cmp -s "$APP/data/词库.db" "$E2E_DIR/words" || fail "the grown database is not as the application left it"
while IFS= read -r entry; do
    case $entry in Book | Book/示例作品 | "$CHAPTER" | data | data/词库.db) continue ;; esac
    [ ! -e "$APP/$entry" ] || fail "$entry of the payload is still there"
done < <(payload_paths)
[ ! -e "$E2E_DESKTOP/墨舟.lnk" ] || fail "the desktop shortcut stayed"
[ ! -e "$E2E_GROUP" ] || fail "the Start-menu group stayed"
! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "the Uninstall key stayed"
! reg_value "$QN_RUN_KEY" 墨舟 >/dev/null || fail "the Run value stayed"
"$WINE" reg query "$PENDING_KEY" /v PendingFileRenameOperations 2>/dev/null | iconv -f GBK -t UTF-8 |
    grep -q 'Quillnest-uninst-' || fail "the temporary copy is not scheduled for deletion"
# Each copy ran from a folder of its own under the temporary folder, named at
# random and open to SYSTEM and the administrators alone (an access list of
# its own, nothing inherited from the temporary folder, and a high integrity
# label): nothing in it can be replaced or planted by another user. Both
# confirmed runs made one.
copies=$(find "$TEMP_DIR" -maxdepth 1 -newer "$E2E_DIR/started" -name 'Quillnest-uninst-*' -printf '%f\t%y\n' | sort)
[ "$(printf '%s\n' "$copies" | grep -c $'^Quillnest-uninst-[0-9A-F]\\{16\\}\td$')" = 2 ] &&
    [ "$(printf '%s\n' "$copies" | wc -l)" = 2 ] || fail "the temporary copies are not in folders of their own: $copies"
for name in $(printf '%s\n' "$copies" | cut -f 1); do
    [ "$(ls "$TEMP_DIR/$name")" = "$name.exe" ] || fail "$name holds $(ls "$TEMP_DIR/$name")"
    # Windows reports the list as made, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    # Wine keeps it as Unix permissions and reports those (its owner, which
    # is the user, and SYSTEM; the label is not kept). Either way: full access
    # for SYSTEM, and nobody but the owner, the administrators and SYSTEM in
    # the list. The descriptor itself is checked field by field in
    # uninstall_test.
    acl=$("$WINE" "$helper" dacl "$WIN_TEMP\\$name" </dev/null 2>/dev/null | tr -d '\r')
    [[ $acl == D:* ]] && [[ $acl == *"(A;OICI;FA;;;SY)"* ]] || fail "$name does not give SYSTEM full access: $acl"
    others=$(printf '%s' "${acl#D:}" | sed 's/^P//; s/)(/\n/g; s/[()]//g' | awk -F';' '$6 != "CU" && $6 != "BA" && $6 != "SY"')
    [ -z "$others" ] || fail "$name lets others in: $acl"
done
echo "uninstall: ok"
