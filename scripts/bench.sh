#!/usr/bin/env bash
# Builds the benchmark program and the two floor programs, runs them under
# Wine (not part of ./test) and prints, from this one run, each target ratio
# with the numbers it comes from (medians):
#   - every benchmark (9 repetitions, interleaved; aggregates);
#   - the whole installation without its pauses (BM_Installation) against its
#     floor: its file and registry work alone (BM_InstallationSteps), one
#     dirty present (BM_PresentDirtyFloor) per progress advance it made and
#     two whole presents (BM_PresentFloor) (target at most 1.3);
#   - recomposing and presenting the whole window (BM_ComposeFullWindow)
#     against presenting the prepared buffer alone (BM_PresentFloor; target at
#     most 1.25), and redrawing one element (BM_RedrawElement) against
#     presenting the buffer with that element's dirty rectangle
#     (BM_PresentDirtyFloor; target at most 1.15);
#   - unpacking the payload (BM_ExtractPayload) against the least work that
#     unpacks the same files (BM_ExtractFloor; target at most 1.05);
#   - process start to the first visible wizard window against the first-
#     frame floor (first-frame.exe: GDI+, the first page's images decoded from
#     the installer's bytes as the installer decodes them, its three fonts, its
#     texts and images drawn into one 32-bit DIB in one pass, presented once on
#     a layered 450 x 340 window and shown) started the same way, interleaved
#     (target at most 1.2), with the skinned floor (skin A alone) and a bare
#     Win32 window beside them;
#   - the wizard's peak resident memory (VmHWM of its process) once its first
#     page has shown (target at most 1.15) and once an installation has
#     reached the finish page (at most 1.3), against the first-frame floor's;
#     beside them the floors that pay what the platform charges for the rest:
#     the all-pages floor (the hidden pages' texts and images drawn once), and
#     the same linked as the installer is (first-frame-mapped.exe: its image
#     mapped rather than read, the payload in it), without and with every byte
#     of the payload read once (--unpack).
#   scripts/bench.sh [benchmark arguments, e.g. --benchmark_filter=BM_Compose]
# On a shared machine, pin the whole run (Xvfb, the wineserver and every
# program inherit it) to the cores others use least and say so:
#   taskset -c 6,7 nice -n 5 scripts/bench.sh
# QN_BENCH_REPETITIONS, QN_STARTUP_RUNS and QN_INSTALL_RUNS change how often
# each is measured; QN_BENCH_REPETITIONS=0 leaves the benchmarks out and
# measures the start-up and memory alone.
# QN_BENCH_DPI=192 measures the start-up and memory at that display scale: on
# a copy of the prefix set to it (scripts/wine-dpi.sh), against the floors
# drawn at that scale with its artwork; the installation is measured at 96 dpi
# only (QN_INSTALL_RUNS=0 there).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
. "$root/scripts/wine-env.sh"
dpi=${QN_BENCH_DPI:-96}
if [ "$dpi" != 96 ]; then
    # Made again from the prefix whenever that is newer; wine-env.sh picks it.
    copy=$WINEPREFIX-dpi$dpi
    if [ ! -f "$copy/.bench-dpi" ] || [ "$WINEPREFIX/.project-ready" -nt "$copy/.bench-dpi" ]; then
        rm -rf "$copy"
        cp -a "$WINEPREFIX" "$copy"
        "$root/scripts/wine-dpi.sh" "$copy" "$dpi"
        touch "$copy/.bench-dpi"
    fi
    export QN_WINE_DPI=$dpi
    . "$root/scripts/wine-env.sh"
