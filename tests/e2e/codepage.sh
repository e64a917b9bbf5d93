#!/usr/bin/env bash
# The installer's texts are GBK and are shown, stored and installed as such
# whatever the system code page is. The same clicks run on the test prefix
# (code page 936) and on a copy of it started under C.UTF-8 (code page 1252,
# an English or European Windows):
#  1. the agreement and options pages, and the message box for a folder that
#     holds an installation, look the same on both (the same pixels within
#     antialiasing);
#  2. an installation into "D:\Quillnest": its progress and finish pages look
#     the same; on 1252 every payload entry lands under its GBK name with its
#     bytes, the shortcuts are named "墨舟", the Uninstall key says "墨舟" and
#     "澄岚", and config.ini holds the GBK entry with its other bytes kept.
# With CODEPAGE_LOCALE set (say hi_IN.UTF-8, a Unicode-only locale that gives
# code page 65001) that locale is used instead of C.UTF-8, found in the folder
# CODEPAGE_LOCPATH names when it is set (its LOCPATH: only the copy's programs
# get it, as it hides the system's locales, zh_CN.UTF-8 among them). With
# CODEPAGE_EXPECT set the copy must report that code page.
#   codepage.sh SETUP_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
setup=${1:?path of setup.exe}
e2e_workdir
wizard_references

other_locale=${CODEPAGE_LOCALE:-C.UTF-8}
main_prefix=$WINEPREFIX
other_prefix=$E2E_DIR/wine-other

# The prefix is copied, not made: wineboot would cost far more. Wine replaces
# its registry files by renaming, so a copy while its server runs holds each
# file whole.
cp -a "$main_prefix" "$other_prefix"

# on_other_prefix: the wine calls that follow go to the copy, under the other
# locale, with a server of its own (stopped when the script ends).
on_other_prefix() {
    export WINEPREFIX=$other_prefix LANG=$other_locale LC_ALL=$other_locale
    [ -z "${CODEPAGE_LOCPATH:-}" ] || export LOCPATH=$CODEPAGE_LOCPATH
    wineserver -p >/dev/null 2>&1
    E2E_OTHER_SERVER=1
}
# At the end the machine is cleaned up on whichever prefix is current, then
# the copy's server is stopped and waited for before its folder goes.
codepage_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    e2e_machine_cleanup
    E2E_RESTORE_D= E2E_TOUCHES_MACHINE=
    if [ -n "${E2E_OTHER_SERVER:-}" ]; then
        WINEPREFIX=$other_prefix wineserver -k >/dev/null 2>&1 || true
        WINEPREFIX=$other_prefix wineserver -w >/dev/null 2>&1 || true
    fi
    e2e_cleanup
}
trap codepage_cleanup EXIT

helper=${QN_E2E_HELPER:?path of qn_e2e_helper.exe}

# code_page: the ANSI code page programs get on the current prefix.
code_page() {
    "$WINE" "$helper" code-page </dev/null 2>/dev/null | tr -d '\r'
}

# reg_export KEY: the key's values as "name=data" lines in UTF-8, read from
# reg.exe's UTF-16 export (its query prints in the system code page, which
# cannot hold "墨舟" on 1252).
reg_export() {
    local file=$E2E_DIR/export.reg
    rm -f "$file"
    "$WINE" reg export "$1" "Z:${file//\//\\}" /y >/dev/null 2>&1 || return 1
    iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | sed -n 's/^"\(.*\)"=\(.*\)$/\1=\2/p'
}

