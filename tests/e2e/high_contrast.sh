#!/usr/bin/env bash
# The wizard under the system's high-contrast setting, with the colours of
# "High Contrast Black" in the prefix (HKCU\Control Panel\Colors, restored at
# the end). Wine cannot switch the setting itself (SPI_SETHIGHCONTRAST fails),
# so a test build answers it (setup-high-contrast.exe: the installer with
# tests/e2e/probes/HighContrastOn.cpp linked in, on while a file exists, and
# telling the windows WM_SETTINGCHANGE when the file comes or goes).
# Driven by keys, every page, the agreement viewer and a message box show the
# window colour as a plain background with texts in the text colour, the link
# in the link colour, the disabled "下一步" in the grey-text colour and the
# progress bar's fill in the highlight colour; switched off, the options page
# takes its skin back, and on again its plain background. All of it at 96 dpi
# and again at 192 dpi (on a copy of the prefix, lib/dpi.bash); the pictures
# are kept (build/ARCH/e2e/high-contrast-*.png, "-200" at 192 dpi) for the
# README.
#   high_contrast.sh SETUP_EXE (unused: the probe runs in its own test build)
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/dpi.bash"
build=${QN_BINARY_DIR:?}/tests/setup-high-contrast.exe
[ -f "$build" ] || fail "no test build at $build"
e2e_workdir
e2e_machine
wizard_references
e2e_user_folders

# "High Contrast Black", as RGB triples in the registry's form.
declare -A SCHEME=(
    [Window]="0 0 0" [WindowText]="255 255 255" [Hilight]="26 235 255" [HilightText]="0 0 0"
    [GrayText]="63 242 63" [HotTrackingColor]="255 255 0" [ButtonFace]="0 0 0" [ButtonText]="255 255 255"
    [Menu]="0 0 0" [MenuText]="255 255 255"
)
COLOURS_KEY='HKCU\Control Panel\Colors'
declare -A SAVED=()
for name in "${!SCHEME[@]}"; do
    SAVED[$name]=$(reg_value "$COLOURS_KEY" "$name" || true)
done
MAIN_PREFIX=$WINEPREFIX
restore_colours() {
    local name
    for name in "${!SAVED[@]}"; do
        if [ -n "${SAVED[$name]}" ]; then
            WINEPREFIX=$MAIN_PREFIX "$WINE" reg add "$COLOURS_KEY" /v "$name" /d "${SAVED[$name]}" /f >/dev/null 2>&1 ||
                true
        fi
    done
}
trap 'restore_colours; e2e_cleanup' EXIT
# set_scheme: the scheme's colours in the current prefix.
set_scheme() {
    local name
    for name in "${!SCHEME[@]}"; do
        "$WINE" reg add "$COLOURS_KEY" /v "$name" /d "${SCHEME[$name]}" /f >/dev/null 2>&1 || fail "cannot set $name"
    done
}
set_scheme

switch=$E2E_DIR/high-contrast-on
touch "$switch"
export QN_HIGH_CONTRAST_FILE="Z:${switch//\//\\}"

# rgb SHOT X Y: the pixel as "R G B".
rgb() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}

# has_colour SHOT X Y W H "R G B": whether any pixel of the area is within 40
# of that colour in every channel.
has_colour() {
    local want=$6
    convert "$1" -crop "${4}x${5}+$2+$3" +repage -depth 8 txt:- |
        awk -F'[(),]' -v want="$want" 'BEGIN { split(want, w, " ") }
            NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0
                     if (r - w[1] <= 40 && w[1] - r <= 40 && g - w[2] <= 40 && w[2] - g <= 40 &&
                         b - w[3] <= 40 && w[3] - b <= 40) found = 1 }
            END { exit !found }'
}

# plain SHOT X Y W H: the whole area is the window colour.
plain() {
    less_than "$(region_mean "$1" "$2" "$3" "$4" "$5")" 0.01
}

# settled WINDOW NAME: a screenshot once the window stands still.
settled() {
    wait_still "$1"
    shot "$1" "$2"
}

# shot_with_colour NAME X Y W H "R G B" TRIES PAUSE: the first screenshot of
# the wizard whose area has that colour, taken every PAUSE seconds; fails
# after TRIES shots without it.
shot_with_colour() {
    local picture _
    for _ in $(seq "$7"); do
        picture=$(shot "$WIZARD" "$1")
        has_colour "$picture" "$2" "$3" "$4" "$5" "$6" && { echo "$picture"; return 0; }
        sleep "$8"
    done
    return 1
}