fi
percent=$((dpi * 100 / 96))
build=$BUILD_DIR/$QN_TEST_ARCH
if [ -f "$build/CMakeCache.txt" ] && [ ! "$root/cmake/toolchain-$QN_TEST_ARCH.cmake" -nt "$build/CMakeCache.txt" ] &&
    [ ! "$root/cmake/toolchain-mingw.cmake" -nt "$build/CMakeCache.txt" ]; then
    # A configured folder keeps its other options (the tests stay built or
    # not); only what this script runs is built.
    "$root/scripts/build-deps.sh" "$QN_TEST_ARCH" benchmark
    cmake -S "$root" -B "$build" -DQN_BUILD_BENCH=ON >/dev/null
    cmake --build "$build" --target bench bare-window skinned-window first-frame first-frame-mapped setup
else
    "$root/scripts/build.sh" "$QN_TEST_ARCH" --bench
fi
# The wizard's title (QN_MAIN_TITLE), as the build describes the product.
. "$build/generated/product.sh"
. "$root/scripts/session.sh"
qn_session_start
results=$BUILD_DIR/bench-results.json
cd "$build/bench"
echo "display scale: $dpi dpi; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Repetitions of different benchmarks are interleaved at random, so a change
# of load during the run falls on a benchmark and its floor alike.
if [ "${QN_BENCH_REPETITIONS:-9}" != 0 ]; then
    "$WINE" bench.exe --benchmark_repetitions="${QN_BENCH_REPETITIONS:-9}" --benchmark_enable_random_interleaving=true \
        --benchmark_report_aggregates_only=true \
        --benchmark_out="Z:${results//\//\\}" --benchmark_out_format=json "$@"
else
    echo '{"benchmarks": []}' >"$results"
fi
echo "load average after the benchmarks: $(cut -d' ' -f1-3 /proc/loadavg)"

median_ms() {  # NAME -> median real time of that benchmark in ms, empty when it did not run
    python3 - "$results" "$1" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
for b in data["benchmarks"]:
    # Benchmarks timed on the wall clock are named NAME/real_time.
    if b.get("run_name") in (sys.argv[2], sys.argv[2] + "/real_time") and b.get("aggregate_name") == "median":
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        print(b["real_time"] * scale)
PY
}
median_counter() {  # NAME COUNTER -> median of that benchmark's user counter
    python3 - "$results" "$1" "$2" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
for b in data["benchmarks"]:
    if b.get("run_name") in (sys.argv[2], sys.argv[2] + "/real_time") and b.get("aggregate_name") == "median":
        print(b[sys.argv[3]])
PY
}
# ratio NAME VALUE FLOOR-NAME FLOOR-VALUE LIMIT UNIT (LIMIT "-": none)
ratio() {
    awk -v n="$1" -v a="$2" -v f="$3" -v b="$4" -v t="$5" -v u="$6" 'BEGIN {
        printf "%s: %.3f %s against %s %.3f %s: ratio %.2f (%s)\n", n, a, u, f, b, u, a / b,
            t == "-" ? "no target" : "target <= " t }'
}

installation_ms=$(median_ms BM_Installation)
steps_ms=$(median_ms BM_InstallationSteps)
present_ms=$(median_ms BM_PresentFloor)
dirty_ms=$(median_ms BM_PresentDirtyFloor)
if [ -n "$installation_ms" ] && [ -n "$steps_ms" ] && [ -n "$present_ms" ] && [ -n "$dirty_ms" ]; then
    advances=$(median_counter BM_Installation advances)
    floor_ms=$(awk -v s="$steps_ms" -v n="$advances" -v d="$dirty_ms" -v p="$present_ms" 'BEGIN { print s + n * d + 2 * p }')
    printf 'installation floor: BM_InstallationSteps %.1f ms + %s advances x BM_PresentDirtyFloor %.3f ms + 2 x BM_PresentFloor %.3f ms = %.1f ms\n' \
        "$steps_ms" "$advances" "$dirty_ms" "$present_ms" "$floor_ms"
    ratio BM_Installation "$installation_ms" "its floor" "$floor_ms" 1.3 ms
