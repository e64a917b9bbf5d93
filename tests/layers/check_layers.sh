#!/usr/bin/env bash
# The include check of the code's layers (cmake/CheckLayers.cmake), run on a
# small tree per case: one file of a folder including one header.
#   check_layers.sh CMAKE CHECK_SCRIPT
set -euo pipefail
cmake=${1:?cmake}
script=${2:?CheckLayers.cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file | the include line | expected: pass or fail
cases=(
    'ui/core/A.cpp|#include "ui/core/Element.h"|pass'
    'ui/core/A.cpp|#include <windows.h>|pass'
    'ui/core/A.cpp|#include "base/Text.h"|pass'
    'ui/core/A.h|#include "ui/window/WindowHost.h"|fail'
    'ui/core/A.cpp|#include "ui/text/TextBox.h"|fail'
    'ui/core/A.cpp|  #  include <ui/window/Label.h>|fail'
    'ui/core/A.cpp|#include "../window/Label.h"|fail'
    'ui/core/A.cpp|#include "common/Registry.h"|fail'
    'ui/core/A.cpp|#include "app/Wizard.h"|fail'
    'ui/core/A.cpp|#include "uninst/Removal.h"|fail'
    'ui/core/A.cpp|#include "resources/Artwork.h"|fail'
    'ui/window/A.cpp|#include "ui/core/Element.h"|pass'
    'ui/window/A.cpp|#include "ui/window/Label.h"|pass'
    'ui/window/A.h|#include "ui/text/ScrollBar.h"|fail'
    'ui/window/A.cpp|#include "uninst/Removal.h"|fail'
    'ui/text/A.cpp|#include "ui/window/WindowHost.h"|pass'
    'ui/text/A.cpp|#include "ui/core/Paint.h"|pass'
    'ui/text/A.cpp|#include "tests/support/Fixture.h"|fail'
    'ui/text/A.cpp|#include "../../app/Wizard.h"|fail'
    'base/A.cpp|#include "base/Win32.h"|pass'
    'base/A.h|#include "ui/core/Gdiplus.h"|fail'
    'base/A.cpp|#include "common/PathRules.h"|fail'
    'common/A.cpp|#include "base/UniqueHandle.h"|pass'
    'common/A.cpp|#include "resources/InstalledItems.h"|pass'
    'common/A.cpp|#include "ui/core/Text.h"|fail'
    'common/A.h|#include "ui/window/MessageBox.h"|fail'
    'common/A.cpp|#include "app/FolderCheck.h"|fail'
    'common/A.cpp|#include "uninst/Removal.h"|fail'
    'app/A.cpp|#include "ui/text/TextBox.h"|pass'
    'app/A.cpp|#include "common/PathRules.h"|pass'
    'app/A.cpp|#include "uninst/Removal.h"|fail'
    'app/A.cpp|#include "tests/support/Scratch.h"|fail'
    'uninst/A.cpp|#include "common/Registry.h"|pass'
    'uninst/A.cpp|#include "ui/window/MessageBox.h"|pass'
    'uninst/A.cpp|#include "app/Installation.h"|fail'
    'uninst/A.cpp|#include "bench/Floor.h"|fail'
)
failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    rm -rf "$work/tree"
    for folder in base ui/core ui/window ui/text common resources app uninst; do
        mkdir -p "$work/tree/$folder"
    done
    printf '%s\n' '#include "base/Win32.h"' "$line" 'int x;' >"$work/tree/$file"
    if "$cmake" -DQN_SOURCE_DIR="$work/tree" -P "$script" >"$work/out" 2>&1; then
        got=pass
    else
        got=fail
    fi
    if [ "$got" != "$expected" ]; then
        echo "$file with '$line': expected $expected, got $got" >&2
        cat "$work/out" >&2
        failures=1
    elif [ "$got" = fail ] && ! grep -q "$file" "$work/out"; then
        echo "$file with '$line': the failure does not name the file" >&2
        cat "$work/out" >&2
        failures=1
    fi
done
exit $failures
