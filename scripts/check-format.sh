#!/usr/bin/env bash
# Fails when a C++ source of ours is not formatted by the committed
# .clang-format; run by ./test. Fix with: scripts/check-format.sh --fix
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mapfile -t files < <(find app base common ui resources tests demo bench uninst -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run --Werror "${files[@]}"
fi
