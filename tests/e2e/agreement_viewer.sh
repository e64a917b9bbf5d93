#!/usr/bin/env bash
# The agreement viewer as a user meets it: it opens exactly over the wizard,
# also after the wizard was moved (with the keyboard: the wizard cannot be
# dragged before its finish page), on skin B rather than the wizard's skin A;
# it shows the agreement from its beginning at every opening, even after
# scrolling; while it is open, clicks on the wizard do nothing; closing it
# leaves the agreement page as it was.
#   agreement_viewer.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
setup=${1:?path of the installer}
e2e_workdir
wizard_references

# move_window WINDOW RIGHT DOWN: the system menu's "移动" with the arrow
# keys, as a keyboard user moves a window without a title bar.
move_window() {
    activate "$1" 225 20
    xdotool key --window "$1" alt+space
    sleep 0.3
    xdotool key m
    local i
    for ((i = 0; i < $2; i++)); do xdotool key Right; done
    for ((i = 0; i < $3; i++)); do xdotool key Down; done
    xdotool key Return
}

geometry_of() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X,$Y,$WIDTH,$HEIGHT"
}

open_viewer() {
    click "$WIZARD" "${AGREEMENT_LINK[@]}"
    VIEWER=$(settled_window '^用户协议$')
    wait_still "$VIEWER"
}

close_viewer() {
    click "$VIEWER" "${CLOSE[@]}"
    while [ -n "$(windows_named '^用户协议$')" ]; do sleep 0.05; done
}

start_wizard "$setup"
move_window "$WIZARD" 6 4
moved=$(geometry_of "$WIZARD")
[ "$moved" != "50,50,450,340" ] || fail "the wizard did not move"

open_viewer
[ "$(geometry_of "$VIEWER")" = "$moved" ] || fail "viewer at $(geometry_of "$VIEWER"), wizard at $moved"
first=$(shot "$VIEWER" viewer-first)
keep "$first" agreement-viewer

# The viewer is drawn on skin B, whose top is plain paper, not on the wizard's
# skin A with its lettering and seal: compared with both skins' own pixels
# where neither the logo nor the panel covers them (right of the logo, and
# the strip between the logo and the panel).
for area in "170 30 260 38" "15 60 155 8"; do
    from_b=$(region_distance "$first" "$E2E_REFS/skin-b.png" $area)
    from_a=$(region_distance "$first" "$E2E_REFS/skin-a.png" $area)
    less_than "$from_b" 0.01 && less_than "$from_b" "$from_a" ||
        fail "the viewer's background at ($area) is $from_b from skin B and $from_a from skin A"
done

# Scrolled down with the caret (Down 30 times), the text shows something else.
click "$VIEWER" 220 190
xdotool key --window "$VIEWER" --repeat 30 --delay 20 Down
wait_changed "$VIEWER" viewer-scrolled "$first" 0.02 25 80 380 230 >/dev/null

# Clicks on the wizard are ignored: move the viewer aside and click the
# agreement box and the link.
move_window "$VIEWER" 30 0
click "$WIZARD" "${AGREE[@]}"
click "$WIZARD" "${AGREEMENT_LINK[@]}"
input_handled "$VIEWER"
[ "$(windows_named '^用户协议$' | wc -l)" = 1 ] || fail "a second viewer opened"
[ "$(glyph_state "$(shot "$WIZARD" wizard-behind)" agree)" = unchecked ] || fail "the wizard took a click"

close_viewer
open_viewer
again=$(shot "$VIEWER" viewer-again)
less_than "$(region_distance "$again" "$first" 25 80 380 230)" 0.02 || fail "the agreement did not start from its beginning"
close_viewer

# Reading the agreement ticked nothing; the page works as before.
page=$(shot "$WIZARD" after-viewer)
[ "$(page_of "$page")" = 1 ] || fail "the wizard left its first page"
[ "$(glyph_state "$page" agree)" = unchecked ] || fail "reading the agreement ticked the box"
click "$WIZARD" "${CLOSE[@]}"
expect_exit_zero "$WIZARD_PID"
echo "agreement_viewer: ok"