# pages TAG: every page, the viewer and a message box, with their checks; the
# pictures are kept with TAG after their names.
pages() {
    start_program "$build"
    WIZARD_PID=$STARTED_PID
    WIZARD=$(settled_window "^$QN_MAIN_TITLE\$")

    page=$(settled "$WIZARD" hc-agreement)
    keep "$page" "high-contrast-agreement$1"
    plain "$page" 20 40 400 200 || fail "at $E2E_DPI dpi: the agreement page shows its skin: not plain"
    has_colour "$page" 36 290 90 22 "255 255 255" || fail "at $E2E_DPI dpi: the agreement box's caption is not in the text colour"
    has_colour "$page" 120 290 60 22 "255 255 0" || fail "at $E2E_DPI dpi: the link is not in the link colour"
    has_colour "$page" 340 290 90 22 "63 242 63" || fail "at $E2E_DPI dpi: the disabled 下一步 is not in the grey-text colour"

    key space Tab Return
    VIEWER=$(settled_window '^用户协议$')
    viewer=$(settled "$VIEWER" hc-viewer)
    keep "$viewer" "high-contrast-viewer$1"
    has_colour "$viewer" 30 85 380 200 "255 255 255" || fail "at $E2E_DPI dpi: the agreement is not in the text colour"
    plain "$viewer" 200 25 200 30 || fail "at $E2E_DPI dpi: the viewer shows its skin"
    key Escape
    wait_no_window '^用户协议$'

    key Tab Return
    # The path box's text, selected as the page takes a key, in the highlight
    # colour.
    local selection="26 235 255"
    # Checked below on the settled picture.
    shot_with_colour hc-options 75 120 275 26 "$selection" 200 0.05 >/dev/null || true
    options=$(settled "$WIZARD" hc-options)
    keep "$options" "high-contrast-options$1"
    has_colour "$options" 75 120 275 26 "$selection" || fail "at $E2E_DPI dpi: the path is not in the colour $selection"
    has_colour "$options" 73 228 240 22 "255 255 255" || fail "at $E2E_DPI dpi: the disk-space note is not in the text colour"
    plain "$options" 300 60 80 20 || fail "at $E2E_DPI dpi: the options page shows its skin"

    # Switched off, the skin is back; on again, the plain background.
    rm "$switch"
    for _ in $(seq 200); do
        [ "$(skin_of "$(shot "$WIZARD" hc-off)")" = b ] && ! plain "$(shot "$WIZARD" hc-off)" 300 60 80 20 && break
        sleep 0.05
    done
    off=$(settled "$WIZARD" hc-off)
    ! plain "$off" 300 60 80 20 || fail "at $E2E_DPI dpi: the options page stayed plain after the setting went off"
    less_than "$(region_distance "$off" "$E2E_REFS/skin-b.png" 300 60 80 30)" 0.05 || fail "at $E2E_DPI dpi: the skin did not come back"
    touch "$switch"
    for _ in $(seq 200); do plain "$(shot "$WIZARD" hc-on)" 300 60 80 20 && break; sleep 0.05; done
    plain "$(settled "$WIZARD" hc-on)" 300 60 80 20 || fail "at $E2E_DPI dpi: the plain background did not come back"

    # A folder name no folder may have: its message box.
    key ctrl+a
    xdotool type --delay 60 'D:\a*b'
    key Return
    BOX=$(settled_window '^目录名称无效$')
    box=$(settled "$BOX" hc-message-box)
    keep "$box" "high-contrast-message-box$1"
    has_colour "$box" 85 40 200 60 "255 255 255" || fail "at $E2E_DPI dpi: the box's text is not in the text colour"
    key Return
    for _ in $(seq 200); do [ -z "$(windows_named '^目录名称无效$')" ] && break; sleep 0.05; done

    key ctrl+a
    xdotool type --delay 60 'D:\HighContrast'
    key Return
    progress=$(shot_with_colour hc-progress 17 290 300 20 "26 235 255" 600 0.05) ||
        fail "at $E2E_DPI dpi: the progress bar's fill never showed in the highlight colour"
    keep "$progress" "high-contrast-progress$1"
    shot_with_colour hc-finish 170 160 110 34 "255 255 255" 1200 0.1 >/dev/null ||
        fail "at $E2E_DPI dpi: the finish page's heading never showed in the text colour"
    finish=$(settled "$WIZARD" hc-finish)
    keep "$finish" "high-contrast-finish$1"
    plain "$finish" 20 20 140 20 || fail "at $E2E_DPI dpi: the finish page shows its skin"
    [ -d "$E2E_DRIVE_D/HighContrast" ] || fail "at $E2E_DPI dpi: nothing was installed"
    click "$WIZARD" "${CLOSE[@]}"
    expect_exit_zero "$WIZARD_PID"
}

pages ""
echo "96 dpi: ok"
e2e_forget_installation
rm -rf "$E2E_DRIVE_D/HighContrast"
dpi_prefix 192
trap 'restore_colours; dpi_cleanup' EXIT
e2e_machine
set_scheme
rm -f "$switch"
touch "$switch"
pages -200
echo "192 dpi: ok"
echo "PASS"
