#!/usr/bin/env bash
# The caption check (captions.sh) at 144 and 192 dpi, each on a copy of the
# test prefix set to that dpi: every text of every window the installer and
# the uninstaller show is drawn whole at 150 % and 200 %, with no clipped text
# beyond captions.sh's own list. The windows are driven at their 96-dpi
# layout positions (lib/common.bash maps them to the screen's pixels).
#   captions_scaled.sh SETUP_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/dpi.bash"
e2e_workdir
for dpi in 144 192; do
    dpi_prefix "$dpi"
    echo "--- captions at $dpi dpi"
    bash "$(dirname "${BASH_SOURCE[0]}")/captions.sh" "$@" || fail "captions at $dpi dpi"
    WINEPREFIX=$E2E_DPI_PREFIX wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$E2E_DPI_PREFIX wineserver -w >/dev/null 2>&1 || true
    rm -rf "$E2E_DPI_PREFIX"
done
