#!/usr/bin/env bash
# The installer and the uninstaller at the display scales laptops run at,
# each on a copy of the test prefix set to that dpi (lib/dpi.bash). Clicks go
# to the screen pixels the wizard's 96-dpi layout positions land on; the
# pictures are read at layout size, or at full size where the pixels matter.
#  120 dpi (125 %): the wizard is 563 x 425 at (63, 63); an installation by
#     keys alone into a typed folder completes and starts the program.
#  144 dpi (150 %): the wizard is 675 x 510 at (75, 75).
#  192 dpi (200 %): the wizard is 900 x 680 at (100, 100). Its skins and
#     logo are the pictures drawn for 2 times, not the 96-dpi ones enlarged:
#     each area (skin A's title on the first page, the logo on the options
#     page, skin B's ridges on the finish page) matches the 2x artwork as the
#     host draws it, and lies clearly further from the 96-dpi artwork enlarged
#     the same way. An installation
#     by clicks completes; the first and the finish page are kept as the
#     README's 200 % pictures; the uninstaller asks and removes it, and ends.
# Which flows run where is chosen for the time they cost: every flow runs at
# 96 dpi in the other scripts, and the caption check at 144 and 192 dpi in
# captions_scaled.sh.
#   display_scale.sh SETUP_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/lifecycle.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/dpi.bash"
setup=${1:?path of setup.exe}
e2e_workdir

# expect_geometry WINDOW WIDTH HEIGHT X Y: the window's place and size on the
# screen, in pixels.
expect_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    [ "${WIDTH}x${HEIGHT}+${X}+${Y}" = "${2}x${3}+${4}+${5}" ] ||
        fail "at $E2E_DPI dpi the wizard is ${WIDTH}x${HEIGHT} at ($X, $Y), not ${2}x${3} at ($4, $5)"
}

# on_scale DPI: a fresh copy of the prefix at DPI with a D: drive and no
# installation, after whatever the previous copy installed is gone.
on_scale() {
    [ -z "${E2E_TOUCHES_MACHINE:-}" ] || e2e_forget_installation
    dpi_prefix "$1"
    e2e_machine
    e2e_user_folders
    wizard_references
}

# ---------------------------------------------------- 120 dpi: keys alone
on_scale 120
mkdir -p "$E2E_DRIVE_D/Keys"
start_wizard "$setup"
expect_geometry "$WIZARD" 563 425 63 63
[ "$(xdotool getwindowfocus)" = "$WIZARD" ] || fail "the wizard does not have the keyboard focus"
# The agreement box has the focus from the start.
key space
wait_glyph "$WIZARD" agree checked
# Past "用户协议" to "下一步".
key Tab Tab Return
wait_page "$WIZARD" 2
# The page starts in the path box, its text selected.
xdotool type --delay 80 'D:\Keys\Quillnest'
# Past "选择" to the desktop box, where Enter presses "开始安装".
key Tab Tab Return
wait_page "$WIZARD" 4 300
key Return
expect_exit_zero "$WIZARD_PID"
wait_started_program 'D:\Keys\Quillnest'
check_payload "$E2E_DRIVE_D/Keys/Quillnest" 1 || fail "the payload in D:\\Keys\\Quillnest is not complete"
[ "$(reg_value "$QN_UNINSTALL_KEY" InstallLocation)" = 'D:\Keys\Quillnest' ] || fail "no Uninstall key at 120 dpi"
echo "120 dpi, keys alone: ok"

# ---------------------------------------------------- 144 dpi: the window
on_scale 144
start_wizard "$setup"
expect_geometry "$WIZARD" 675 510 75 75
close_wizard
echo "144 dpi: ok"

# ---------------------------------------------------- 192 dpi: pictures, clicks, uninstaller
on_scale 192
start_wizard "$setup"
expect_geometry "$WIZARD" 900 680 100 100
first=$E2E_DIR/first-200.png
screenshot_pixels "$WIZARD" "$first"
keep "$first" wizard-agreement-200

# artwork_check SHOT NAME X Y W H: the area (layout pixels) of the full-size
# screenshot is closer to the 2x reference than to the 96-dpi artwork
# enlarged, by a clear margin.
artwork_check() {
    local shot=$1 name=$2 x=$(($3 * 2)) y=$(($4 * 2)) w=$(($5 * 2)) h=$(($6 * 2)) made enlarged
    made=$(region_distance "$shot" "$E2E_REFS/$name-2x.png" "$x" "$y" "$w" "$h")
    enlarged=$(region_distance "$shot" "$E2E_REFS/$name-1x.png" "$x" "$y" "$w" "$h")
    echo "$name: $made from the 2x artwork, $enlarged from the 96-dpi artwork enlarged"
    less_than "$made" 0.02 || fail "$name at 192 dpi is not the 2x artwork ($made)"
    less_than "$(awk -v m="$made" 'BEGIN { print 1.5 * m }')" "$enlarged" ||
        fail "$name at 192 dpi is as close to the enlarged 96-dpi artwork ($enlarged) as to the 2x one ($made)"
}

# References at 200 %: each skin stretched into the window 10 pixels in from
# every edge as the host draws it, from its 2x version and from its 96-dpi
# image enlarged; with the logo at (30, 40) the same two ways.
images=$QN_SOURCE_DIR/resources/images
for skin in a b; do
    convert -size 900x680 xc:black \( "$images/skin-$skin@2x.png" -resize '880x660!' \) -geometry +10+10 \
        -composite -alpha off "$E2E_REFS/skin-$skin-2x.png"
    convert -size 900x680 xc:black \( "$images/skin-$skin.png" -resize '880x660!' \) -geometry +10+10 \
        -composite -alpha off "$E2E_REFS/skin-$skin-1x.png"
done
convert "$E2E_REFS/skin-b-2x.png" "$images/logo@2x.png" -geometry +30+40 -composite -alpha off "$E2E_REFS/logo-2x.png"
convert "$E2E_REFS/skin-b-1x.png" \( "$images/logo.png" -resize '460x120!' \) -geometry +30+40 -composite -alpha off \
    "$E2E_REFS/logo-1x.png"
# Skin A's title and seal, where no control is.
artwork_check "$first" skin-a 30 35 140 90

to_options_page
options=$E2E_DIR/options-200.png
screenshot_pixels "$WIZARD" "$options"
artwork_check "$options" logo 15 20 230 60

click "$WIZARD" "${INSTALL[@]}"
wait_page "$WIZARD" 4 300
finish=$E2E_DIR/finish-200.png
screenshot_pixels "$WIZARD" "$finish"
keep "$finish" wizard-finish-200
# Skin B's ridges and boat, right of "立即体验软件".
artwork_check "$finish" skin-b 380 250 60 80
check_payload "$E2E_DRIVE_D/Quillnest" 1 || fail "the payload in D:\\Quillnest is not complete"
close_wizard
echo "192 dpi, clicks: ok"

uninstall_confirmed
[ ! -e "$E2E_DRIVE_D/Quillnest/Quillnest.exe" ] || fail "the uninstaller at 192 dpi left Quillnest.exe"
! reg_values "$QN_UNINSTALL_KEY" >/dev/null || fail "the uninstaller at 192 dpi left the Uninstall key"
echo "192 dpi, uninstaller: ok"
