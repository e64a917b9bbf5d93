# Shared by the scripts that drive the wizard: where its controls are (window
# coordinates of the 450 x 340 wizard, which has no frame), how to tell its
# pages and check boxes apart on a screenshot, and how to read what an
# installation left.
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

# Centres of the controls.
AGREE=(40 301)
AGREEMENT_LINK=(150 301)
NEXT=(385 303)
BACK=(275 303)
INSTALL=(385 303)
PATH_BOX=(200 133)
DESKTOP=(100 174)
START_MENU=(245 174)
UNINSTALL=(100 204)
STARTUP=(245 204)
VISIT_SITE=(90 224)
FOLLOW_MICROBLOG=(200 224)
JOIN_CHAT_GROUP=(310 224)
LAUNCH=(225 285)
# The close caption button: the right-most, 28 pixels wide, at y 7; and a
# rectangle inside it, where its hover look shows.
CLOSE=(419 17)
CLOSE_FACE=(408 10 22 14)

# Where to read a check box's glyph: 3 x 3 pixels just inside the top-left
# corner of its 17 x 17 cell, which sits in the box (x + 4, y + 4, 20,
# height - 8): filled blue when checked (paler when the box is disabled),
# white when not (the check mark itself is white either way).
declare -A GLYPH=(
    [agree]="24 296" [desktop]="79 169" [start_menu]="224 169" [uninstall]="79 199" [startup]="224 199"
    [visit_site]="69 219" [follow_microblog]="179 219" [join_chat_group]="289 219"
)

# References: the skins stretched into the window as the host draws them
# (5 pixels in from every edge), with and without the logo at (15, 20).
wizard_references() {
    local images=$QN_SOURCE_DIR/resources/images skin
    E2E_REFS=$E2E_DIR/refs
    mkdir -p "$E2E_REFS"
    for skin in a b; do
        convert -size 450x340 xc:black \( "$images/skin-$skin.png" -resize '440x330!' \) -geometry +5+5 \
            -composite -alpha off "$E2E_REFS/skin-$skin.png"
        convert "$E2E_REFS/skin-$skin.png" "$images/logo.png" -geometry +15+20 -composite -alpha off \
            "$E2E_REFS/skin-$skin-logo.png"
    done
}

# shot WINDOW NAME: a screenshot of the window into $E2E_DIR/NAME.png; prints the path.
shot() {
    local file=$E2E_DIR/$2.png
    screenshot "$1" "$file"
    echo "$file"
}

# keep SHOT NAME: keeps a screenshot among the run's pictures (build/ARCH/e2e).
keep() {
    local pictures=${QN_BINARY_DIR:-$E2E_DIR}/e2e
    mkdir -p "$pictures"
    cp "$1" "$pictures/$2.png"
}

# skin_of SHOT: "a" or "b", whichever skin the empty area right of the logo
# is closer to.
skin_of() {
    local a b
    a=$(region_distance "$1" "$E2E_REFS/skin-a.png" 300 60 80 30)
    b=$(region_distance "$1" "$E2E_REFS/skin-b.png" 300 60 80 30)
    if less_than "$a" "$b"; then echo a; else echo b; fi
}

# logo_shown SHOT: whether the logo's area looks like the logo over the skin
# rather than the bare skin.
logo_shown() {
    local skin with without
    skin=$(skin_of "$1")
    with=$(region_distance "$1" "$E2E_REFS/skin-$skin-logo.png" 15 20 230 60)
    without=$(region_distance "$1" "$E2E_REFS/skin-$skin.png" 15 20 230 60)
    less_than "$with" "$without"
}

# completion_icon_shown SHOT: the dark round icon of the finish page.
completion_icon_shown() {
    less_than "$(region_mean "$1" 215 88 20 20)" 0.55
}

# page_of SHOT: 1 agreement, 2 options, 3 progress, 4 finish. Skin B is on
# pages 2 and 4; only page 2 has "程序注册表", which is always ticked. Pages 1
# and 3 have skin A; between the agreement link and "下一步" page 1 shows only
# its footer, as on the reference taken at start-up, where page 3 has its
# progress bar.
page_of() {
    if [ "$(skin_of "$1")" = b ]; then
        if [ "$(glyph_state "$1" uninstall)" = checked ]; then echo 2; else echo 4; fi
    elif less_than "$(region_distance "$1" "$E2E_DIR/page-1.png" 200 285 120 30)" 0.04; then
        echo 1
    else
        echo 3
    fi
}

