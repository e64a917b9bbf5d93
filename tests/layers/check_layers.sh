#!/usr/bin/env bash
# The include check of the engine's layers (cmake/CheckLayers.cmake), run on
# a small tree per case: one file of a layer including one header.
#   check_layers.sh CMAKE CHECK_SCRIPT
set -euo pipefail
cmake=${1:?cmake}
script=${2:?CheckLayers.cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file (under ui/) | the include line | expected: pass or fail
cases=(
    'core/A.cpp|#include "ui/core/Element.h"|pass'
    'core/A.cpp|#include <windows.h>|pass'
    'core/A.h|#include "ui/window/WindowHost.h"|fail'
    'core/A.cpp|#include "ui/text/TextBox.h"|fail'
    'core/A.cpp|  #  include <ui/window/Label.h>|fail'
    'core/A.cpp|#include "../window/Label.h"|fail'
    'core/A.cpp|#include "common/Registry.h"|fail'
    'core/A.cpp|#include "app/Wizard.h"|fail'
    'core/A.cpp|#include "resources/Artwork.h"|fail'
    'window/A.cpp|#include "ui/core/Element.h"|pass'
    'window/A.cpp|#include "ui/window/Label.h"|pass'
    'window/A.h|#include "ui/text/ScrollBar.h"|fail'
    'window/A.cpp|#include "uninst/Removal.h"|fail'
    'text/A.cpp|#include "ui/window/WindowHost.h"|pass'
    'text/A.cpp|#include "ui/core/Paint.h"|pass'
    'text/A.cpp|#include "tests/support/Fixture.h"|fail'
    'text/A.cpp|#include "../../app/Wizard.h"|fail'
)
failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    rm -rf "$work/ui"
    mkdir -p "$work/ui/core" "$work/ui/window" "$work/ui/text"
    printf '%s\n' '#include "ui/core/Win32.h"' "$line" 'int x;' >"$work/ui/$file"
    if "$cmake" -DQN_UI_DIR="$work/ui" -P "$script" >"$work/out" 2>&1; then
        got=pass
    else
        got=fail
    fi
    if [ "$got" != "$expected" ]; then
        echo "ui/$file with '$line': expected $expected, got $got" >&2
        cat "$work/out" >&2
        failures=1
    elif [ "$got" = fail ] && ! grep -q "ui/$file" "$work/out"; then
        echo "ui/$file with '$line': the failure does not name the file" >&2
        cat "$work/out" >&2
        failures=1
    fi
done
exit $failures
