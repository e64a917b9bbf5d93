#!/usr/bin/env bash
# Creates the Wine prefix once (wineboot takes ~10 s and 600 MB) and reuses it.
# The marker file is written last, so an interrupted run starts over.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"

marker=$WINEPREFIX/.project-ready
version=2   # bump when the settings below change

# Saving a shell link makes Wine start its menu builder and wait for it, even
# with the builder disabled by WINEDLLOVERRIDES: about 150 ms per shortcut,
# more than the installation's own work. Without its file nothing is started
# (and no .desktop file is written either).
drop_menu_builder() {
    rm -f "$WINEPREFIX"/drive_c/windows/system32/winemenubuilder.exe \
        "$WINEPREFIX"/drive_c/windows/syswow64/winemenubuilder.exe
}
if [ "$(cat "$marker" 2>/dev/null)" = "$version" ]; then
    drop_menu_builder
    exit 0
fi

wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
# On a 64-bit-only machine wineboot cannot fill syswow64 and says so; the
# 64-bit side, which is all that runs there, is complete.
mkdir -p "$BUILD_DIR/logs"
log=$BUILD_DIR/logs/wineboot.log
"$WINE" wineboot -i >"$log" 2>&1 || true
wineserver -w
# So judge the prefix by what it holds, not by wineboot's exit status.
if [ ! -s "$WINEPREFIX/system.reg" ] || [ ! -e "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
    echo "wine-prefix: wineboot could not create the prefix $WINEPREFIX with $WINE; its output:" >&2
    tail -n 20 "$log" >&2
    exit 1
fi

font="WenQuanYi Micro Hei"
reg=$(mktemp --suffix=.reg)
{
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    # Without a window manager Wine's managed mode delays hiding the active
    # window by seconds and loses keyboard focus.
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for face in "微软雅黑" "宋体" "Microsoft YaHei" "SimSun" "Tahoma" "Arial" "Segoe UI"; do
        printf '"%s"="%s"\r\n' "$face" "$font"
    done
    printf '\r\n'
    # Addresses the programs open are recorded, not browsed. Wine's browser
    # hands "mailto:" addresses to its mailers instead, so those record too.
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]\r\n"Browsers"="%s"\r\n"Mailers"="%s"\r\n\r\n' \
        "$here/record-url.sh" "$here/record-url.sh"
} | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
"$WINE" reg import "$(winepath -w "$reg" 2>/dev/null || echo "Z:${reg//\//\\}")" >/dev/null 2>&1
rm -f "$reg"
wineserver -w
# Registry writes reach the files only when the server has gone.
[ "$("$WINE" reg query 'HKCU\Software\Wine\X11 Driver' /v Managed 2>/dev/null | grep -c Managed)" -ge 1 ] || {
    echo "wine-prefix: registry settings did not take" >&2
    exit 1
}
wineserver -w
drop_menu_builder
echo "$version" >"$marker"
