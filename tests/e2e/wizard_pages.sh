#!/usr/bin/env bash
# The first two pages as a user meets them: "下一步" stays disabled until the
# agreement box is ticked and follows every click on it; the box explains
# itself in a tool-tip; the options page brings skin B and the logo, "上一步"
# skin A without it, and both pages keep their states; "程序注册表" cannot be
# cleared; closing the wizard on page 1 or page 2 ends it with 0.
#   wizard_pages.sh INSTALLER_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
setup=${1:?path of the installer}
e2e_workdir
wizard_references
AGREE_HINT="如果你接受协议中的条款，方可进行下一步安装"

# tooltip_over X Y FILE: rests the pointer at (X, Y) of the wizard until a
# tooltip appears (the pointer must move once inside the element), and saves
# a screenshot of it.
tooltip_over() {
    local tip=
    xdotool mousemove --window "$WIZARD" "$1" "$2"
    sleep 0.1
    xdotool mousemove --window "$WIZARD" $(($1 + 2)) $(($2 + 1))
    for _ in $(seq 100); do
        tip=$(xdotool search --all --onlyvisible --pid "$WIZARD_PID" --name '^$' 2>/dev/null | grep -vx "$WIZARD" | head -n 1 || true)
        [ -n "$tip" ] && break
        sleep 0.05
    done
    [ -n "$tip" ] || fail "no tooltip appeared at ($1, $2)"
    sleep 0.2   # its fade-in
    screenshot "$tip" "$3"
}

# expect_tooltip TEXT X Y NAME: the tooltip over (X, Y) looks exactly like the
# reference program's tooltip with TEXT.
expect_tooltip() {
    local probe window
    tooltip_over "$2" "$3" "$E2E_DIR/$4.png"
    keep "$E2E_DIR/$4.png" "$4"
    start_program "$QN_BINARY_DIR/tests/tooltip-probe.exe" 700 700 "$1"
    probe=$STARTED_PID
    for _ in $(seq 200); do
        window=$(xdotool search --all --onlyvisible --pid "$probe" --name '^$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.05
    done
    [ -n "$window" ] || fail "the reference tooltip did not appear"
    sleep 0.3
    screenshot "$window" "$E2E_DIR/$4-reference.png"
    kill "$probe"
    local size reference
    size=$(identify -format '%wx%h' "$E2E_DIR/$4.png")
    reference=$(identify -format '%wx%h' "$E2E_DIR/$4-reference.png")
    [ "$size" = "$reference" ] || fail "tooltip $size, reference with '$1' $reference"
    less_than "$(compare -metric RMSE "$E2E_DIR/$4.png" "$E2E_DIR/$4-reference.png" null: 2>&1 |
        sed -n 's/.*(\(.*\)).*/\1/p')" 0.02 || fail "the tooltip does not show '$1'"
}

start_wizard "$setup"
page1=$(shot "$WIZARD" page-1-first)
keep "$page1" wizard-agreement
[ "$(glyph_state "$page1" agree)" = unchecked ] || fail "the agreement box starts ticked"
logo_shown "$page1" && fail "the logo shows on page 1"

# Disabled: a click on "下一步" does nothing.
click "$WIZARD" "${NEXT[@]}"
input_handled "$WIZARD"
[ "$(page_of "$(shot "$WIZARD" after-disabled-next)")" = 1 ] || fail "下一步 worked before the agreement was ticked"

# The tool-tip of the agreement box: it shows what a tooltip with the hint
# text looks like, drawn by a reference program with the same control.
expect_tooltip "$AGREE_HINT" "${AGREE[@]}" tooltip-agreement

# Tick, untick, tick: the button follows each click.
for state in checked unchecked checked; do
    click "$WIZARD" "${AGREE[@]}"
    wait_glyph "$WIZARD" agree "$state"
    if [ "$state" = unchecked ]; then
        click "$WIZARD" "${NEXT[@]}"
        input_handled "$WIZARD"
        [ "$(page_of "$(shot "$WIZARD" unticked-next)")" = 1 ] || fail "下一步 worked with the agreement unticked"
    fi
done

click "$WIZARD" "${NEXT[@]}"
wait_page "$WIZARD" 2
page2=$(shot "$WIZARD" page-2)
keep "$page2" wizard-options
[ "${E2E_NO_LOGO:-}" ] || logo_shown "$page2" || fail "no logo on page 2"
for box in desktop start_menu uninstall startup; do
    [ "$(glyph_state "$page2" "$box")" = checked ] || fail "option $box is not ticked at first"
done

# "程序注册表" cannot be cleared; the other options can.
click "$WIZARD" "${UNINSTALL[@]}"
click "$WIZARD" "${DESKTOP[@]}"
wait_glyph "$WIZARD" desktop unchecked
[ "$(glyph_state "$(shot "$WIZARD" uninstall)" uninstall)" = checked ] || fail "程序注册表 was cleared"

# Back: skin A, no logo, the box still ticked, "下一步" still enabled.
click "$WIZARD" "${BACK[@]}"
wait_page "$WIZARD" 1
back=$(shot "$WIZARD" back)
[ "$(glyph_state "$back" agree)" = checked ] || fail "the agreement box lost its tick"
logo_shown "$back" && fail "the logo stayed on page 1"
click "$WIZARD" "${NEXT[@]}"
wait_page "$WIZARD" 2
again=$(shot "$WIZARD" page-2-again)
[ "$(glyph_state "$again" desktop)" = unchecked ] || fail "the options page lost its state"
[ "$(glyph_state "$again" uninstall)" = checked ] || fail "程序注册表 changed"

# Closing on page 2 ends the process with 0; so does closing on page 1.
click "$WIZARD" "${CLOSE[@]}"
expect_exit_zero "$WIZARD_PID"
start_wizard "$setup"
click "$WIZARD" "${CLOSE[@]}"
expect_exit_zero "$WIZARD_PID"
echo "wizard_pages: ok"
