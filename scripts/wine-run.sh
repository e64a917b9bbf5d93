#!/usr/bin/env bash
# Runs a Windows program with the project's Wine settings: the emulator CMake
# and CTest use for every test and try-run.
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
exec "$WINE" "$@"