# glyph_state SHOT NAME: "checked" (dark glyph), "unchecked" (light glyph)
# or "?" when the spot is neither (no check box there).
glyph_state() {
    local x y mean
    read -r x y <<<"${GLYPH[$2]}"
    mean=$(region_mean "$1" "$x" "$y" 3 3)
    # Checked: about 0.45, or 0.7 in the faded look of a disabled box;
    # unchecked: white, brighter than the skins around (0.9 to 0.95).
    if less_than "$mean" 0.8; then echo checked; elif less_than 0.965 "$mean"; then echo unchecked; else echo "?"; fi
}

# wait_page WINDOW PAGE [timeout seconds]: polls screenshots until the page shows.
wait_page() {
    local window=$1 page=$2 deadline=$((SECONDS + ${3:-60})) file
    while :; do
        file=$(shot "$window" wait-page)
        [ "$(page_of "$file")" = "$page" ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "page $page did not show (last seen: $(page_of "$file"))"
        sleep 0.05
    done
}

# wait_glyph WINDOW NAME STATE: polls until the check box shows STATE.
wait_glyph() {
    local deadline=$((SECONDS + 30)) file
    while :; do
        file=$(shot "$1" wait-glyph)
        [ "$(glyph_state "$file" "$2")" = "$3" ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "check box $2 did not become $3"
        sleep 0.05
    done
}

# bar_fill SHOT: the filled fraction of the progress bar (its inner row at
# y 300 from x 17 to 432): coloured pixels, not the white background.
bar_fill() {
    convert "$1" -crop 416x1+17+300 +repage -depth 8 txt:- |
        awk -F'[()]' 'NR > 1 { split($2, c, ","); hi = c[1]; lo = c[1]
            for (i = 2; i <= 3; i++) { if (c[i] > hi) hi = c[i]; if (c[i] < lo) lo = c[i] }
            if (hi - lo > 40) filled++ } END { printf "%.3f\n", filled / 416 }'
}

# start_wizard SETUP -> WIZARD (window id) and WIZARD_PID. Waits until the
# opening effect is over (two screenshots alike) and keeps the first page as
# the reference page_of compares with.
start_wizard() {
    forget_urls
    start_program "$1"
    WIZARD_PID=$STARTED_PID
    wait_for_windows "^$QN_MAIN_TITLE\$" 1
    WIZARD=$(xdotool search --all --onlyvisible --pid "$WIZARD_PID" --name "^$QN_MAIN_TITLE\$" 2>/dev/null | head -n 1)
    [ -n "$WIZARD" ] || WIZARD=$(windows_named "^$QN_MAIN_TITLE\$" | head -n 1)
    local previous current deadline=$((SECONDS + 60))
    previous=$(shot "$WIZARD" settle-0)
    while :; do
        sleep 0.1
        current=$(shot "$WIZARD" settle-1)
        if [ "$(skin_of "$current")" = a ] &&
            less_than "$(region_distance "$current" "$previous" 0 0 450 340)" 0.005; then
            break
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "the wizard's first page did not settle"
        mv "$current" "$previous"
    done
    mv "$current" "$E2E_DIR/page-1.png"
}

# wait_still WINDOW: polls screenshots until two in a row are alike (an
# opening effect is over).
wait_still() {
    local previous current deadline=$((SECONDS + 30))
    previous=$(shot "$1" still-0)
    while :; do
        sleep 0.1
        current=$(shot "$1" still-1)
        less_than "$(region_distance "$current" "$previous" 0 0 450 340)" 0.005 && return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "the window did not stand still"
        mv "$current" "$previous"
    done
}

# wait_changed WINDOW NAME REFERENCE MINIMUM X Y WIDTH HEIGHT: polls
# screenshots (saved as NAME) until that region of the window differs from the
# same region of REFERENCE by more than MINIMUM; prints the screenshot's path.
# wait_alike, the same with the arguments of wait_changed: until it differs
# by less than MAXIMUM.
wait_changed() { wait_region more "$@"; }
wait_alike() { wait_region less "$@"; }
wait_region() {
    local how=$1 window=$2 name=$3 reference=$4 limit=$5 deadline=$((SECONDS + 30)) file distance
    shift 5
    while :; do
        file=$(shot "$window" "$name")
        distance=$(region_distance "$file" "$reference" "$@")
        if { [ "$how" = more ] && less_than "$limit" "$distance"; } ||
            { [ "$how" = less ] && less_than "$distance" "$limit"; }; then
            echo "$file"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "$name: at ($*) the window stayed $distance from $(basename "$reference")"
        sleep 0.05
    done
}

# input_handled WINDOW: the installer has handled all the input it was sent
# before. The pointer goes onto WINDOW's close button, whose hover look is
# waited for: one thread reads the input of all of the installer's windows in
# the order the X server delivers it, and takes the messages the earlier input
# posted (its repaints) before the next input, so whatever that input did is
# done and drawn once the button shows the pointer. The pointer stays there.
input_handled() {
    local before
    before=$(shot "$1" before-hover)
    xdotool mousemove --window "$1" "${CLOSE[@]}"
    wait_changed "$1" hover "$before" 0.01 "${CLOSE_FACE[@]}" >/dev/null
}

# own_processes PATTERN: the processes of this Wine prefix whose command line
# matches the extended regular expression, one id a line.
own_processes() {
    local pid
    for pid in $(pgrep -f -- "$1"); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done
    return 0
}

# wait_addresses_handed_on: every address the shell was asked to open until
# now is in the log. The shell starts a winebrowser for each before the call
# that asked returns, and that runs scripts/record-url.sh: once neither runs in
# this prefix, nothing more is on its way.
wait_addresses_handed_on() {
    local deadline=$((SECONDS + 60))
    while [ -n "$(own_processes 'winebrowser|record-url\.sh')" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "addresses were still being handed on after 60 s"
        sleep 0.05
    done
}

# expect_exit PID: the process ends with exit code 0.
expect_exit_zero() {
    wait_exit "$1"
    [ "$EXIT_CODE" = 0 ] || fail "the installer ended with $EXIT_CODE"
}

# Through the first two pages with every option as it is.
to_options_page() {
    click "$WIZARD" "${AGREE[@]}"
    wait_glyph "$WIZARD" agree checked
    click "$WIZARD" "${NEXT[@]}"
    wait_page "$WIZARD" 2
}

# type_path TEXT: replaces the path box's text by typed characters.
type_path() {
    click "$WIZARD" "${PATH_BOX[@]}"
    xdotool key --window "$WIZARD" ctrl+a
    xdotool type --delay 60 "$1"
}

# item NAME: a text constant of resources/InstalledItems.h, as the product's
# description has it, so the tests and the product share one list of what an
# installation writes.
item() {
    local variable=QN_ITEM_$1
    [ -n "${!variable+set}" ] || fail "no $1 in the product's description"
    printf '%s\n' "${!variable}"
}

# check_payload FOLDER WITH_STARTUP_ENTRY: every entry of the payload archive
# the installer carries is in FOLDER (a Unix path) with identical bytes, and
# nothing else is but the folder's shortcut: no archive file is left.
# With WITH_STARTUP_ENTRY=1 config.ini also holds 开机启动=真 (GBK) after the
# last line with content of [基本配置], every other byte kept; else it is
# unchanged.
check_payload() {
    python3 - "$QN_BINARY_DIR/resources/payload.zip" "$1" "$2" "$(item kConfigFile)" "$(item kConfigSection)" \
        "$(item kConfigStartupKey)=$(item kConfigStartupOn)" "$(item kAppShortcut)$(item kShortcutExtension)" <<'PY'
import os, sys, zipfile
archive, folder, with_entry = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
config_file, section_name, startup_entry, shortcut = sys.argv[4:8]
z = zipfile.ZipFile(archive)
infos = z.infolist()
problems = []
if len(infos) != 206:
    problems.append(f"the archive holds {len(infos)} entries, not 206")
names = set()
def with_startup_entry(data):
    lines = data.split(b"\r\n")
    section = lines.index(f"[{section_name}]".encode("gbk"))
    end = next((i for i in range(section + 1, len(lines)) if lines[i].startswith(b"[")), len(lines))
    last = max(i for i in range(section, end) if lines[i])
    lines.insert(last + 1, startup_entry.encode("gbk"))
    return b"\r\n".join(lines)
for info in infos:
    raw = info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
    name = raw.decode("gbk")
    names.add(name.rstrip("/"))
    path = os.path.join(folder, name)
    if name.endswith("/"):
        if not os.path.isdir(path):
            problems.append("missing folder " + name)
        continue
    if not os.path.isfile(path):
        problems.append("missing " + name)
        continue
    data, expected = open(path, "rb").read(), z.read(info)
    if name == config_file and with_entry:
        if data != with_startup_entry(expected):
            problems.append(config_file + " is not the payload's with the start-up entry added")
    elif data != expected:
        problems.append("differs: " + name)
for root, dirs, files in os.walk(folder):
    for entry in dirs + files:
        relative = os.path.relpath(os.path.join(root, entry), folder)
        if relative not in names and relative != shortcut:
            problems.append("not from the payload: " + relative)
for problem in problems[:20]:
    print(problem)
sys.exit(1 if problems else 0)
PY
}

# estimated_size_kb: the unpacked payload in KB, rounded up.
estimated_size_kb() {
    python3 -c 'import sys, zipfile; print(-(-sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()) // 1024))' \
        "$QN_BINARY_DIR/resources/payload.zip"
}

# lnk FILE: "target<TAB>description" of a shell link, read from the file
# itself: the local base path of its link information (GBK) and its name
# string (UTF-16 or GBK).
lnk() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 0x14)[0]
pos = 0x4C
if flags & 0x1:
    pos += 2 + struct.unpack_from("<H", data, pos)[0]
target = ""
if flags & 0x2:
    size, header, info_flags, volume, base = struct.unpack_from("<5I", data, pos)
    if info_flags & 0x1:
        end = data.index(b"\0", pos + base)
        target = data[pos + base:end].decode("gbk")
    pos += size
description = ""
if flags & 0x4:
    count = struct.unpack_from("<H", data, pos)[0]
    if flags & 0x80:
        description = data[pos + 2:pos + 2 + 2 * count].decode("utf-16-le")
    else:
        description = data[pos + 2:pos + 2 + count].decode("gbk")
# A writer may count the terminating NUL in the name string's length.
print(f"{target}\t{description.rstrip(chr(0))}")
PY
}

