#!/usr/bin/env bash
# Creates the Wine prefix once (wineboot takes ~10 s and 600 MB) and reuses it.
# The marker file is written last, so an interrupted run starts over. Which
# prefix follows from scripts/wine-env.sh (QN_TEST_ARCH, QN_WINE_DIR).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"

marker=$WINEPREFIX/.project-ready
version=3   # bump when the settings below change

# Saving a shell link makes Wine start its menu builder and wait for it, even
# with the builder disabled by WINEDLLOVERRIDES: about 150 ms per shortcut,
# more than the installation's own work. Without its file nothing is started
# (and no .desktop file is written either); nor does every Wine session's
# wineboot start it from RunServices, a process start that takes minutes
# under a CPU emulator.
drop_menu_builder() {
    rm -f "$WINEPREFIX"/drive_c/windows/system32/winemenubuilder.exe \
        "$WINEPREFIX"/drive_c/windows/syswow64/winemenubuilder.exe
}
# The copy the engine's tests at 144 dpi run on (QN_WINE_DPI, wine-env.sh),
# made again whenever the prefix is; copying costs a few seconds, wineboot
# far more.
dpi_copies() {
    local dpi=144 copy=${WINEPREFIX}-dpi144
    if [ "$(cat "$copy/.project-ready" 2>/dev/null)" = "$version" ] && [ "$copy/.project-ready" -nt "$marker" ]; then
        return 0
    fi
    rm -rf "$copy"
    cp -a "$WINEPREFIX" "$copy"
    "$here/wine-dpi.sh" "$copy" "$dpi"
    echo "$version" >"$copy/.project-ready"
}
if [ "$(cat "$marker" 2>/dev/null)" = "$version" ]; then
    drop_menu_builder
    dpi_copies
    exit 0
fi

wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$BUILD_DIR/logs"
log=$BUILD_DIR/logs/wineboot-$WINEARCH.log
# On a 64-bit-only machine wineboot cannot fill syswow64 and says so; the
# 64-bit side, which is all that runs there, is complete. Under a CPU emulator
# the first process stops waiting for wineboot after five minutes (and then
# cannot load kernel32.dll) while wineboot goes on filling the prefix. So
# ignore the exit status, wait until the last process of this prefix has
# ended (the server then stops), and judge the prefix by what it holds.
"$WINE" wineboot -i </dev/null >"$log" 2>&1 || true
wineserver -w
if [ ! -s "$WINEPREFIX/system.reg" ] || [ ! -s "$WINEPREFIX/user.reg" ] || [ ! -e "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
    echo "wine-prefix: wineboot could not create the prefix $WINEPREFIX with $WINE; its output:" >&2
    tail -n 20 "$log" >&2
    exit 1
fi

# The settings go straight into the registry file while no server runs: an
# import through reg.exe would start one more Wine session, which under a CPU
# emulator costs minutes. Wine reads and rewrites this format itself: keys
# relative to HKEY_CURRENT_USER with a time stamp, strings with \ and "
# escaped and every non-ASCII character as \xXXXX (UTF-16).
reg_string() {
    local text=$1 out= c i
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        case $c in
            \\) out+='\\' ;;
            \") out+='\"' ;;
            [\ -~]) out+=$c ;;
            *) out+=$(printf '\\x%04x' "'$c") ;;
        esac
    done
    printf '"%s"' "$out"
}
reg_value() { printf '%s=%s\n' "$(reg_string "$1")" "$(reg_string "$2")"; }
reg_key() { printf '\n[%s] %s\n' "${1//\\/\\\\}" "$(date +%s)"; }
# Windows' own CJK faces, drawn as Windows draws them: a sans face with a real
# bold (a faked bold is wider, about 14.7 px per character at 12 px against
# 12, and clips captions that fit on Windows) and a serif (song) face for the
# song faces. The Latin faces the system and the engine fall back on go to the
# sans face too, so that their CJK text does not rely on font linking.
sans="Noto Sans CJK SC"
serif="Noto Serif CJK SC"
{
    # Without a window manager Wine's managed mode delays hiding the active
    # window by seconds and loses keyboard focus.
    reg_key 'Software\Wine\X11 Driver'
    reg_value Managed N
    reg_key 'Software\Wine\Fonts\Replacements'
    for face in "微软雅黑" "Microsoft YaHei" "Tahoma" "Arial" "Segoe UI"; do
        reg_value "$face" "$sans"
    done
    for face in "宋体" "SimSun"; do
        reg_value "$face" "$serif"
    done
    # Addresses the programs open are recorded, not browsed. Wine's browser
    # hands "mailto:" addresses to its mailers instead, so those record too.
    reg_key 'Software\Wine\WineBrowser'
    reg_value Browsers "$here/record-url.sh"
    reg_value Mailers "$here/record-url.sh"
} >>"$WINEPREFIX/user.reg"
drop_menu_builder
echo "$version" >"$marker"
dpi_copies