# pictures PREFIX_NAME: runs the wizard through its pages on the current
# prefix, keeping a screenshot of each page and of the message box.
pictures() {
    local name=$1 box
    e2e_machine
    e2e_user_folders
    mkdir -p "$E2E_DRIVE_D/Quillnest"
    echo program >"$E2E_DRIVE_D/Quillnest/Quillnest.exe"
    start_wizard "$setup"
    cp "$E2E_DIR/page-1.png" "$E2E_DIR/$name-1.png"
    to_options_page
    screenshot "$WIZARD" "$E2E_DIR/$name-2.png"
    click "$WIZARD" "${INSTALL[@]}"
    box=$(settled_window '^警告' 120)
    wait_still "$box"
    screenshot "$box" "$E2E_DIR/$name-box.png"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    click "$box" $((WIDTH - 83 + 35)) $((HEIGHT - 35 + 12))
    expect_exit_zero "$WIZARD_PID"

    rm -r "$E2E_DRIVE_D/Quillnest"
    start_wizard "$setup"
    to_options_page
    click "$WIZARD" "${INSTALL[@]}"
    wait_page "$WIZARD" 3
    screenshot "$WIZARD" "$E2E_DIR/$name-3.png"
    wait_page "$WIZARD" 4 300
    wait_still "$WIZARD"
    screenshot "$WIZARD" "$E2E_DIR/$name-4.png"
    click "$WIZARD" "${CLOSE[@]}"
    expect_exit_zero "$WIZARD_PID"
}

# same_picture A B [X Y W H]: the pictures (or that region of them) differ by
# no more than antialiasing does.
same_picture() {
    local a=$1 b=$2 region=${3:-} size distance
    size=$(identify -format '%wx%h' "$a")
    [ "$size" = "$(identify -format '%wx%h' "$b")" ] || fail "$(basename "$a") is $size, $(basename "$b") is not"
    if [ -n "$region" ]; then
        distance=$(region_distance "$a" "$b" $region)
    else
        # compare answers 1 for pictures that differ at all, which the
        # tolerance below is for: its status is not the verdict.
        distance=$({ compare -metric RMSE "$a" "$b" null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p')
    fi
    less_than "$distance" 0.01 || fail "$(basename "$a") and $(basename "$b") differ ($distance)"
}

# ----------------------------------------------------------- 936, the reference
[ "$(code_page)" = 936 ] || fail "the test prefix does not have code page 936"
pictures cp936
e2e_machine_cleanup
E2E_TOUCHES_MACHINE=
rm -rf "$E2E_DRIVE_D"

# ----------------------------------------------------------- the other code page
on_other_prefix
other_page=$(code_page)
echo "code page under $other_locale: $other_page"
[ "$other_page" != 936 ] || fail "$other_locale gives code page 936"
[ -z "${CODEPAGE_EXPECT:-}" ] || [ "$other_page" = "$CODEPAGE_EXPECT" ] ||
    fail "$other_locale gives code page $other_page, not $CODEPAGE_EXPECT"
pictures other

# The progress page is compared without its bar, which each run catches at
# another fill.
for page in 1 2 4 box; do
    same_picture "$E2E_DIR/cp936-$page.png" "$E2E_DIR/other-$page.png"
done
same_picture "$E2E_DIR/cp936-3.png" "$E2E_DIR/other-3.png" "0 0 450 280"

# What the installation left, read without the system code page.
check_payload "$E2E_DRIVE_D/Quillnest" 1 || fail "the payload is not installed under its names"
check_shortcut "$E2E_DRIVE_D/Quillnest/墨舟.lnk" 'D:\Quillnest\Quillnest.exe' "$(item kPublisherDescription)"
check_shortcut "$E2E_DESKTOP/墨舟.lnk" 'D:\Quillnest\Quillnest.exe' "$(item kPublisherDescription)"
check_shortcut "$E2E_GROUP/墨舟.lnk" 'D:\Quillnest\Quillnest.exe' "墨舟"
check_shortcut "$E2E_GROUP/卸载程序.lnk" 'D:\Quillnest\uninst.exe' "卸载程序"
values=$(reg_export "$QN_UNINSTALL_KEY") || fail "no Uninstall key"
printf '%s\n' "$values" | grep -qxF 'DisplayName="墨舟"' || fail "DisplayName: $values"
printf '%s\n' "$values" | grep -qxF 'Publisher="澄岚"' || fail "Publisher: $values"
reg_export "$QN_RUN_KEY" | grep -qxF '墨舟="\"D:\\Quillnest\\Quillnest.exe\""' ||
    fail "Run value: $(reg_export "$QN_RUN_KEY")"
echo "code page $other_page: the same pictures, names, registry values and configuration entry as on 936"
