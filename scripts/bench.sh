#!/usr/bin/env bash
# Builds the benchmark program and runs it under Wine (not part of ./test),
# then times the installer's start-up. Reports, from this one run:
#   - every benchmark (9 repetitions, interleaved; aggregates);
#   - the whole installation without its pauses (BM_Installation), and its
#     file and registry work alone (BM_InstallationSteps), against
#     BM_ExtractFloor (medians; target at most 1.3);
#   - recomposing and presenting the whole window (BM_ComposeFullWindow)
#     against presenting the prepared buffer alone (BM_PresentFloor; target at
#     most 1.25), and redrawing one element (BM_RedrawElement) against
#     presenting the buffer with that element's dirty rectangle
#     (BM_PresentDirtyFloor; target at most 1.15);
#   - process start to the first visible wizard window against a bare
#     450 x 340 Win32 window started the same way (medians; target at most 1.1).
#   scripts/bench.sh [benchmark arguments, e.g. --benchmark_filter=BM_Compose]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
. "$root/scripts/wine-env.sh"
build=$BUILD_DIR/$QN_TEST_ARCH
if [ -f "$build/CMakeCache.txt" ] && [ ! "$root/cmake/toolchain-$QN_TEST_ARCH.cmake" -nt "$build/CMakeCache.txt" ] &&
    [ ! "$root/cmake/toolchain-mingw.cmake" -nt "$build/CMakeCache.txt" ]; then
    # A configured folder keeps its other options (the tests stay built or
    # not); only what this script runs is built.
    "$root/scripts/build-deps.sh" "$QN_TEST_ARCH" benchmark
    cmake -S "$root" -B "$build" -DQN_BUILD_BENCH=ON >/dev/null
    cmake --build "$build" --target bench bare-window setup
else
    "$root/scripts/build.sh" "$QN_TEST_ARCH" --bench
fi
. "$root/scripts/session.sh"
qn_session_start
results=$BUILD_DIR/bench-results.json
cd "$build/bench"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Repetitions of different benchmarks are interleaved at random, so a change
# of load during the run falls on a benchmark and its floor alike.
"$WINE" bench.exe --benchmark_repetitions="${QN_BENCH_REPETITIONS:-9}" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="Z:${results//\//\\}" --benchmark_out_format=json "$@"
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
floor_ms=$(median_ms BM_ExtractFloor)
for name in BM_Installation BM_InstallationSteps; do
    ms=$(median_ms "$name")
    [ -n "$ms" ] && [ -n "$floor_ms" ] || continue
    awk -v n="$name" -v a="$ms" -v b="$floor_ms" 'BEGIN {
        printf "%s: %.1f ms against BM_ExtractFloor %.1f ms: ratio %.2f (target <= 1.3)\n", n, a, b, a / b }'
done
for pair in BM_ComposeFullWindow:BM_PresentFloor:1.25 BM_RedrawElement:BM_PresentDirtyFloor:1.15; do
    IFS=: read -r name floor limit <<<"$pair"
    ms=$(median_ms "$name")
    floor_ms=$(median_ms "$floor")
    [ -n "$ms" ] && [ -n "$floor_ms" ] || continue
    awk -v n="$name" -v f="$floor" -v a="$ms" -v b="$floor_ms" -v t="$limit" 'BEGIN {
        printf "%s: %.3f ms against %s %.3f ms: ratio %.2f (target <= %s)\n", n, a, f, b, a / b, t }'
done

# Start-up: from starting the program to its first visible window, polled.
# The installer refuses a second copy of itself, so each one is ended, and its
# window gone, before the next starts.
visible_after_ms() {  # EXE TITLE
    local start end pid
    start=$(date +%s%N)
    "$WINE" "$1" </dev/null >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1; do
        sleep 0.002
        kill -0 "$pid" 2>/dev/null || { echo "bench: $1 ended before showing a window" >&2; return 1; }
    done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    while xdotool search --onlyvisible --name "^$2\$" >/dev/null 2>&1; do sleep 0.02; done
    echo $(((end - start) / 1000000))
}
runs=${QN_STARTUP_RUNS:-7}
wizard_times=()
bare_times=()
for _ in $(seq "$runs"); do
    bare_times+=("$(visible_after_ms "$build/bench/bare-window.exe" 'bare window')")
    wizard_times+=("$(visible_after_ms "$build/app/Quillnest-Setup.exe" '墨舟 v1.3.12.3')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
wizard_median=$(median "${wizard_times[@]}")
bare_median=$(median "${bare_times[@]}")
echo "start-up to first visible window, $runs runs each: wizard ${wizard_times[*]} ms, bare window ${bare_times[*]} ms"
awk -v a="$wizard_median" -v b="$bare_median" 'BEGIN {
    printf "start-up medians: wizard %d ms, bare window %d ms, ratio %.2f (target <= 1.1)\n", a, b, a / b }'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