# check_shortcut FILE TARGET DESCRIPTION (TARGET empty: not compared).
check_shortcut() {
    [ -f "$1" ] || fail "no shortcut $1"
    local read
    read=$(lnk "$1")
    [ -z "$2" ] || [ "${read%%$'\t'*}" = "$2" ] || fail "$1 points to '${read%%$'\t'*}', not '$2'"
    [ "${read#*$'\t'}" = "$3" ] || fail "$1 is described as '${read#*$'\t'}', not '$3'"
}

# opened_urls: the addresses the shell was asked to open, in order.
opened_urls() {
    cat "${TMPDIR:-/tmp}/opened-urls.log" 2>/dev/null || true
}

# forget_urls: the addresses opened so far are forgotten.
forget_urls() {
    rm -f "${TMPDIR:-/tmp}/opened-urls.log"
}

# wait_started_program FOLDER_WINDOWS: the stand-in application's window
# ("墨舟") appears, from a process started as FOLDER\Quillnest.exe; it is
# then closed.
wait_started_program() {
    wait_for_windows '^墨舟$' 1
    local window pid
    window=$(windows_named '^墨舟$' | head -n 1)
    pid=$(xdotool getwindowpid "$window")
    tr '\0' ' ' </proc/"$pid"/cmdline | grep -qF "$1\\Quillnest.exe" ||
        fail "the program was started as '$(tr '\0' ' ' </proc/"$pid"/cmdline)'"
    kill "$pid"
    while [ -n "$(windows_named '^墨舟$')" ]; do sleep 0.05; done
}
