#!/usr/bin/env bash
# Builds the benchmark program and runs it under Wine (not part of ./test).
#   scripts/bench.sh [benchmark arguments, e.g. --benchmark_filter=BM_Compose]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
. "$root/scripts/wine-env.sh"
"$root/scripts/build.sh" "$QN_TEST_ARCH" --bench
. "$root/scripts/session.sh"
qn_session_start
cd "$BUILD_DIR/$QN_TEST_ARCH/bench"
"$WINE" bench.exe --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