fi
for pair in BM_ComposeFullWindow:BM_PresentFloor:1.25 BM_RedrawElement:BM_PresentDirtyFloor:1.15 \
    BM_ExtractPayload:BM_ExtractFloor:1.05; do
    IFS=: read -r name floor limit <<<"$pair"
    ms=$(median_ms "$name")
    floor_ms=$(median_ms "$floor")
    [ -n "$ms" ] && [ -n "$floor_ms" ] || continue
    ratio "$name" "$ms" "$floor" "$floor_ms" "$limit" ms
done

# Start-up: from starting the program to its first visible window, polled;
# then, once the window has stood for a second (the wizard's opening effect
# and its idle work are over), the process's peak resident memory. The
# installer refuses a second copy of itself, so each one is ended, and its
# window gone, before the next starts.
peak_kib() {  # PID -> VmHWM of that process in KiB
    awk '$1 == "VmHWM:" { print $2 }' "/proc/$1/status"
}
start_and_measure() {  # EXE TITLE [ARGUMENTS] -> "ms KiB"
    local start end pid kib
    start=$(date +%s%N)
    # shellcheck disable=SC2086
    "$WINE" "$1" ${3:-} </dev/null >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1; do
        sleep 0.002
        kill -0 "$pid" 2>/dev/null || { echo "bench: $1 ended before showing a window" >&2; return 1; }
    done
    end=$(date +%s%N)
    sleep 1
    kib=$(peak_kib "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    while xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1; do sleep 0.02; done
    echo "$(((end - start) / 1000000)) $kib"
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

runs=${QN_STARTUP_RUNS:-7}
declare -A times memory
# The all-pages floor is the first-frame floor going on, once it shows, to
# draw what the wizard builds next and does not show (its hidden pages):
# beside the wizard's memory, what this platform charges for those pages.
# The mapped floors are the all-pages floor linked as the installer is, the
# second also reading the payload once: what the platform charges for an
# image it maps, and for reading the payload from it.
# Every program runs from a copy written afresh: how much of a mapped image a
# touch brings in depends on how its file came into the page cache (a file
# read back in by readahead sits in large folios, of which the kernel maps
# the whole folio on a fault, a file just written in small ones), and the
# build writes the installer's file differently (it is signed after linking)
# from the floors'. Copied alike, every program meets the same cache.
programs=(wizard frame pages mapped unpacked skinned bare)
copies=$BUILD_DIR/bench-programs
rm -rf "$copies"
mkdir -p "$copies"
cp "$build/app/Quillnest-Setup.exe" "$build/bench/first-frame.exe" "$build/bench/first-frame-mapped.exe" \
    "$build/bench/skinned-window.exe" "$build/bench/bare-window.exe" "$copies/"
declare -A exe=([wizard]="$copies/Quillnest-Setup.exe" [frame]="$copies/first-frame.exe"
    [pages]="$copies/first-frame.exe" [mapped]="$copies/first-frame-mapped.exe"
    [unpacked]="$copies/first-frame-mapped.exe" [skinned]="$copies/skinned-window.exe"
    [bare]="$copies/bare-window.exe")
declare -A argument=([frame]="$percent" [pages]="--all-pages $percent" [mapped]="--all-pages $percent"
    [unpacked]="--all-pages --unpack $percent")
declare -A title=([wizard]="$QN_MAIN_TITLE" [frame]='first frame' [pages]='first frame' [mapped]='first frame'
    [unpacked]='first frame' [skinned]='skinned window' [bare]='bare window')
for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        read -r ms kib < <(start_and_measure "${exe[$program]}" "${title[$program]}" "${argument[$program]:-}")
        times[$program]+="$ms "
        memory[$program]+="$kib "
    done
done
echo "start-up to first visible window, $runs runs each (ms): wizard ${times[wizard]}; first-frame floor ${times[frame]};" \
    "skinned floor ${times[skinned]}; bare window ${times[bare]}"
echo "peak memory after the first page, $runs runs each (KiB): wizard ${memory[wizard]}; first-frame floor" \
    "${memory[frame]}; all-pages floor ${memory[pages]}; mapped all-pages floor ${memory[mapped]};" \
    "mapped all-pages floor with the payload read ${memory[unpacked]}; skinned floor ${memory[skinned]};" \
    "bare window ${memory[bare]}"
declare -A startup_median memory_median
for program in "${programs[@]}"; do
    # shellcheck disable=SC2086
    startup_median[$program]=$(median ${times[$program]})
    # shellcheck disable=SC2086
    memory_median[$program]=$(median ${memory[$program]})
done
for program in skinned bare; do
    echo "${title[$program]}: start-up ${startup_median[$program]} ms, peak memory $(mib "${memory_median[$program]}") MiB"
done
# The targets hold at 96 dpi; at another scale the ratios are reported alone.
startup_limit=1.2 memory_limit=1.15
[ "$dpi" = 96 ] || startup_limit=- memory_limit=-
ratio "start-up of the wizard" "${startup_median[wizard]}" "the first-frame floor" "${startup_median[frame]}" \
    "$startup_limit" ms
ratio "peak memory after the first page" "$(mib "${memory_median[wizard]}")" "the first-frame floor" \
    "$(mib "${memory_median[frame]}")" "$memory_limit" MiB
echo "all-pages floor: peak memory $(mib "${memory_median[pages]}") MiB," \
    "$(awk -v a="${memory_median[pages]}" -v b="${memory_median[frame]}" 'BEGIN { printf "%.1f", (a - b) / 1024 }')" \
    "MiB over the first-frame floor for the hidden pages' glyphs and images"
ratio "peak memory after the first page, beside the floor that also draws the hidden pages" \
    "$(mib "${memory_median[wizard]}")" "the all-pages floor" "$(mib "${memory_median[pages]}")" "-" MiB
ratio "peak memory after the first page, beside that floor linked as the installer is" \
    "$(mib "${memory_median[wizard]}")" "the mapped all-pages floor" "$(mib "${memory_median[mapped]}")" "-" MiB
echo "mapped all-pages floor with the payload read: peak memory $(mib "${memory_median[unpacked]}") MiB"

# Peak memory once a complete installation reached the finish page: the
# wizard driven as a user drives it (tests/e2e/lib), into a D: drive of its
# own, everything it wrote removed again afterwards.
installed_peak_kib() {
    (
        QN_SOURCE_DIR=$root
        QN_BINARY_DIR=$build
        . "$root/tests/e2e/lib/wizard.bash"
        e2e_workdir
        e2e_machine
        wizard_references
        start_wizard "${exe[wizard]}" >&2
        to_options_page >&2
        click "$WIZARD" "${INSTALL[@]}"
        wait_page "$WIZARD" 4 300 >&2
        peak_kib "$WIZARD_PID"
        kill "$WIZARD_PID"
        wait "$WIZARD_PID" 2>/dev/null || true
    )
}
installed=()
[ "$dpi" = 96 ] || QN_INSTALL_RUNS=0
for _ in $(seq "${QN_INSTALL_RUNS:-3}"); do
    installed+=("$(installed_peak_kib)")
done
if [ "${#installed[@]}" = 0 ]; then
    echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi
installed_kib=$(median "${installed[@]}")
echo "peak memory after an installation reached the finish page, ${#installed[@]} runs (KiB): ${installed[*]}"
ratio "peak memory after the installation" "$(mib "$installed_kib")" "the first-frame floor" \
    "$(mib "${memory_median[frame]}")" 1.3 MiB
ratio "peak memory after the installation, beside the floor that also draws the hidden pages" \
    "$(mib "$installed_kib")" "the all-pages floor" "$(mib "${memory_median[pages]}")" "-" MiB
ratio "peak memory after the installation, beside that floor linked as the installer is and reading the payload" \
    "$(mib "$installed_kib")" "the mapped all-pages floor with the payload read" \
    "$(mib "${memory_median[unpacked]}")" "-" MiB
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
